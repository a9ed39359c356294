-- Tables of cattle purchasing, settlements and payables that report ZID050
-- reads (schemas varko_pec, varko_fin, varko_mat, varko_ven). Each schema is
-- an attached file, so an index takes the schema on its own name and a
-- reference stays inside its schema. Amounts are NUMERIC, dates are stored
-- as 'YYYY-MM-DD HH:MM:SS' text like every date of the host.
-- Host functions of these schemas (hostdb::installReportSqliteFunctions):
--   varko_pec.pkg_alcada_compra_diaria.qtde_lote_nao_faturados_oc(id)
--                           -> pkg_alcada_compra_diaria_qtde_lote_nao_faturados_oc(id)
--   varko_fin.pkg_titulo_pagar.valor_aberto(seq) -> pkg_titulo_pagar_valor_aberto(seq)
-- and, since SQLite only has binary reals, the report's decimal arithmetic
-- (as the host's NUMBER computes it: quotients of 38 significant digits):
--   sum((quantidade / quantidade_prevista) * 100), as decimal text, failing on
--   a zero divisor            -> porcentagem_faturada(quantidade, quantidade_prevista)
--   sum of the open purchase values of installments
--                             -> valor_comprado_aberto(lotes_nao_faturados, porcentagem_faturada,
--                                                      valor_parcela, valor_total, porcentagem)
-- The indexes the report walks carry the columns it reads after the key, so
-- that a probe is answered from the index without a visit to the table.

CREATE TABLE varko_ven.entidade (
    id_entidade INTEGER PRIMARY KEY,
    nome        VARCHAR(100) NOT NULL,
    cpf_cnpj    VARCHAR(18)
);

CREATE TABLE varko_mat.fornecedor (
    codigo_fornecedor INTEGER PRIMARY KEY,
    id_entidade       INTEGER NOT NULL
);
CREATE INDEX varko_mat.fornecedor_entidade ON fornecedor (id_entidade);

-- Due dates (payables) of entry invoices.
CREATE TABLE varko_mat.vencimentos_nota (
    sequencial_nota_entrada INTEGER NOT NULL,
    sequencial_titulo_pagar INTEGER NOT NULL,
    PRIMARY KEY (sequencial_nota_entrada, sequencial_titulo_pagar)
);
CREATE INDEX varko_mat.vencimentos_nota_titulo ON vencimentos_nota (sequencial_titulo_pagar);

-- Daily cash position of cattle purchasing, one row per company and day.
CREATE TABLE varko_pec.alcada_compra_diaria (
    id_alcada_compra_diaria INTEGER PRIMARY KEY,
    codigo_empresa          INTEGER NOT NULL,
    data                    DATE NOT NULL,
    caixa_previsto          NUMERIC(15,2),
    valor_comprado          NUMERIC(15,2),
    valor_faturado          NUMERIC(15,2),
    realizado               NUMERIC(15,2),
    caixa_disponivel        NUMERIC(15,2),
    UNIQUE (codigo_empresa, data)
);

CREATE TABLE varko_pec.ordem_compra_gado (
    id_ordem_compra_gado     INTEGER PRIMARY KEY,
    codigo_empresa           INTEGER NOT NULL,
    data_compra              DATE NOT NULL,
    situacao                 VARCHAR(2) NOT NULL,
    id_entidade_proprietario INTEGER NOT NULL,
    valor_total              NUMERIC(15,2),
    data_abate               DATE
);
CREATE INDEX varko_pec.ordem_compra_gado_empresa ON ordem_compra_gado (codigo_empresa, data_compra);

-- Installments of a purchase order: a share of the order total, or a value.
CREATE TABLE varko_pec.forma_pagamento_ordem_compra (
    id_forma_pagamento   INTEGER PRIMARY KEY,
    id_ordem_compra_gado INTEGER NOT NULL REFERENCES ordem_compra_gado DEFERRABLE INITIALLY DEFERRED,
    data                 DATE NOT NULL,
    valor_parcela        NUMERIC(15,2),
    porcentagem          NUMERIC(9,4)
);
CREATE INDEX varko_pec.forma_pagamento_oc_data ON forma_pagamento_ordem_compra (data, id_ordem_compra_gado, valor_parcela, porcentagem);
CREATE INDEX varko_pec.forma_pagamento_oc_ordem ON forma_pagamento_ordem_compra (id_ordem_compra_gado);

CREATE TABLE varko_pec.item_ordem_compra_gado (
    id_item_ordem_compra_gado INTEGER PRIMARY KEY,
    id_ordem_compra_gado      INTEGER NOT NULL REFERENCES ordem_compra_gado DEFERRABLE INITIALLY DEFERRED,
    categoria                 VARCHAR(20),
    quantidade                INTEGER
);
CREATE INDEX varko_pec.item_ordem_compra_gado_ordem ON item_ordem_compra_gado (id_ordem_compra_gado, quantidade);

CREATE TABLE varko_pec.lote_abate (
    id_lote_abate        INTEGER PRIMARY KEY,
    id_ordem_compra_gado INTEGER NOT NULL REFERENCES ordem_compra_gado DEFERRABLE INITIALLY DEFERRED,
    numero_lote          INTEGER NOT NULL,
    integral             CHAR(1) NOT NULL,
    data                 DATE NOT NULL,
    data_liberacao_fat   DATE
);
CREATE INDEX varko_pec.lote_abate_ordem ON lote_abate (id_ordem_compra_gado, data_liberacao_fat);

CREATE TABLE varko_pec.recebimento_gado (
    id_recebimento_gado  INTEGER PRIMARY KEY,
    id_ordem_compra_gado INTEGER NOT NULL REFERENCES ordem_compra_gado DEFERRABLE INITIALLY DEFERRED,
    id_propriedade_rural INTEGER NOT NULL,
    data                 DATE
);
CREATE INDEX varko_pec.recebimento_gado_ordem ON recebimento_gado (id_ordem_compra_gado, id_propriedade_rural);

CREATE TABLE varko_pec.item_recebimento_gado (
    id_item_recebimento_gado INTEGER PRIMARY KEY,
    id_recebimento_gado      INTEGER NOT NULL REFERENCES recebimento_gado DEFERRABLE INITIALLY DEFERRED,
    quantidade               INTEGER
);
CREATE INDEX varko_pec.item_recebimento_gado_recebimento ON item_recebimento_gado (id_recebimento_gado, quantidade);

-- Received animals placed in the pens of a slaughter lot.
CREATE TABLE varko_pec.lote_abate_curral (
    id_item_recebimento_gado INTEGER NOT NULL REFERENCES item_recebimento_gado DEFERRABLE INITIALLY DEFERRED,
    id_lote_abate            INTEGER NOT NULL REFERENCES lote_abate DEFERRABLE INITIALLY DEFERRED,
    numero_curral            INTEGER,
    PRIMARY KEY (id_item_recebimento_gado, id_lote_abate)
);
CREATE INDEX varko_pec.lote_abate_curral_lote ON lote_abate_curral (id_lote_abate, id_item_recebimento_gado);

CREATE TABLE varko_pec.carcaca_pesagem (
    id_carcaca_pesagem INTEGER PRIMARY KEY,
    id_lote_abate      INTEGER NOT NULL REFERENCES lote_abate DEFERRABLE INITIALLY DEFERRED,
    sequencial         INTEGER,
    peso               NUMERIC(9,2)
);
CREATE INDEX varko_pec.carcaca_pesagem_lote ON carcaca_pesagem (id_lote_abate);

CREATE TABLE varko_pec.acerto (
    id_acerto            INTEGER PRIMARY KEY,
    id_ordem_compra_gado INTEGER NOT NULL REFERENCES ordem_compra_gado DEFERRABLE INITIALLY DEFERRED,
    data                 DATE,
    encerrado            INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX varko_pec.acerto_ordem ON acerto (id_ordem_compra_gado);

CREATE TABLE varko_pec.acerto_lote (
    id_acerto     INTEGER NOT NULL REFERENCES acerto DEFERRABLE INITIALLY DEFERRED,
    id_lote_abate INTEGER NOT NULL REFERENCES lote_abate DEFERRABLE INITIALLY DEFERRED,
    PRIMARY KEY (id_acerto, id_lote_abate)
);
CREATE INDEX varko_pec.acerto_lote_lote ON acerto_lote (id_lote_abate, id_acerto);

-- How a settlement is paid: one payable per form; situacao_pagamento 'C'
-- once the payable is confirmed.
CREATE TABLE varko_pec.acerto_forma_pagamento (
    id_acerto_forma_pagamento INTEGER PRIMARY KEY,
    id_acerto                 INTEGER NOT NULL REFERENCES acerto DEFERRABLE INITIALLY DEFERRED,
    sequencial_titulo_pagar   INTEGER,
    situacao_pagamento        CHAR(1)
);
CREATE INDEX varko_pec.acerto_forma_pagamento_acerto ON acerto_forma_pagamento (id_acerto);
CREATE INDEX varko_pec.acerto_forma_pagamento_titulo ON acerto_forma_pagamento (sequencial_titulo_pagar, situacao_pagamento, id_acerto);

CREATE TABLE varko_pec.acerto_nota_fiscal (
    id_acerto               INTEGER NOT NULL REFERENCES acerto DEFERRABLE INITIALLY DEFERRED,
    sequencial_nota_entrada INTEGER NOT NULL,
    PRIMARY KEY (id_acerto, sequencial_nota_entrada)
);
CREATE INDEX varko_pec.acerto_nota_fiscal_nota ON acerto_nota_fiscal (sequencial_nota_entrada);

CREATE TABLE varko_fin.titulo_pagar (
    sequencial_titulo_pagar INTEGER PRIMARY KEY,
    codigo_empresa          INTEGER NOT NULL,
    codigo_fornecedor       INTEGER NOT NULL,
    data_emissao            DATE,
    data_vencimento         DATE NOT NULL,
    valor                   NUMERIC(15,2) NOT NULL
);
CREATE INDEX varko_fin.titulo_pagar_vencimento ON titulo_pagar (data_vencimento, codigo_empresa, valor, codigo_fornecedor);

CREATE TABLE varko_fin.pagamento_titulo (
    sequencial_pagamento    INTEGER PRIMARY KEY,
    sequencial_titulo_pagar INTEGER NOT NULL REFERENCES titulo_pagar DEFERRABLE INITIALLY DEFERRED,
    data                    DATE NOT NULL,
    valor_liquido           NUMERIC(15,2)
);
CREATE INDEX varko_fin.pagamento_titulo_titulo ON pagamento_titulo (sequencial_titulo_pagar, data, valor_liquido);
CREATE INDEX varko_fin.pagamento_titulo_data ON pagamento_titulo (data, sequencial_titulo_pagar, valor_liquido);

-- A conversion replaces origin payables by destination payables; automatic
-- ones belong to a settlement, manual ones have none.
CREATE TABLE varko_fin.conversao_titulo_pagar (
    sequencial_conversao INTEGER PRIMARY KEY,
    codigo_empresa       INTEGER NOT NULL,
    id_acerto            INTEGER,
    data                 DATE
);
CREATE INDEX varko_fin.conversao_titulo_pagar_acerto ON conversao_titulo_pagar (id_acerto);

CREATE TABLE varko_fin.item_conversao_pagar (
    id_item_conversao_pagar   INTEGER PRIMARY KEY,
    sequencial_conversao      INTEGER NOT NULL REFERENCES conversao_titulo_pagar DEFERRABLE INITIALLY DEFERRED,
    sequencial_titulo_origem  INTEGER,
    sequencial_titulo_destino INTEGER
);
CREATE INDEX varko_fin.item_conversao_pagar_conversao ON item_conversao_pagar (sequencial_conversao);
CREATE INDEX varko_fin.item_conversao_pagar_destino ON item_conversao_pagar (sequencial_titulo_destino, sequencial_conversao);
