-- statement: Q_empresa
/*PRG #8097*/
select empresa.codigo_empresa "Código",
       '(' || varko.to_char(empresa.codigo_empresa, '09') || ') ' || empresa.razao_social "Descrição"
  from varko_fis.empresa empresa
 where varko.permissao_empresa(empresa.codigo_empresa) = 1
union
select 0 "Código",
       '< Todas >' "Descrição"
 order by 1

-- statement: Q_Sintetico
select id_alcada_compra_diaria,
       codigo_empresa,
       varko.to_char(data) || '       ' || varko.to_char(data, 'DY') data_alcada,
       coalesce(caixa_previsto, 0) caixa_previsto,
       coalesce(valor_comprado, 0) valor_comprado,
       coalesce(valor_faturado, 0) valor_faturado,
       coalesce(caixa_disponivel, 0) caixa_disponivel,
       coalesce(valor_comprado, 0) + coalesce(valor_faturado, 0) total_pagar,
       coalesce(realizado, 0) realizado
  from varko_pec.alcada_compra_diaria
 where codigo_empresa = :codigo_empresa
   and data between :data_inicial and :data_final
 order by data

-- statement: Q_TotalGeral
select coalesce(sum(caixa_previsto), 0) caixa_previsto,
       coalesce(sum(valor_comprado), 0) valor_comprado,
       coalesce(sum(valor_faturado), 0) valor_faturado,
       coalesce(sum(caixa_disponivel), 0) caixa_disponivel,
       coalesce(sum(valor_comprado), 0) + coalesce(sum(valor_faturado), 0) total_pagar,
       coalesce(sum(realizado), 0) realizado
  from varko_pec.alcada_compra_diaria
 where codigo_empresa = :codigo_empresa
   and data between :data_inicial and :data_final

-- statement: Q_Analitico
-- The movements of the days of the period (days without movement,
-- purchased, invoiced, paid) are summed per day, total to pay, order,
-- installment date, rancher or supplier and slaughter date; each sum then
-- takes the values of its daily row.
-- Planned so that the cost follows the period, not the history: the days of
-- the period are not materialized (the planner then sees the range on the
-- daily rows and how few they are); the lots not yet invoiced and the open
-- amounts are computed in the statement, not by a function call per row
-- (each call sets up an executor); the open amount is taken once, only for
-- the payables of the period, by grouping their payments; and laterals keep
-- the server from planning the period's orders and lots as a handful (it
-- cannot know how many a materialized set holds). A day's caption is written
-- once per row of the result, not carried through every branch and grouping.
with dia as not materialized (
    select a.id_alcada_compra_diaria,
           a.codigo_empresa,
           a.data,
           coalesce(a.valor_comprado, 0) valor_comprado,
           coalesce(a.valor_faturado, 0) valor_faturado,
           coalesce(a.realizado, 0) realizado,
           coalesce(a.valor_comprado, 0) + coalesce(a.valor_faturado, 0) total_pagar
      from varko_pec.alcada_compra_diaria a
     where a.codigo_empresa = :codigo_empresa
       and a.data between :data_inicial and :data_final
),
-- The payables due on the days of the period that are still open, with
-- their open amount: the value less what is paid of it
-- (varko_fin.pkg_titulo_pagar.valor_aberto). Taken once for the three kinds
-- of invoiced payables below.
titulo as materialized (
    select d.id_alcada_compra_diaria,
           d.total_pagar,
           d.codigo_empresa,
           t.sequencial_titulo_pagar,
           t.codigo_fornecedor,
           t.data_vencimento,
           coalesce(t.valor - coalesce(sum(pt.valor_liquido), 0), 0) parcela_faturado
      from dia d
      join varko_fin.titulo_pagar t on t.data_vencimento = d.data
      left join varko_fin.pagamento_titulo pt on pt.sequencial_titulo_pagar = t.sequencial_titulo_pagar
     group by d.id_alcada_compra_diaria, d.total_pagar, d.codigo_empresa, t.sequencial_titulo_pagar
    having coalesce(t.valor - coalesce(sum(pt.valor_liquido), 0), 0) > 0
),
-- Installments due on the days of the period (Comprado).
parcela as (
    select d.id_alcada_compra_diaria,
           d.total_pagar,
           o.id_ordem_compra_gado,
           o.valor_total,
           o.data_abate,
           p.data,
           p.valor_parcela,
           p.porcentagem,
           concat('Pecuarista: ', e.id_entidade, ' - ', e.nome) pecuarista
      from dia d
      join varko_pec.forma_pagamento_ordem_compra p on p.data = d.data
      join varko_pec.ordem_compra_gado o on o.id_ordem_compra_gado = p.id_ordem_compra_gado
                                        and o.codigo_empresa = d.codigo_empresa
      join varko_ven.entidade e on e.id_entidade = o.id_entidade_proprietario
     where o.situacao not in ('PE', 'CA')
),
-- The orders of those installments, with their ordered head.
ordem as materialized (
    select x.id_ordem_compra_gado,
           prevista.quantidade quantidade_prevista
      from (select distinct id_ordem_compra_gado from parcela) x
      -- one probe per order, rather than a plan made for a handful
      left join lateral (select sum(i.quantidade) quantidade
                           from varko_pec.item_ordem_compra_gado i
                          where i.id_ordem_compra_gado = x.id_ordem_compra_gado) prevista on true
),
-- The lots of those orders: settled (held by a closed settlement) or not,
-- and whether released for invoicing and weighed. Each lot is looked at once
-- for the count of lots not invoiced and for the invoicing percentage.
lote as materialized (
    select l.id_ordem_compra_gado,
           l.id_lote_abate,
           x.quantidade_prevista,
           fechado.id_lote_abate is not null acertado,
           l.data_liberacao_fat is not null and pesagem.id_lote_abate is not null pesado
      from ordem x
      join varko_pec.lote_abate l on l.id_ordem_compra_gado = x.id_ordem_compra_gado
      left join lateral (select al.id_lote_abate
                           from varko_pec.acerto_lote al
                           join varko_pec.acerto ac on ac.id_acerto = al.id_acerto
                          where al.id_lote_abate = l.id_lote_abate
                            and ac.encerrado = 1
                          limit 1) fechado on true
      left join lateral (select cp.id_lote_abate
                           from varko_pec.carcaca_pesagem cp
                          where cp.id_lote_abate = l.id_lote_abate
                          limit 1) pesagem on true
),
-- The lots not yet invoiced of each order that has lots
-- (varko_pec.pkg_alcada_compra_diaria_qtde_lote_nao_faturados_oc).
pedido as materialized (
    select id_ordem_compra_gado,
           (count(*) filter (where not acertado))::integer lotes_nao_faturados
      from lote
     group by id_ordem_compra_gado
),
-- Invoicing percentage of those orders: the received head of each property
-- put in a released, weighed and closed lot, over the ordered head; the head
-- are grouped once per order, property and lot, and equal counts of one lot
-- count once.
faturamento as materialized (
    select f.id_ordem_compra_gado,
           sum(varko.dividir(f.quantidade, f.quantidade_prevista) * 100) porcentagem
      from (select distinct re.id_ordem_compra_gado,
                   lc.id_lote_abate,
                   l.quantidade_prevista,
                   sum(ir.quantidade) quantidade
              from lote l
              join varko_pec.lote_abate_curral lc on lc.id_lote_abate = l.id_lote_abate
              join varko_pec.item_recebimento_gado ir on ir.id_item_recebimento_gado = lc.id_item_recebimento_gado
              join varko_pec.recebimento_gado re on re.id_recebimento_gado = ir.id_recebimento_gado
                                                and re.id_ordem_compra_gado = l.id_ordem_compra_gado
             where l.acertado
               and l.pesado
             group by re.id_ordem_compra_gado, re.id_propriedade_rural, lc.id_lote_abate, l.quantidade_prevista) f
     group by f.id_ordem_compra_gado
),
comprado as (
    select pa.id_alcada_compra_diaria,
           pa.total_pagar,
           pa.id_ordem_compra_gado,
           pa.data data_parcela,
           pa.data_abate,
           pa.pecuarista,
           sum(case
                 when coalesce(pe.lotes_nao_faturados, 0) = 0 then 0
                 when coalesce(fat.porcentagem, 0) > 100 then 0
                 when coalesce(fat.porcentagem, 0) > 0 and coalesce(fat.porcentagem, 0) < 100 then
                      case when coalesce(pa.valor_parcela, 0) = 0
                           then pa.valor_total * pa.porcentagem / 100
                                - pa.valor_total * pa.porcentagem / 100 * fat.porcentagem / 100
                           else pa.valor_parcela - pa.valor_parcela * fat.porcentagem / 100
                      end
                 else case when coalesce(pa.valor_parcela, 0) = 0
                           then pa.valor_total * pa.porcentagem / 100
                           else pa.valor_parcela
                      end
               end) parcela_comprado
      from parcela pa
      left join pedido pe on pe.id_ordem_compra_gado = pa.id_ordem_compra_gado
      left join faturamento fat on fat.id_ordem_compra_gado = pa.id_ordem_compra_gado
     group by pa.id_alcada_compra_diaria, pa.total_pagar, pa.id_ordem_compra_gado, pa.data, pa.data_abate,
              pa.pecuarista
),
movimento as (
    -- Days without movement
    select d.id_alcada_compra_diaria,
           0 total_pagar,
           cast(null as integer) id_ordem_compra_gado,
           d.data data_parcela,
           d.data data_abate,
           cast(null as text) pecuarista,
           cast(0 as numeric) parcela_comprado,
           cast(0 as numeric) parcela_faturado,
           cast(0 as numeric) parcela_realizada
      from dia d
     where d.valor_comprado + d.valor_faturado + d.realizado = 0
    union all
    -- Comprado
    select id_alcada_compra_diaria, total_pagar, id_ordem_compra_gado, data_parcela, data_abate, pecuarista,
           parcela_comprado, 0, 0
      from comprado
     where parcela_comprado > 0
    union all
    -- Faturado: títulos do acerto
    select id_alcada_compra_diaria, total_pagar, id_ordem_compra_gado, data_parcela, data_abate, pecuarista,
           0, parcela_faturado, 0
      from (select distinct t.id_alcada_compra_diaria,
                   t.total_pagar,
                   o.id_ordem_compra_gado,
                   t.sequencial_titulo_pagar,
                   t.data_vencimento data_parcela,
                   o.data_abate,
                   concat('Pecuarista: ', e.id_entidade, ' - ', e.nome) pecuarista,
                   t.parcela_faturado
              from titulo t
              join varko_pec.acerto_forma_pagamento p on p.sequencial_titulo_pagar = t.sequencial_titulo_pagar
                                                      and p.situacao_pagamento = 'C'
              join varko_pec.acerto ac on ac.id_acerto = p.id_acerto and ac.encerrado = 1
              join varko_pec.ordem_compra_gado o on o.id_ordem_compra_gado = ac.id_ordem_compra_gado
                                                and o.codigo_empresa = t.codigo_empresa
              join varko_ven.entidade e on e.id_entidade = o.id_entidade_proprietario) c1
    union all
    -- Faturado: conversão de títulos Automática (id_acerto vinculado)
    select id_alcada_compra_diaria, total_pagar, id_ordem_compra_gado, data_parcela, data_abate, pecuarista,
           0, parcela_faturado, 0
      from (select distinct t.id_alcada_compra_diaria,
                   t.total_pagar,
                   o.id_ordem_compra_gado,
                   i.sequencial_titulo_destino,
                   t.data_vencimento data_parcela,
                   o.data_abate,
                   concat('Pecuarista: ', e.id_entidade, ' - ', e.nome) pecuarista,
                   t.parcela_faturado
              from titulo t
              join varko_fin.item_conversao_pagar i on i.sequencial_titulo_destino = t.sequencial_titulo_pagar
              join varko_fin.conversao_titulo_pagar c on c.sequencial_conversao = i.sequencial_conversao
              join varko_pec.acerto ac on ac.id_acerto = c.id_acerto and ac.encerrado = 1
              join varko_pec.ordem_compra_gado o on o.id_ordem_compra_gado = ac.id_ordem_compra_gado
                                                and o.codigo_empresa = t.codigo_empresa
              join varko_ven.entidade e on e.id_entidade = o.id_entidade_proprietario
             where exists (select 1
                             from varko_pec.acerto_forma_pagamento p
                            where p.id_acerto = ac.id_acerto
                              and p.situacao_pagamento = 'C')) c2
    union all
    -- Faturado: conversão de títulos Manual (id_acerto nulo)
    select id_alcada_compra_diaria, total_pagar, null, data_parcela, null, pecuarista,
           0, parcela_faturado, 0
      from (select distinct t.id_alcada_compra_diaria,
                   t.total_pagar,
                   t.sequencial_titulo_pagar,
                   t.data_vencimento data_parcela,
                   concat('Fornecedor: ', e.id_entidade, ' - ', e.nome) pecuarista,
                   t.parcela_faturado
              from titulo t
              join varko_fin.item_conversao_pagar i on i.sequencial_titulo_destino = t.sequencial_titulo_pagar
              join varko_fin.conversao_titulo_pagar c on c.sequencial_conversao = i.sequencial_conversao
                                                     and c.id_acerto is null
                                                     and c.codigo_empresa = t.codigo_empresa
              join varko_mat.fornecedor f on f.codigo_fornecedor = t.codigo_fornecedor
              join varko_ven.entidade e on e.id_entidade = f.id_entidade
             where exists (select 1
                             from varko_fin.item_conversao_pagar ic
                             join varko_mat.vencimentos_nota v on v.sequencial_titulo_pagar = ic.sequencial_titulo_origem
                             join varko_pec.acerto_nota_fiscal anf on anf.sequencial_nota_entrada = v.sequencial_nota_entrada
                            where ic.sequencial_conversao = c.sequencial_conversao)) c3
    union all
    -- Realizado: títulos do acerto (payments of a payable on one day add up)
    select d.id_alcada_compra_diaria,
           d.total_pagar,
           o.id_ordem_compra_gado,
           pt.data,
           o.data_abate,
           concat('Pecuarista: ', e.id_entidade, ' - ', e.nome),
           0, 0, coalesce(pt.valor_liquido, 0)
      from dia d
      join varko_fin.pagamento_titulo pt on pt.data = d.data
      join varko_fin.titulo_pagar t on t.sequencial_titulo_pagar = pt.sequencial_titulo_pagar
      join varko_pec.acerto_forma_pagamento p on p.sequencial_titulo_pagar = t.sequencial_titulo_pagar
                                              and p.situacao_pagamento = 'C'
      join varko_pec.acerto ac on ac.id_acerto = p.id_acerto and ac.encerrado = 1
      join varko_pec.ordem_compra_gado o on o.id_ordem_compra_gado = ac.id_ordem_compra_gado
                                        and o.codigo_empresa = d.codigo_empresa
                                        and o.codigo_empresa = t.codigo_empresa
      join varko_ven.entidade e on e.id_entidade = o.id_entidade_proprietario
     where coalesce(pt.valor_liquido, 0) > 0
    union all
    -- Realizado: conversão de títulos Automática (id_acerto vinculado); equal
    -- payments of one payable on one day count once
    select id_alcada_compra_diaria, total_pagar, id_ordem_compra_gado, data_parcela, data_abate, pecuarista,
           0, 0, parcela_realizada
      from (select distinct d.id_alcada_compra_diaria,
                   d.total_pagar,
                   o.id_ordem_compra_gado,
                   t.sequencial_titulo_pagar,
                   pt.data data_parcela,
                   pt.valor_liquido parcela_realizada,
                   o.data_abate,
                   concat('Pecuarista: ', e.id_entidade, ' - ', e.nome) pecuarista
              from dia d
              join varko_fin.pagamento_titulo pt on pt.data = d.data
              join varko_fin.titulo_pagar t on t.sequencial_titulo_pagar = pt.sequencial_titulo_pagar
              join varko_fin.item_conversao_pagar i on i.sequencial_titulo_destino = t.sequencial_titulo_pagar
              join varko_fin.conversao_titulo_pagar c on c.sequencial_conversao = i.sequencial_conversao
              join varko_pec.acerto ac on ac.id_acerto = c.id_acerto and ac.encerrado = 1
              join varko_pec.ordem_compra_gado o on o.id_ordem_compra_gado = ac.id_ordem_compra_gado
                                                and o.codigo_empresa = d.codigo_empresa
                                                and o.codigo_empresa = t.codigo_empresa
              join varko_ven.entidade e on e.id_entidade = o.id_entidade_proprietario
             where coalesce(pt.valor_liquido, 0) > 0) d2
    union all
    -- Realizado: conversão de títulos Manual (id_acerto nulo); equal payments
    -- of one payable on one day count once
    select id_alcada_compra_diaria, total_pagar, null, data_parcela, null, pecuarista,
           0, 0, parcela_realizada
      from (select distinct d.id_alcada_compra_diaria,
                   d.total_pagar,
                   t.sequencial_titulo_pagar,
                   pt.data data_parcela,
                   coalesce(pt.valor_liquido, 0) parcela_realizada,
                   concat('Fornecedor: ', e.id_entidade, ' - ', e.nome) pecuarista
              from dia d
              join varko_fin.pagamento_titulo pt on pt.data = d.data
              join varko_fin.titulo_pagar t on t.sequencial_titulo_pagar = pt.sequencial_titulo_pagar
              join varko_fin.item_conversao_pagar i on i.sequencial_titulo_destino = t.sequencial_titulo_pagar
              join varko_fin.conversao_titulo_pagar c on c.sequencial_conversao = i.sequencial_conversao
                                                     and c.id_acerto is null
                                                     and c.codigo_empresa = d.codigo_empresa
              join varko_mat.fornecedor f on f.codigo_fornecedor = t.codigo_fornecedor
              join varko_ven.entidade e on e.id_entidade = f.id_entidade
             where coalesce(pt.valor_liquido, 0) > 0
               and exists (select 1
                             from varko_fin.item_conversao_pagar ic
                             join varko_mat.vencimentos_nota v on v.sequencial_titulo_pagar = ic.sequencial_titulo_origem
                             join varko_pec.acerto_nota_fiscal anf on anf.sequencial_nota_entrada = v.sequencial_nota_entrada
                            where ic.sequencial_conversao = c.sequencial_conversao)) d3
)
select a.id_alcada_compra_diaria,
       a.codigo_empresa,
       varko.to_char(a.data) || '       ' || varko.to_char(a.data, 'DY') data_alcada,
       coalesce(a.caixa_previsto, 0) caixa_previsto,
       coalesce(a.valor_comprado, 0) valor_comprado,
       coalesce(a.valor_faturado, 0) valor_faturado,
       coalesce(a.realizado, 0) realizado,
       coalesce(a.caixa_disponivel, 0) caixa_disponivel,
       m.total_pagar,
       case when m.total_pagar + coalesce(a.realizado, 0) > 0 and m.id_ordem_compra_gado is not null
            then 'OC ' || m.id_ordem_compra_gado
       end ordem_compra_gado,
       m.data_parcela,
       m.parcela_comprado,
       m.parcela_faturado,
       m.parcela_realizada,
       case when m.total_pagar + coalesce(a.realizado, 0) > 0
            then 'Abate: ' || coalesce(varko.to_char(m.data_abate), '')
       end abate,
       m.pecuarista
  from (select id_alcada_compra_diaria,
               total_pagar,
               id_ordem_compra_gado,
               data_parcela,
               data_abate,
               pecuarista,
               coalesce(sum(parcela_comprado), 0) parcela_comprado,
               coalesce(sum(parcela_faturado), 0) parcela_faturado,
               coalesce(sum(parcela_realizada), 0) parcela_realizada
          from movimento
         group by id_alcada_compra_diaria, total_pagar, id_ordem_compra_gado, data_parcela, pecuarista, data_abate) m
  join varko_pec.alcada_compra_diaria a on a.id_alcada_compra_diaria = m.id_alcada_compra_diaria
 order by m.data_parcela, m.id_ordem_compra_gado nulls first, m.pecuarista collate "C" nulls first,
          m.data_abate nulls first
