-- Tables of the suite's integrations that the module's integration query texts
-- read: the delivery-routing service (company parameters, shipping manifests,
-- orders, outgoing invoices and their items and lots) and the meat-traceability
-- service (boxes, deboning, slaughter registers, rural properties, plants).
--   VARKO.SO_NUMERO(t)  -> varko.so_numero(t) (the digits of a text)

SET LOCAL client_min_messages = warning;

-- The production-planning schema is this script's own: a host database that is
-- recreated in place (demo-db --force drops the six host schemas) loses it too.
DROP SCHEMA IF EXISTS varko_pcp CASCADE;
CREATE SCHEMA varko_pcp;
GRANT USAGE ON SCHEMA varko_pcp TO varko_user;
ALTER DEFAULT PRIVILEGES IN SCHEMA varko_pcp GRANT SELECT, INSERT, UPDATE, DELETE ON TABLES TO varko_user;

CREATE FUNCTION varko.so_numero(p_texto text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
    SELECT nullif(regexp_replace(p_texto, '[^0-9]', '', 'g'), '')
$$;

-- The company's city and federal inspection number (SIF).
ALTER TABLE varko_fis.empresa ADD COLUMN codigo_cidade integer;
ALTER TABLE varko_fis.empresa ADD COLUMN sif varchar(10);

CREATE TABLE varko.cidade (
    codigo_cidade integer PRIMARY KEY,
    nome          varchar(60) NOT NULL,
    uf            char(2) NOT NULL,
    codigo_ibge   integer,
    latitude      numeric(10,6),
    longitude     numeric(10,6)
);

-- Plants of the group; dblink names the database link to a plant's own database.
CREATE TABLE varko.unidade (
    codigo_unidade integer PRIMARY KEY,
    codigo_empresa integer NOT NULL,
    nome           varchar(60),
    dblink         varchar(60)
);

-- Integration parameters of a company.
CREATE TABLE varko_ven.parametros (
    codigo_empresa               integer PRIMARY KEY,
    utiliza_monitoramento_viagem integer DEFAULT 0 NOT NULL,
    web_service_host             varchar(100),
    web_service_url              varchar(200),
    web_service_usuario          varchar(60),
    web_service_senha            varchar(60),
    caminho_exportacao_xml       varchar(200),
    codigo_cancelamento          varchar(10),
    tipo_monitoramento           varchar(20),
    layout_integracao            varchar(20),
    temperatura_minima           integer,
    temperatura_maxima           integer,
    integra_safe_trace           integer DEFAULT 0 NOT NULL,
    host_safe_trace              varchar(100),
    url_safe_trace               varchar(200),
    usuario_safe_trace           varchar(60),
    senha_safe_trace             varchar(60),
    destinatario_safe_trace      varchar(60),
    id_auto_texto_safe_trace     integer
);

CREATE TABLE varko_ven.regiao_venda (
    codigo_regiao integer PRIMARY KEY,
    numero        varchar(10) NOT NULL,
    nome          varchar(60) NOT NULL
);

CREATE TABLE varko_ven.cliente (
    codigo_cliente   integer PRIMARY KEY,
    razao_social     varchar(100) NOT NULL,
    cgc              varchar(18),
    cgc_matriz       varchar(18),
    endereco         varchar(100),
    numero           varchar(10),
    bairro           varchar(60),
    codigo_cidade    integer,
    latitude         numeric(10,6),
    longitude        numeric(10,6),
    ativo_safe_trace integer DEFAULT 0 NOT NULL
);

CREATE TABLE varko_ven.local_entrega (
    sequencial_local_entrega integer PRIMARY KEY,
    codigo_cliente           integer NOT NULL,
    codigo                   varchar(20) NOT NULL,
    endereco                 varchar(100),
    numero                   varchar(10),
    bairro                   varchar(60),
    codigo_cidade            integer,
    latitude                 numeric(10,6),
    longitude                numeric(10,6)
);

CREATE TABLE varko_ven.representante (
    codigo_representante integer PRIMARY KEY,
    nome                 varchar(60) NOT NULL,
    telefone             varchar(20),
    email                varchar(100)
);

CREATE TABLE varko_ven.motorista (
    id_motorista integer PRIMARY KEY,
    id_entidade  integer,
    telefone     varchar(20)
);

CREATE TABLE varko_ven.pesagem (
    id_pesagem integer PRIMARY KEY,
    peso_bruto numeric(12,3)
);

-- A shipping manifest. One with transshipment (possui_romaneio_transbordo = 1)
-- is carried by the manifests whose master it is and that are transshipment
-- loads (transbordo_carga = 1).
CREATE TABLE varko_ven.romaneio (
    sequencial_romaneio         integer PRIMARY KEY,
    codigo_empresa              integer NOT NULL,
    numero_romaneio             integer NOT NULL,
    codigo_regiao               integer,
    placa                       varchar(8),
    codigo_transportadora       integer,
    id_motorista                integer,
    id_pesagem                  integer,
    data_saida                  date,
    possui_romaneio_transbordo  integer DEFAULT 0 NOT NULL,
    sequencial_romaneio_mestre  integer,
    transbordo_carga            integer DEFAULT 0 NOT NULL
);

CREATE TABLE varko_ven.pedido (
    sequencial_pedido        integer PRIMARY KEY,
    codigo_empresa           integer NOT NULL,
    numero_pedido            varchar(20) NOT NULL,
    codigo_cliente           integer NOT NULL,
    sequencial_romaneio      integer,
    sequencial_local_entrega integer,
    ordem_carregamento       integer,
    data_entrega             timestamp,
    codigo_representante     integer
);
CREATE INDEX pedido_romaneio ON varko_ven.pedido (sequencial_romaneio);

-- Products; the packaging weights make up the shipped gross weight.
CREATE TABLE varko_mat.familia_produto (
    codigo_familia integer PRIMARY KEY,
    descricao      varchar(60),
    nome_quarto    varchar(30)
);

CREATE TABLE varko_mat.produto (
    sequencial_produto        integer PRIMARY KEY,
    codigo                    varchar(20) NOT NULL,
    descricao                 varchar(100) NOT NULL,
    unidade_medida            varchar(6),
    codigo_barras             varchar(20),
    classificacao             varchar(6),
    codigo_familia            integer,
    peso_embalagem_individual numeric(12,3) DEFAULT 0 NOT NULL,
    qtde_embalagem            numeric(12,3) DEFAULT 0 NOT NULL,
    peso_embalagem            numeric(12,3) DEFAULT 0 NOT NULL,
    tara_producao             numeric(12,3) DEFAULT 0 NOT NULL
);

CREATE TABLE varko_mat.produto_ean (
    sequencial_produto integer NOT NULL,
    codigo_empresa     integer NOT NULL,
    padrao             varchar(2) NOT NULL,
    ean                varchar(20) NOT NULL,
    PRIMARY KEY (sequencial_produto, codigo_empresa, padrao)
);

-- tipo_expedicao 'B': ships by the gross weight of its quantity.
CREATE TABLE varko_ven.item_pedido (
    sequencial_item_pedido integer PRIMARY KEY,
    sequencial_pedido      integer NOT NULL,
    sequencial_produto     integer NOT NULL,
    tipo_expedicao         char(1) DEFAULT 'L' NOT NULL,
    peso_bruto_quantidade  numeric(12,3) DEFAULT 0 NOT NULL,
    peso_liquido           numeric(12,3) DEFAULT 0 NOT NULL,
    quantidade_faturar     numeric(12,3) DEFAULT 0 NOT NULL
);
CREATE INDEX item_pedido_pedido ON varko_ven.item_pedido (sequencial_pedido);

CREATE TABLE varko_mat.nota_saida (
    sequencial_nota_saida integer PRIMARY KEY,
    sequencial_pedido     integer NOT NULL,
    numero_nota           integer NOT NULL,
    serie                 integer NOT NULL,
    situacao              char(1) NOT NULL,
    data_saida            timestamp,
    peso_bruto            numeric(12,3),
    peso_liquido          numeric(12,3),
    valor_total           numeric(15,2),
    observacao_corpo      varchar(400),
    observacao_adicional  varchar(400)
);
CREATE INDEX nota_saida_pedido ON varko_mat.nota_saida (sequencial_pedido);

CREATE TABLE varko_mat.item_nota_saida (
    sequencial_item_nota_saida integer PRIMARY KEY,
    sequencial_nota_saida      integer NOT NULL,
    sequencial_item_pedido     integer NOT NULL,
    sequencial_produto         integer NOT NULL,
    situacao                   char(1) NOT NULL,
    quantidade                 numeric(12,3),
    valor_unitario             numeric(15,4),
    peso                       numeric(12,3)
);
CREATE INDEX item_nota_saida_nota ON varko_mat.item_nota_saida (sequencial_nota_saida);

-- Production orders, received products, deboning weighings and lots (boxes).
CREATE TABLE varko_pcp.ordem_producao (
    id_ordem_producao integer PRIMARY KEY,
    codigo_empresa    integer NOT NULL,
    id_tabela_pcp     integer NOT NULL,
    data_abate        date,
    sif               varchar(10)
);

CREATE TABLE varko_pcp.item_recepcao_produto (
    id_item_recepcao_produto integer PRIMARY KEY,
    codigo_empresa_origem    integer NOT NULL,
    data_abate               date,
    sif                      varchar(10)
);

CREATE TABLE varko_pcp.pesagem_desossa (
    id_pesagem_desossa       integer PRIMARY KEY,
    id_ordem_producao        integer NOT NULL,
    data_desossa             timestamp NOT NULL,
    id_abate_animal          integer,
    banda                    integer,
    id_registro_abate        integer,
    sif_desossa              varchar(10)
);

CREATE TABLE varko_pcp.lote_entrada (
    id_lote_entrada            integer PRIMARY KEY,
    sequencial_produto         integer NOT NULL,
    numero_caixa               varchar(20) NOT NULL,
    id_tabela_pcp              integer,
    id_ordem_producao          integer,
    id_item_recepcao_produto   integer,
    id_pesagem_desossa         integer,
    data_producao              timestamp,
    data_validade              timestamp,
    data_abate                 date,
    sif                        varchar(10),
    peso_liquido               numeric(12,3),
    tara_total                 numeric(12,3),
    peso_embalagem_individual  numeric(12,3),
    peso_embalagem_coletiva    numeric(12,3),
    palete                     varchar(20)
);

-- Boxes shipped for an order item.
CREATE TABLE varko_ven.item_pedido_lote (
    sequencial_item_pedido integer NOT NULL,
    id_lote_entrada        integer NOT NULL,
    PRIMARY KEY (sequencial_item_pedido, id_lote_entrada)
);

-- Traceability records sent for a manifest; situation 'E' = sent.
CREATE TABLE varko_ven.safetrace (
    id_safetrace        integer PRIMARY KEY,
    codigo_empresa      integer NOT NULL,
    sequencial_romaneio integer NOT NULL,
    data_geracao        timestamp NOT NULL,
    situacao            char(1) NOT NULL
);

-- One slaughtered animal: its lot, sequence, sex, teeth, finish, and the hot
-- weights of side 1 and side 2.
CREATE TABLE varko_pec.abate_animal (
    id_abate_animal          integer PRIMARY KEY,
    id_lote_abate            integer NOT NULL,
    id_item_recebimento_gado integer,
    sequencial_abate_lote    integer NOT NULL,
    sexo                     char(1),
    qtde_dentes              integer,
    acabamento               varchar(10),
    peso_1                   numeric(9,3),
    peso_2                   numeric(9,3)
);

-- A slaughter register: ties a deboning weighing to the received item of
-- another plant whose animals it deboned.
CREATE TABLE varko_pec.registro_abate (
    id_registro_abate        integer PRIMARY KEY,
    id_item_recepcao_produto integer NOT NULL,
    data_registro            timestamp
);

CREATE TABLE varko_pec.propriedade_rural (
    id_propriedade_rural     integer PRIMARY KEY,
    codigo                   varchar(20),
    descricao                varchar(100) NOT NULL,
    cnpj                     varchar(18),
    id_entidade_proprietario integer NOT NULL,
    codigo_cidade            integer,
    nirf                     varchar(20),
    car                      varchar(60)
);

CREATE TABLE varko_pec.nota_produtor (
    id_ordem_compra_gado integer NOT NULL,
    numero_nota          integer NOT NULL,
    PRIMARY KEY (id_ordem_compra_gado, numero_nota)
);

CREATE TABLE varko_pec.gta (
    id_recebimento_gado integer NOT NULL,
    numero_gta          varchar(20) NOT NULL,
    grupo_especie       varchar(20),
    PRIMARY KEY (id_recebimento_gado, numero_gta)
);

-- Bank slips as the PlugBoleto export reads them: one row per slip with the
-- columns that the bank-slip field catalogue names (slip, payer, print option,
-- beneficiary, account and agreement).
CREATE TABLE varko_fin.boleto_plugboleto (
    id_boleto                      integer PRIMARY KEY,
    local_pagamento               varchar(100),
    conta_corrente_default        varchar(100),
    digito_conta_corrente_default varchar(100),
    id_especie_cobranca           varchar(100),
    codigo_banco                  varchar(100),
    cnpj_cliente                  varchar(100),
    email_financeiro              varchar(100),
    endereco_numero_plugboleto    varchar(100),
    bairro                        varchar(100),
    cep                           varchar(100),
    cidade                        varchar(100),
    complemento_cedente           varchar(100),
    endereco                      varchar(100),
    sacadoenderecopais            varchar(100),
    uf                            varchar(100),
    nome_cliente                  varchar(100),
    sacadotelefone                varchar(100),
    sacadocelular                 varchar(100),
    data_emissao                  date,
    data_vencimento               date,
    numero_titulo_banco           varchar(100),
    numero_titulo                 varchar(100),
    valor                         numeric(15,2),
    aceite_cobranca               varchar(100),
    titulodocespecie              varchar(100),
    data_desconto                 date,
    desconto                      varchar(100),
    titulocodigomulta             varchar(100),
    titulodatamulta               varchar(100),
    multa                         varchar(100),
    codigo_protesto               varchar(100),
    dias_protesto                 varchar(100),
    hibrido                       char(1),
    tipo_impressao_plugboleto     integer,
    cedenterazaosocial            varchar(100),
    cedentenomefantasia           varchar(100),
    cedentecpfcnpj                varchar(100),
    cedenteenderecologradouro     varchar(100),
    cedenteendereconumero         varchar(100),
    cedenteenderecocomplemento    varchar(100),
    cedenteenderecobairro         varchar(100),
    cedenteenderecocep            varchar(100),
    cedenteenderecocidadeibge     varchar(100),
    cedentetelefone               varchar(100),
    cedenteemail                  varchar(100),
    contacodigobanco              varchar(100),
    contaagencia                  varchar(100),
    contaagenciadv                varchar(100),
    contanumero                   varchar(100),
    contanumerodv                 varchar(100),
    contatipo                     varchar(100),
    contacodigobeneficiario       varchar(100),
    contacodigoempresa            varchar(100),
    contavalidacaoativa           integer,
    contaimpressaoatualizada      integer,
    convenionumero                varchar(100),
    conveniodescricao             varchar(100),
    conveniocarteira              varchar(100),
    convenioespecie               varchar(100),
    conveniopadraocnab            varchar(100),
    convenioreiniciardiariamente  integer,
    convenionumeroremessa         varchar(100),
    convenioutilizavan            integer,
    conta                         integer,
    conveniodensidaderemessa      integer,
    convenioapiid                 varchar(100),
    convenioapikey                varchar(100),
    convenioapisecret             varchar(100),
    convenioestacao               varchar(100),
    convenionossonumerobanco      integer
);
