-- Tables of cattle purchasing, settlements and payables that report ZID050
-- reads (schemas varko_pec, varko_fin, varko_mat, varko_ven), and the host
-- functions of those schemas.


CREATE TABLE varko_ven.entidade (
    id_entidade integer PRIMARY KEY,
    nome        varchar(100) NOT NULL,
    cpf_cnpj    varchar(18)
);

CREATE TABLE varko_mat.fornecedor (
    codigo_fornecedor integer PRIMARY KEY,
    id_entidade       integer NOT NULL
);
CREATE INDEX fornecedor_entidade ON varko_mat.fornecedor (id_entidade);

-- Due dates (payables) of entry invoices.
CREATE TABLE varko_mat.vencimentos_nota (
    sequencial_nota_entrada integer NOT NULL,
    sequencial_titulo_pagar integer NOT NULL,
    PRIMARY KEY (sequencial_nota_entrada, sequencial_titulo_pagar)
);
CREATE INDEX vencimentos_nota_titulo ON varko_mat.vencimentos_nota (sequencial_titulo_pagar);

-- Daily cash position of cattle purchasing, one row per company and day.
CREATE TABLE varko_pec.alcada_compra_diaria (
    id_alcada_compra_diaria integer PRIMARY KEY,
    codigo_empresa          integer NOT NULL,
    data                    date NOT NULL,
    caixa_previsto          numeric(15,2),
    valor_comprado          numeric(15,2),
    valor_faturado          numeric(15,2),
    realizado               numeric(15,2),
    caixa_disponivel        numeric(15,2),
    UNIQUE (codigo_empresa, data)
);

CREATE TABLE varko_pec.ordem_compra_gado (
    id_ordem_compra_gado     integer PRIMARY KEY,
    codigo_empresa           integer NOT NULL,
    data_compra              date NOT NULL,
    situacao                 varchar(2) NOT NULL,
    id_entidade_proprietario integer NOT NULL,
    valor_total              numeric(15,2),
    data_abate               date
);
CREATE INDEX ordem_compra_gado_empresa ON varko_pec.ordem_compra_gado (codigo_empresa, data_compra);

-- Installments of a purchase order: a share of the order total, or a value.
CREATE TABLE varko_pec.forma_pagamento_ordem_compra (
    id_forma_pagamento   integer PRIMARY KEY,
    id_ordem_compra_gado integer NOT NULL REFERENCES varko_pec.ordem_compra_gado DEFERRABLE INITIALLY DEFERRED,
    data                 date NOT NULL,
    valor_parcela        numeric(15,2),
    porcentagem          numeric(9,4)
);
CREATE INDEX forma_pagamento_oc_data ON varko_pec.forma_pagamento_ordem_compra (data, id_ordem_compra_gado);
CREATE INDEX forma_pagamento_oc_ordem ON varko_pec.forma_pagamento_ordem_compra (id_ordem_compra_gado);

CREATE TABLE varko_pec.item_ordem_compra_gado (
    id_item_ordem_compra_gado integer PRIMARY KEY,
    id_ordem_compra_gado      integer NOT NULL REFERENCES varko_pec.ordem_compra_gado DEFERRABLE INITIALLY DEFERRED,
    categoria                 varchar(20),
    quantidade                integer
);
CREATE INDEX item_ordem_compra_gado_ordem ON varko_pec.item_ordem_compra_gado (id_ordem_compra_gado);

CREATE TABLE varko_pec.lote_abate (
    id_lote_abate        integer PRIMARY KEY,
    id_ordem_compra_gado integer NOT NULL REFERENCES varko_pec.ordem_compra_gado DEFERRABLE INITIALLY DEFERRED,
    numero_lote          integer NOT NULL,
    integral             char(1) NOT NULL,
    data                 date NOT NULL,
    data_liberacao_fat   date
);
CREATE INDEX lote_abate_ordem ON varko_pec.lote_abate (id_ordem_compra_gado);

CREATE TABLE varko_pec.recebimento_gado (
    id_recebimento_gado  integer PRIMARY KEY,
    id_ordem_compra_gado integer NOT NULL REFERENCES varko_pec.ordem_compra_gado DEFERRABLE INITIALLY DEFERRED,
    id_propriedade_rural integer NOT NULL,
    data                 date
);
CREATE INDEX recebimento_gado_ordem ON varko_pec.recebimento_gado (id_ordem_compra_gado, id_propriedade_rural);

CREATE TABLE varko_pec.item_recebimento_gado (
    id_item_recebimento_gado integer PRIMARY KEY,
    id_recebimento_gado      integer NOT NULL REFERENCES varko_pec.recebimento_gado DEFERRABLE INITIALLY DEFERRED,
    quantidade               integer
);
CREATE INDEX item_recebimento_gado_recebimento ON varko_pec.item_recebimento_gado (id_recebimento_gado);

-- Received animals placed in the pens of a slaughter lot.
CREATE TABLE varko_pec.lote_abate_curral (
    id_item_recebimento_gado integer NOT NULL REFERENCES varko_pec.item_recebimento_gado DEFERRABLE INITIALLY DEFERRED,
    id_lote_abate            integer NOT NULL REFERENCES varko_pec.lote_abate DEFERRABLE INITIALLY DEFERRED,
    numero_curral            integer,
    PRIMARY KEY (id_item_recebimento_gado, id_lote_abate)
);
CREATE INDEX lote_abate_curral_lote ON varko_pec.lote_abate_curral (id_lote_abate);

CREATE TABLE varko_pec.carcaca_pesagem (
    id_carcaca_pesagem integer PRIMARY KEY,
    id_lote_abate      integer NOT NULL REFERENCES varko_pec.lote_abate DEFERRABLE INITIALLY DEFERRED,
    sequencial         integer,
    peso               numeric(9,2)
);
CREATE INDEX carcaca_pesagem_lote ON varko_pec.carcaca_pesagem (id_lote_abate);

CREATE TABLE varko_pec.acerto (
    id_acerto            integer PRIMARY KEY,
    id_ordem_compra_gado integer NOT NULL REFERENCES varko_pec.ordem_compra_gado DEFERRABLE INITIALLY DEFERRED,
    data                 date,
    encerrado            integer NOT NULL DEFAULT 0
);
CREATE INDEX acerto_ordem ON varko_pec.acerto (id_ordem_compra_gado);

CREATE TABLE varko_pec.acerto_lote (
    id_acerto     integer NOT NULL REFERENCES varko_pec.acerto DEFERRABLE INITIALLY DEFERRED,
    id_lote_abate integer NOT NULL REFERENCES varko_pec.lote_abate DEFERRABLE INITIALLY DEFERRED,
    PRIMARY KEY (id_acerto, id_lote_abate)
);
CREATE INDEX acerto_lote_lote ON varko_pec.acerto_lote (id_lote_abate);

-- How a settlement is paid: one payable per form; situacao_pagamento 'C'
-- once the payable is confirmed.
CREATE TABLE varko_pec.acerto_forma_pagamento (
    id_acerto_forma_pagamento integer PRIMARY KEY,
    id_acerto                 integer NOT NULL REFERENCES varko_pec.acerto DEFERRABLE INITIALLY DEFERRED,
    sequencial_titulo_pagar   integer,
    situacao_pagamento        char(1)
);
CREATE INDEX acerto_forma_pagamento_acerto ON varko_pec.acerto_forma_pagamento (id_acerto);
CREATE INDEX acerto_forma_pagamento_titulo ON varko_pec.acerto_forma_pagamento (sequencial_titulo_pagar);

CREATE TABLE varko_pec.acerto_nota_fiscal (
    id_acerto               integer NOT NULL REFERENCES varko_pec.acerto DEFERRABLE INITIALLY DEFERRED,
    sequencial_nota_entrada integer NOT NULL,
    PRIMARY KEY (id_acerto, sequencial_nota_entrada)
);
CREATE INDEX acerto_nota_fiscal_nota ON varko_pec.acerto_nota_fiscal (sequencial_nota_entrada);

CREATE TABLE varko_fin.titulo_pagar (
    sequencial_titulo_pagar integer PRIMARY KEY,
    codigo_empresa          integer NOT NULL,
    codigo_fornecedor       integer NOT NULL,
    data_emissao            date,
    data_vencimento         date NOT NULL,
    valor                   numeric(15,2) NOT NULL
);
CREATE INDEX titulo_pagar_vencimento ON varko_fin.titulo_pagar (data_vencimento, codigo_empresa);

CREATE TABLE varko_fin.pagamento_titulo (
    sequencial_pagamento    integer PRIMARY KEY,
    sequencial_titulo_pagar integer NOT NULL REFERENCES varko_fin.titulo_pagar DEFERRABLE INITIALLY DEFERRED,
    data                    date NOT NULL,
    valor_liquido           numeric(15,2)
);
CREATE INDEX pagamento_titulo_titulo ON varko_fin.pagamento_titulo (sequencial_titulo_pagar, data);
CREATE INDEX pagamento_titulo_data ON varko_fin.pagamento_titulo (data);

-- A conversion replaces origin payables by destination payables; automatic
-- ones belong to a settlement, manual ones have none.
CREATE TABLE varko_fin.conversao_titulo_pagar (
    sequencial_conversao integer PRIMARY KEY,
    codigo_empresa       integer NOT NULL,
    id_acerto            integer,
    data                 date
);
CREATE INDEX conversao_titulo_pagar_acerto ON varko_fin.conversao_titulo_pagar (id_acerto);

CREATE TABLE varko_fin.item_conversao_pagar (
    id_item_conversao_pagar   integer PRIMARY KEY,
    sequencial_conversao      integer NOT NULL REFERENCES varko_fin.conversao_titulo_pagar DEFERRABLE INITIALLY DEFERRED,
    sequencial_titulo_origem  integer,
    sequencial_titulo_destino integer
);
CREATE INDEX item_conversao_pagar_conversao ON varko_fin.item_conversao_pagar (sequencial_conversao);
CREATE INDEX item_conversao_pagar_destino ON varko_fin.item_conversao_pagar (sequencial_titulo_destino);

-- PostgreSQL names cannot have three parts, so a packaged function of a
-- schema keeps its schema and joins package and member with "_":
--   varko_pec.pkg_alcada_compra_diaria.qtde_lote_nao_faturados_oc
--       -> varko_pec.pkg_alcada_compra_diaria_qtde_lote_nao_faturados_oc
--   varko_fin.pkg_titulo_pagar.valor_aberto -> varko_fin.pkg_titulo_pagar_valor_aberto

-- PostgreSQL never inlines these two: a body holding a sub-select runs as a
-- statement of its own, with an executor set up on every call. The report's
-- statement therefore computes both in place (reports/sql/postgresql.sql);
-- they stay here as the host's packages that other callers use.

-- Lots of a purchase order that no closed settlement has invoiced yet.
CREATE FUNCTION varko_pec.pkg_alcada_compra_diaria_qtde_lote_nao_faturados_oc(p_id_ordem_compra_gado bigint)
RETURNS integer LANGUAGE sql STABLE AS $$
    SELECT (SELECT count(*)::integer
              FROM varko_pec.lote_abate l
             WHERE l.id_ordem_compra_gado = p_id_ordem_compra_gado
               AND NOT EXISTS (SELECT 1
                                 FROM varko_pec.acerto_lote al
                                 JOIN varko_pec.acerto ac ON ac.id_acerto = al.id_acerto
                                WHERE al.id_lote_abate = l.id_lote_abate
                                  AND ac.encerrado = 1))
$$;

-- What is still to be paid of a payable: its value less its payments; NULL
-- for an unknown payable.
CREATE FUNCTION varko_fin.pkg_titulo_pagar_valor_aberto(p_sequencial_titulo_pagar bigint)
RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT (SELECT t.valor
              FROM varko_fin.titulo_pagar t
             WHERE t.sequencial_titulo_pagar = p_sequencial_titulo_pagar)
         - coalesce((SELECT sum(pt.valor_liquido)
                       FROM varko_fin.pagamento_titulo pt
                      WHERE pt.sequencial_titulo_pagar = p_sequencial_titulo_pagar), 0)
$$;

-- x / y as the host's NUMBER divides: the quotient rounded to 38 significant
-- digits (numeric division keeps about 16 to 20), so that three thirds add up
-- to just below 1 there as on the host. One expression without FROM and not
-- STRICT (a NULL gives NULL all the same), so that PostgreSQL inlines it into
-- the calling statement instead of running it row by row.
CREATE FUNCTION varko.dividir(x numeric, y numeric)
RETURNS numeric LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$
    SELECT round(round(x, 80) / y,
                 38 - CASE WHEN abs(round(x, 80) / y) >= 1 THEN length(trunc(abs(round(x, 80) / y))::text)
                           ELSE -(length(substr(abs(round(x, 80) / y)::text, 3))
                                  - length(ltrim(substr(abs(round(x, 80) / y)::text, 3), '0'))) END)
$$;
