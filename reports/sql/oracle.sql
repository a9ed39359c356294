-- statement: Q_empresa
/*PRG #8097*/
select empresa.codigo_empresa "Código",
       '(' || to_char(codigo_empresa,'09') || ') ' || razao_social "Descrição"
  from VARKO_FIS.EMPRESA empresa
 where varko.permissao_empresa(empresa.codigo_empresa) = 1
union
select 0 "Código",
       '< Todas >' "Descrição"
  from dual
 order by 1

-- statement: Q_Sintetico
select id_alcada_compra_diaria,
       codigo_empresa,
       data||'       '||to_char(data, 'DY') data_alcada,
       nvl(caixa_previsto,0) caixa_previsto,
       nvl(valor_comprado,0) valor_comprado,
       nvl(valor_faturado,0) valor_faturado,
       nvl(caixa_disponivel,0) caixa_disponivel,
       nvl(valor_comprado,0) + nvl(valor_faturado,0) total_pagar,
       nvl(realizado,0) realizado
  from varko_pec.alcada_compra_diaria
 where codigo_empresa = :codigo_empresa
   and data between :data_inicial and :data_final

-- statement: Q_TotalGeral
select nvl(sum(caixa_previsto),0) caixa_previsto,
       nvl(sum(valor_comprado),0) valor_comprado,
       nvl(sum(valor_faturado),0) valor_faturado,
       nvl(sum(caixa_disponivel),0) caixa_disponivel,
       nvl(sum(valor_comprado),0) + nvl(sum(valor_faturado),0) total_pagar,
       nvl(sum(realizado),0) realizado
  from varko_pec.alcada_compra_diaria
 where codigo_empresa = :codigo_empresa
   and data between :data_inicial and :data_final

-- statement: Q_Analitico
select x.id_alcada_compra_diaria,
       x.codigo_empresa,
       x.data_alcada,
       x.caixa_previsto,
       x.valor_comprado,
       x.valor_faturado,
       x.realizado,
       x.caixa_disponivel,
       x.total_pagar,
       case when x.total_pagar + x.realizado > 0 and x.id_ordem_compra_gado is not null
            then 'OC '||x.id_ordem_compra_gado
       end ordem_compra_gado,
       x.data_parcela,
       nvl(sum(x.parcela_comprado),0) parcela_comprado,
       nvl(sum(x.parcela_faturado),0) parcela_faturado,
       nvl(sum(x.parcela_realizada),0) parcela_realizada,
       case when x.total_pagar + x.realizado > 0 then 'Abate: '||x.data_abate end abate,
       x.pecuarista
  from (
        /* Dias sem movimento */
        select a.id_alcada_compra_diaria,
               a.codigo_empresa,
               a.data||'       '||to_char(a.data, 'DY') data_alcada,
               nvl(a.caixa_previsto,0) caixa_previsto,
               nvl(a.valor_comprado,0) valor_comprado,
               nvl(a.valor_faturado,0) valor_faturado,
               nvl(a.realizado,0) realizado,
               nvl(a.caixa_disponivel,0) caixa_disponivel,
               0 total_pagar,
               null id_ordem_compra_gado,
               a.data data_parcela,
               0 parcela_comprado,
               0 parcela_faturado,
               0 parcela_realizada,
               a.data data_abate,
               null pecuarista
          from varko_pec.alcada_compra_diaria a
         where a.codigo_empresa = :codigo_empresa
           and a.data between :data_inicial and :data_final
           and nvl(a.valor_comprado,0) + nvl(a.valor_faturado,0) + nvl(a.realizado,0) = 0
        union
        /* Comprado */
        select a.id_alcada_compra_diaria,
               a.codigo_empresa,
               a.data||'       '||to_char(a.data, 'DY') data_alcada,
               nvl(a.caixa_previsto,0) caixa_previsto,
               nvl(a.valor_comprado,0) valor_comprado,
               nvl(a.valor_faturado,0) valor_faturado,
               nvl(a.realizado,0) realizado,
               nvl(a.caixa_disponivel,0) caixa_disponivel,
               nvl(a.valor_comprado,0) + nvl(a.valor_faturado,0) total_pagar,
               o.id_ordem_compra_gado,
               p.data data_parcela,
               sum(case
                     when varko_pec.pkg_alcada_compra_diaria.qtde_lote_nao_faturados_oc(o.id_ordem_compra_gado) = 0 then 0
                     when nvl(fat.porcentagem,0) > 100 then 0
                     when nvl(fat.porcentagem,0) > 0 and nvl(fat.porcentagem,0) < 100 then
                          case when nvl(p.valor_parcela,0) = 0
                               then ((o.valor_total * p.porcentagem)/100) - (((o.valor_total * p.porcentagem)/100) * fat.porcentagem)/100
                               else nvl(p.valor_parcela,0) - (nvl(p.valor_parcela,0) * fat.porcentagem)/100
                          end
                     else case when nvl(p.valor_parcela,0) = 0
                               then (o.valor_total * p.porcentagem)/100
                               else nvl(p.valor_parcela,0)
                          end
                   end) parcela_comprado,
               0 parcela_faturado,
               0 parcela_realizada,
               o.data_abate,
               'Pecuarista: '||e.id_entidade||' - '||e.nome pecuarista
          from varko_pec.alcada_compra_diaria a,
               varko_pec.forma_pagamento_ordem_compra p,
               varko_pec.ordem_compra_gado o,
               varko_ven.entidade e,
               (select f.id_ordem_compra_gado,
                       sum((f.quantidade / f.quantidade_prevista) * 100) porcentagem
                  from (select distinct l.id_ordem_compra_gado,
                               l.id_lote_abate,
                               l.numero_lote,
                               l.integral,
                               l.data,
                               (select sum(i.quantidade)
                                  from varko_pec.item_ordem_compra_gado i
                                 where i.id_ordem_compra_gado = l.id_ordem_compra_gado) quantidade_prevista,
                               (select sum(ir.quantidade)
                                  from varko_pec.recebimento_gado re,
                                       varko_pec.item_recebimento_gado ir,
                                       varko_pec.lote_abate_curral lc
                                 where re.id_ordem_compra_gado = l.id_ordem_compra_gado
                                   and re.id_propriedade_rural = r.id_propriedade_rural
                                   and ir.id_recebimento_gado = re.id_recebimento_gado
                                   and lc.id_item_recebimento_gado = ir.id_item_recebimento_gado
                                   and lc.id_lote_abate = l.id_lote_abate) quantidade
                          from varko_pec.lote_abate l,
                               varko_pec.recebimento_gado r,
                               varko_pec.acerto_lote a,
                               varko_pec.acerto ac
                         where r.id_ordem_compra_gado = l.id_ordem_compra_gado
                           and a.id_lote_abate = l.id_lote_abate
                           and ac.id_acerto = a.id_acerto
                           and l.data_liberacao_fat is not null
                           and ac.encerrado = 1
                           and exists (select 1
                                         from varko_pec.carcaca_pesagem cp
                                        where cp.id_lote_abate = l.id_lote_abate)) f
                 group by f.id_ordem_compra_gado) fat
         where o.id_ordem_compra_gado = p.id_ordem_compra_gado
           and p.data = a.data
           and o.codigo_empresa = a.codigo_empresa
           and a.codigo_empresa = :codigo_empresa
           and a.data between :data_inicial and :data_final
           and o.situacao not in ('PE', 'CA')
           and e.id_entidade = o.id_entidade_proprietario
           and fat.id_ordem_compra_gado (+) = o.id_ordem_compra_gado
         group by a.id_alcada_compra_diaria,
                  a.codigo_empresa,
                  a.data,
                  a.caixa_previsto,
                  a.valor_comprado,
                  a.valor_faturado,
                  a.realizado,
                  a.caixa_disponivel,
                  o.id_ordem_compra_gado,
                  p.data,
                  o.data_abate,
                  e.id_entidade,
                  e.nome
        having sum(case
                     when varko_pec.pkg_alcada_compra_diaria.qtde_lote_nao_faturados_oc(o.id_ordem_compra_gado) = 0 then 0
                     when nvl(fat.porcentagem,0) > 100 then 0
                     when nvl(fat.porcentagem,0) > 0 and nvl(fat.porcentagem,0) < 100 then
                          case when nvl(p.valor_parcela,0) = 0
                               then ((o.valor_total * p.porcentagem)/100) - (((o.valor_total * p.porcentagem)/100) * fat.porcentagem)/100
                               else nvl(p.valor_parcela,0) - (nvl(p.valor_parcela,0) * fat.porcentagem)/100
                          end
                     else case when nvl(p.valor_parcela,0) = 0
                               then (o.valor_total * p.porcentagem)/100
                               else nvl(p.valor_parcela,0)
                          end
                   end) > 0
        union all
        /* Faturado */
        select c.id_alcada_compra_diaria,
               c.codigo_empresa,
               c.data_alcada,
               c.caixa_previsto,
               c.valor_comprado,
               c.valor_faturado,
               c.realizado,
               c.caixa_disponivel,
               c.total_pagar,
               c.id_ordem_compra_gado,
               c.data_parcela,
               c.parcela_comprado,
               sum(c.parcela_faturado) parcela_faturado,
               0 parcela_realizada,
               c.data_abate,
               c.pecuarista
          from (/* títulos do acerto */
                select distinct a.id_alcada_compra_diaria,
                       a.codigo_empresa,
                       a.data||'       '||to_char(a.data, 'DY') data_alcada,
                       nvl(a.caixa_previsto,0) caixa_previsto,
                       nvl(a.valor_comprado,0) valor_comprado,
                       nvl(a.valor_faturado,0) valor_faturado,
                       nvl(a.realizado,0) realizado,
                       nvl(a.caixa_disponivel,0) caixa_disponivel,
                       nvl(a.valor_comprado,0) + nvl(a.valor_faturado,0) total_pagar,
                       o.id_ordem_compra_gado,
                       t.sequencial_titulo_pagar,
                       t.data_vencimento data_parcela,
                       0 parcela_comprado,
                       nvl(varko_fin.pkg_titulo_pagar.valor_aberto(t.sequencial_titulo_pagar),0) parcela_faturado,
                       o.data_abate,
                       'Pecuarista: '||e.id_entidade||' - '||e.nome pecuarista
                  from varko_pec.alcada_compra_diaria a,
                       varko_pec.acerto_forma_pagamento p,
                       varko_pec.acerto ac,
                       varko_pec.ordem_compra_gado o,
                       varko_ven.entidade e,
                       varko_fin.titulo_pagar t
                 where t.sequencial_titulo_pagar = p.sequencial_titulo_pagar
                   and p.id_acerto = ac.id_acerto
                   and ac.id_ordem_compra_gado = o.id_ordem_compra_gado
                   and o.codigo_empresa = a.codigo_empresa
                   and a.codigo_empresa = :codigo_empresa
                   and ac.encerrado = 1
                   and p.situacao_pagamento = 'C'
                   and e.id_entidade = o.id_entidade_proprietario
                   and t.data_vencimento = a.data
                   and t.data_vencimento between :data_inicial and :data_final
                   and nvl(varko_fin.pkg_titulo_pagar.valor_aberto(t.sequencial_titulo_pagar),0) > 0
                union all
                /* conversão de títulos Automática (id_acerto vinculado) */
                select distinct a.id_alcada_compra_diaria,
                       a.codigo_empresa,
                       a.data||'       '||to_char(a.data, 'DY') data_alcada,
                       nvl(a.caixa_previsto,0) caixa_previsto,
                       nvl(a.valor_comprado,0) valor_comprado,
                       nvl(a.valor_faturado,0) valor_faturado,
                       nvl(a.realizado,0) realizado,
                       nvl(a.caixa_disponivel,0) caixa_disponivel,
                       nvl(a.valor_comprado,0) + nvl(a.valor_faturado,0) total_pagar,
                       o.id_ordem_compra_gado,
                       i.sequencial_titulo_destino sequencial_titulo_pagar,
                       t.data_vencimento data_parcela,
                       0 parcela_comprado,
                       nvl(varko_fin.pkg_titulo_pagar.valor_aberto(i.sequencial_titulo_destino),0) parcela_faturado,
                       o.data_abate,
                       'Pecuarista: '||e.id_entidade||' - '||e.nome pecuarista
                  from varko_pec.alcada_compra_diaria a,
                       varko_pec.acerto_forma_pagamento p,
                       varko_pec.acerto ac,
                       varko_pec.ordem_compra_gado o,
                       varko_ven.entidade e,
                       varko_fin.conversao_titulo_pagar c,
                       varko_fin.item_conversao_pagar i,
                       varko_fin.titulo_pagar t
                 where t.sequencial_titulo_pagar = i.sequencial_titulo_destino
                   and i.sequencial_conversao = c.sequencial_conversao
                   and c.id_acerto = ac.id_acerto
                   and p.id_acerto = ac.id_acerto
                   and ac.id_ordem_compra_gado = o.id_ordem_compra_gado
                   and o.codigo_empresa = a.codigo_empresa
                   and a.codigo_empresa = :codigo_empresa
                   and ac.encerrado = 1
                   and p.situacao_pagamento = 'C'
                   and e.id_entidade = o.id_entidade_proprietario
                   and t.data_vencimento = a.data
                   and t.data_vencimento between :data_inicial and :data_final
                   and nvl(varko_fin.pkg_titulo_pagar.valor_aberto(i.sequencial_titulo_destino),0) > 0
                union all
                /* conversão de títulos Manual (id_acerto nulo) */
                select distinct a.id_alcada_compra_diaria,
                       a.codigo_empresa,
                       a.data||'       '||to_char(a.data, 'DY') data_alcada,
                       nvl(a.caixa_previsto,0) caixa_previsto,
                       nvl(a.valor_comprado,0) valor_comprado,
                       nvl(a.valor_faturado,0) valor_faturado,
                       nvl(a.realizado,0) realizado,
                       nvl(a.caixa_disponivel,0) caixa_disponivel,
                       nvl(a.valor_comprado,0) + nvl(a.valor_faturado,0) total_pagar,
                       null id_ordem_compra_gado,
                       t.sequencial_titulo_pagar,
                       t.data_vencimento data_parcela,
                       0 parcela_comprado,
                       nvl(varko_fin.pkg_titulo_pagar.valor_aberto(t.sequencial_titulo_pagar),0) parcela_faturado,
                       null data_abate,
                       'Fornecedor: '||e.id_entidade||' - '||e.nome pecuarista
                  from varko_pec.alcada_compra_diaria a,
                       varko_mat.fornecedor f,
                       varko_ven.entidade e,
                       varko_fin.conversao_titulo_pagar c,
                       varko_fin.item_conversao_pagar i,
                       varko_fin.titulo_pagar t
                 where t.sequencial_titulo_pagar = i.sequencial_titulo_destino
                   and i.sequencial_conversao = c.sequencial_conversao
                   and c.id_acerto is null
                   and c.codigo_empresa = :codigo_empresa
                   and a.codigo_empresa = c.codigo_empresa
                   and t.codigo_fornecedor = f.codigo_fornecedor
                   and f.id_entidade = e.id_entidade
                   and exists (select 1
                                 from varko_fin.item_conversao_pagar ic,
                                      varko_mat.vencimentos_nota v,
                                      varko_pec.acerto_nota_fiscal anf
                                where ic.sequencial_conversao = c.sequencial_conversao
                                  and ic.sequencial_titulo_origem is not null
                                  and v.sequencial_titulo_pagar = ic.sequencial_titulo_origem
                                  and anf.sequencial_nota_entrada = v.sequencial_nota_entrada)
                   and t.data_vencimento = a.data
                   and t.data_vencimento between :data_inicial and :data_final
                   and nvl(varko_fin.pkg_titulo_pagar.valor_aberto(t.sequencial_titulo_pagar),0) > 0) c
         group by c.id_alcada_compra_diaria,
                  c.codigo_empresa,
                  c.data_alcada,
                  c.caixa_previsto,
                  c.valor_comprado,
                  c.valor_faturado,
                  c.realizado,
                  c.caixa_disponivel,
                  c.total_pagar,
                  c.id_ordem_compra_gado,
                  c.parcela_comprado,
                  c.data_parcela,
                  c.data_abate,
                  c.pecuarista
        union all
        /* Realizado */
        select d.id_alcada_compra_diaria,
               d.codigo_empresa,
               d.data_alcada,
               d.caixa_previsto,
               d.valor_comprado,
               d.valor_faturado,
               d.realizado,
               d.caixa_disponivel,
               d.total_pagar,
               d.id_ordem_compra_gado,
               d.data_parcela,
               d.parcela_comprado,
               d.parcela_faturado,
               sum(d.parcela_realizada) parcela_realizada,
               d.data_abate,
               d.pecuarista
          from (/* títulos do acerto */
                select a.id_alcada_compra_diaria,
                       a.codigo_empresa,
                       a.data||'       '||to_char(a.data, 'DY') data_alcada,
                       nvl(a.caixa_previsto,0) caixa_previsto,
                       nvl(a.valor_comprado,0) valor_comprado,
                       nvl(a.valor_faturado,0) valor_faturado,
                       nvl(a.realizado,0) realizado,
                       nvl(a.caixa_disponivel,0) caixa_disponivel,
                       nvl(a.valor_comprado,0) + nvl(a.valor_faturado,0) total_pagar,
                       o.id_ordem_compra_gado,
                       t.sequencial_titulo_pagar,
                       pt.data data_parcela,
                       0 parcela_comprado,
                       0 parcela_faturado,
                       sum(nvl(pt.valor_liquido,0)) parcela_realizada,
                       o.data_abate,
                       'Pecuarista: '||e.id_entidade||' - '||e.nome pecuarista
                  from varko_pec.alcada_compra_diaria a,
                       varko_pec.acerto_forma_pagamento p,
                       varko_pec.acerto ac,
                       varko_pec.ordem_compra_gado o,
                       varko_ven.entidade e,
                       varko_fin.titulo_pagar t,
                       varko_fin.pagamento_titulo pt
                 where t.sequencial_titulo_pagar = p.sequencial_titulo_pagar
                   and pt.sequencial_titulo_pagar = t.sequencial_titulo_pagar
                   and p.id_acerto = ac.id_acerto
                   and ac.id_ordem_compra_gado = o.id_ordem_compra_gado
                   and o.codigo_empresa = a.codigo_empresa
                   and t.codigo_empresa = o.codigo_empresa
                   and a.codigo_empresa = :codigo_empresa
                   and ac.encerrado = 1
                   and p.situacao_pagamento = 'C'
                   and e.id_entidade = o.id_entidade_proprietario
                   and pt.data = a.data
                   and trunc(pt.data) between :data_inicial and :data_final
                   and nvl(pt.valor_liquido,0) > 0
                 group by a.id_alcada_compra_diaria,
                          a.codigo_empresa,
                          a.data,
                          a.caixa_previsto,
                          a.valor_comprado,
                          a.valor_faturado,
                          a.realizado,
                          a.caixa_disponivel,
                          o.id_ordem_compra_gado,
                          t.sequencial_titulo_pagar,
                          pt.data,
                          o.data_abate,
                          e.id_entidade,
                          e.nome
                union all
                /* conversão de títulos Automática (id_acerto vinculado) */
                select distinct a.id_alcada_compra_diaria,
                       a.codigo_empresa,
                       a.data||'       '||to_char(a.data, 'DY') data_alcada,
                       nvl(a.caixa_previsto,0) caixa_previsto,
                       nvl(a.valor_comprado,0) valor_comprado,
                       nvl(a.valor_faturado,0) valor_faturado,
                       nvl(a.realizado,0) realizado,
                       nvl(a.caixa_disponivel,0) caixa_disponivel,
                       nvl(a.valor_comprado,0) + nvl(a.valor_faturado,0) total_pagar,
                       o.id_ordem_compra_gado,
                       t.sequencial_titulo_pagar,
                       pt.data data_parcela,
                       0 parcela_comprado,
                       0 parcela_faturado,
                       pt.valor_liquido parcela_realizada,
                       o.data_abate,
                       'Pecuarista: '||e.id_entidade||' - '||e.nome pecuarista
                  from varko_pec.alcada_compra_diaria a,
                       varko_pec.acerto ac,
                       varko_pec.ordem_compra_gado o,
                       varko_ven.entidade e,
                       varko_fin.conversao_titulo_pagar c,
                       varko_fin.item_conversao_pagar i,
                       varko_fin.titulo_pagar t,
                       varko_fin.pagamento_titulo pt
                 where t.sequencial_titulo_pagar = i.sequencial_titulo_destino
                   and pt.sequencial_titulo_pagar = t.sequencial_titulo_pagar
                   and i.sequencial_conversao = c.sequencial_conversao
                   and c.id_acerto = ac.id_acerto
                   and ac.id_ordem_compra_gado = o.id_ordem_compra_gado
                   and o.codigo_empresa = a.codigo_empresa
                   and t.codigo_empresa = o.codigo_empresa
                   and a.codigo_empresa = :codigo_empresa
                   and ac.encerrado = 1
                   and e.id_entidade = o.id_entidade_proprietario
                   and pt.data = a.data
                   and pt.data between :data_inicial and :data_final
                   and nvl(pt.valor_liquido,0) > 0
                union all
                /* conversão de títulos Manual (id_acerto nulo) */
                select distinct a.id_alcada_compra_diaria,
                       a.codigo_empresa,
                       a.data||'       '||to_char(a.data, 'DY') data_alcada,
                       nvl(a.caixa_previsto,0) caixa_previsto,
                       nvl(a.valor_comprado,0) valor_comprado,
                       nvl(a.valor_faturado,0) valor_faturado,
                       nvl(a.realizado,0) realizado,
                       nvl(a.caixa_disponivel,0) caixa_disponivel,
                       nvl(a.valor_comprado,0) + nvl(a.valor_faturado,0) total_pagar,
                       null id_ordem_compra_gado,
                       t.sequencial_titulo_pagar,
                       pt.data data_parcela,
                       0 parcela_comprado,
                       0 parcela_faturado,
                       nvl(pt.valor_liquido,0) parcela_realizada,
                       null data_abate,
                       'Fornecedor: '||e.id_entidade||' - '||e.nome pecuarista
                  from varko_pec.alcada_compra_diaria a,
                       varko_mat.fornecedor f,
                       varko_ven.entidade e,
                       varko_fin.conversao_titulo_pagar c,
                       varko_fin.item_conversao_pagar i,
                       varko_fin.titulo_pagar t,
                       varko_fin.pagamento_titulo pt
                 where t.sequencial_titulo_pagar = i.sequencial_titulo_destino
                   and pt.sequencial_titulo_pagar = t.sequencial_titulo_pagar
                   and i.sequencial_conversao = c.sequencial_conversao
                   and c.id_acerto is null
                   and c.codigo_empresa = :codigo_empresa
                   and a.codigo_empresa = c.codigo_empresa
                   and t.codigo_fornecedor = f.codigo_fornecedor
                   and f.id_entidade = e.id_entidade
                   and exists (select 1
                                 from varko_fin.item_conversao_pagar ic,
                                      varko_mat.vencimentos_nota v,
                                      varko_pec.acerto_nota_fiscal anf
                                where ic.sequencial_conversao = c.sequencial_conversao
                                  and ic.sequencial_titulo_origem is not null
                                  and v.sequencial_titulo_pagar = ic.sequencial_titulo_origem
                                  and anf.sequencial_nota_entrada = v.sequencial_nota_entrada)
                   and pt.data = a.data
                   and pt.data between :data_inicial and :data_final
                   and nvl(pt.valor_liquido,0) > 0) d
         group by d.id_alcada_compra_diaria,
                  d.codigo_empresa,
                  d.data_alcada,
                  d.caixa_previsto,
                  d.valor_comprado,
                  d.valor_faturado,
                  d.realizado,
                  d.caixa_disponivel,
                  d.total_pagar,
                  d.id_ordem_compra_gado,
                  d.parcela_comprado,
                  d.parcela_faturado,
                  d.data_parcela,
                  d.data_abate,
                  d.pecuarista
       ) x
 group by x.id_alcada_compra_diaria,
          x.codigo_empresa,
          x.data_alcada,
          x.caixa_previsto,
          x.valor_comprado,
          x.valor_faturado,
          x.realizado,
          x.caixa_disponivel,
          x.total_pagar,
          x.id_ordem_compra_gado,
          x.data_parcela,
          x.pecuarista,
          x.data_abate
 order by x.data_parcela
