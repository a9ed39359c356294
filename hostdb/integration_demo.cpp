/*
 * Fills the integration tables with one fixed, hand-written data set so that query results can be
 * stated exactly. generateIntegrationDemo runs the statements of kRows top to bottom, each as
 * literal SQL with no bound values. The statements are ordered so that an id appears before the
 * rows that point at it: customer 501 comes before order 7001, and order 7001 before invoice 8001.
 * Several rows exist only to reach one case, such as cancelled invoice 8006, order 7002 with no
 * delivery date and the traceability rows with status 'P'. The first two statements update
 * companies 1 and 2 instead of inserting them.
 */
#include "integration_demo.h"

#include "hostsupport.h"

namespace hostdb {

namespace {

// Fixed rows, so that the integration queries' answers can be stated in tests. Ids of tables that the
// report demo also fills start at 900000.
const char* const kRows[] = {
    "UPDATE varko_fis.empresa SET codigo_cidade = 1, sif = '1234' WHERE codigo_empresa = 1",
    "UPDATE varko_fis.empresa SET codigo_cidade = 3, sif = '4321' WHERE codigo_empresa = 2",

    "INSERT INTO varko.cidade VALUES (1, 'Araçatuba', 'SP', 3502804, -21.208900, -50.432800)",
    "INSERT INTO varko.cidade VALUES (2, 'Birigui', 'SP', 3506508, -21.288600, -50.340000)",
    "INSERT INTO varko.cidade VALUES (3, 'Maringá', 'PR', 4115200, -23.420500, -51.933300)",
    "INSERT INTO varko.cidade VALUES (4, 'Campo Grande', 'MS', 5002704, -20.469700, -54.620100)",

    "INSERT INTO varko.unidade VALUES (1, 1, 'Araçatuba', NULL)",
    "INSERT INTO varko.unidade VALUES (2, 2, 'Maringá', 'MARINGA_LINK')",
    "INSERT INTO varko.unidade VALUES (3, 3, 'Cuiabá', 'CUIABA_LINK')",
    "INSERT INTO varko.unidade VALUES (4, 3, 'Cuiabá - Desossa', 'CUIABA_LINK')",

    "INSERT INTO varko_ven.parametros VALUES (1, 1, 'ravex.example.test', '/sivirafull/Service.asmx', 'saojorge',"
    " 'senha-de-demonstracao', '/var/export/ravex', '99', 'FRIO', 'V2', -18, -12,"
    " 1, 'safetrace.example.test', '/LeitorCarnesWS', 'sjorge', 'senha-de-demonstracao', 'SAFETRACE', 7)",
    "INSERT INTO varko_ven.parametros VALUES (2, 0, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,"
    " 0, NULL, NULL, NULL, NULL, NULL, NULL)",

    "INSERT INTO varko_ven.regiao_venda VALUES (10, '010', 'Grande São Paulo')",
    "INSERT INTO varko_ven.entidade (id_entidade, nome, cpf_cnpj) VALUES (900001, 'João da Silva', '123.456.789-09')",
    "INSERT INTO varko_ven.entidade (id_entidade, nome, cpf_cnpj) VALUES (900002, 'Antônio Pereira', '987.654.321-00')",
    "INSERT INTO varko_ven.motorista VALUES (1, 900001, '(18) 99999-0001')",
    "INSERT INTO varko_ven.pesagem VALUES (1, 18250.500)",
    "INSERT INTO varko_ven.representante VALUES (31, 'Carlos Vendas', '(18) 3333-1000', 'carlos@saojorge.test')",

    // Customers: 501 takes part in traceability itself, 502 through its head office 503, 504 not at all.
    "INSERT INTO varko_ven.cliente VALUES (501, 'Açougue Boi Gordo Ltda', '12.345.678/0001-90', NULL,"
    " 'Rua das Flores', '100', 'Centro', 1, -21.201000, -50.440000, 1)",
    "INSERT INTO varko_ven.cliente VALUES (502, 'Supermercado Bom Preço - Filial Birigui', '98.765.432/0002-10',"
    " '98.765.432/0001-39', 'Av. Nove de Julho', '455', 'Centro', 2, NULL, NULL, 0)",
    "INSERT INTO varko_ven.cliente VALUES (503, 'Supermercado Bom Preço Ltda', '98.765.432/0001-39', NULL,"
    " 'Rua Marechal Deodoro', '12', 'Centro', 1, -21.205000, -50.430000, 1)",
    "INSERT INTO varko_ven.cliente VALUES (504, 'Churrascaria Fogo Alto', '11.222.333/0001-81', NULL,"
    " 'Rodovia Marechal Rondon', 'km 525', 'Rural', 1, NULL, NULL, 0)",
    "INSERT INTO varko_ven.local_entrega VALUES (601, 501, 'LE-601', 'Av. Brasil', '2000', 'Jardim', 2,"
    " -21.290000, -50.345000)",
    "INSERT INTO varko_ven.local_entrega VALUES (602, 501, 'LE-602', 'Rua Sete', '77', 'Vila Nova', 1, NULL, NULL)",

    // Manifest 1001 is carried as it is; 1002 by its transshipment loads 1003 and 1004 (1005 is not one).
    "INSERT INTO varko_ven.romaneio VALUES (1001, 1, 5501, 10, 'ABC1D23', 77, 1, 1, '2026-12-09', 0, NULL, 0)",
    "INSERT INTO varko_ven.romaneio VALUES (1002, 1, 5502, 10, 'DEF4G56', 78, NULL, NULL, '2026-12-10', 1, NULL, 0)",
    "INSERT INTO varko_ven.romaneio VALUES (1003, 1, 5503, 10, 'HIJ7K89', 78, NULL, NULL, '2026-12-10', 0, 1002, 1)",
    "INSERT INTO varko_ven.romaneio VALUES (1004, 1, 5504, 10, 'LMN0P12', 78, NULL, NULL, '2026-12-10', 0, 1002, 1)",
    "INSERT INTO varko_ven.romaneio VALUES (1005, 1, 5505, 10, 'QRS3T45', 78, NULL, NULL, '2026-12-10', 0, 1002, 0)",
    "INSERT INTO varko_ven.romaneio VALUES (2001, 2, 7701, 10, 'UVW6X78', 79, NULL, NULL, '2026-12-03', 0, NULL, 0)",

    "INSERT INTO varko_ven.pedido VALUES (7001, 1, 'PV-2026-007001', 501, 1001, NULL, 1, '2026-12-11 08:00:00', 31)",
    "INSERT INTO varko_ven.pedido VALUES (7002, 1, 'PV-2026-007002', 501, 1001, NULL, 2, NULL, 31)",
    "INSERT INTO varko_ven.pedido VALUES (7003, 1, 'PV-2026-007003', 501, 1001, 601, 3, '2026-12-11 09:00:00', 31)",
    "INSERT INTO varko_ven.pedido VALUES (7004, 1, 'PV-2026-007004', 501, 1001, 602, 4, '2026-12-11 10:00:00', NULL)",
    "INSERT INTO varko_ven.pedido VALUES (7005, 1, 'PV-2026-007005', 502, 1001, NULL, 5, '2026-12-11 11:00:00', 31)",
    "INSERT INTO varko_ven.pedido VALUES (7006, 1, 'PV-2026-007006', 504, 1001, NULL, 6, '2026-12-11 12:00:00', 31)",
    "INSERT INTO varko_ven.pedido VALUES (7101, 1, 'PV-2026-007101', 503, 1003, NULL, 1, '2026-12-12 08:00:00', 31)",
    "INSERT INTO varko_ven.pedido VALUES (7102, 1, 'PV-2026-007102', 501, 1004, NULL, 2, '2026-12-12 09:00:00', 31)",
    "INSERT INTO varko_ven.pedido VALUES (7103, 1, 'PV-2026-007103', 504, 1005, NULL, 3, '2026-12-13 09:00:00', 31)",
    "INSERT INTO varko_ven.pedido VALUES (7201, 2, 'PV-2026-007201', 501, 2001, NULL, 1, '2026-12-04 08:00:00', NULL)",

    // Invoices; 1006 is cancelled, and order 7002 has no delivery date: its invoice's exit date counts.
    "INSERT INTO varko_mat.nota_saida VALUES (8001, 7001, 1001, 1, 'I', '2026-12-10 07:00:00', 1250.500, 1200.000,"
    " 25400.00, 'Entrega pela manhã', 'Frágil')",
    "INSERT INTO varko_mat.nota_saida VALUES (8002, 7002, 1002, 1, 'I', '2026-12-12 10:00:00', 800.250, 780.000,"
    " 15000.50, 'Pagamento à vista', NULL)",
    "INSERT INTO varko_mat.nota_saida VALUES (8003, 7003, 1003, 1, 'I', '2026-12-10 07:10:00', 300.000, 290.000,"
    " 6000.00, NULL, NULL)",
    "INSERT INTO varko_mat.nota_saida VALUES (8004, 7004, 1004, 1, 'I', '2026-12-10 07:20:00', 410.000, 400.000,"
    " 8200.00, NULL, NULL)",
    "INSERT INTO varko_mat.nota_saida VALUES (8005, 7005, 1005, 1, 'I', '2026-12-10 07:30:00', 520.000, 500.000,"
    " 9900.00, NULL, NULL)",
    "INSERT INTO varko_mat.nota_saida VALUES (8006, 7006, 1006, 1, 'C', '2026-12-10 07:40:00', 100.000, 95.000,"
    " 1900.00, NULL, NULL)",
    "INSERT INTO varko_mat.nota_saida VALUES (8101, 7101, 1101, 1, 'I', '2026-12-11 07:00:00', 700.000, 690.000,"
    " 13000.00, NULL, NULL)",
    "INSERT INTO varko_mat.nota_saida VALUES (8102, 7102, 1102, 1, 'I', '2026-12-11 07:10:00', 650.000, 640.000,"
    " 12500.00, NULL, NULL)",
    "INSERT INTO varko_mat.nota_saida VALUES (8103, 7103, 1103, 1, 'I', '2026-12-11 07:20:00', 50.000, 49.000,"
    " 950.00, NULL, NULL)",

    "INSERT INTO varko_mat.familia_produto VALUES (1, 'Traseiro bovino', 'TRASEIRO')",
    "INSERT INTO varko_mat.familia_produto VALUES (2, 'Dianteiro bovino', 'DIANTEIRO')",
    "INSERT INTO varko_mat.produto VALUES (1, 'PROD-0001', 'Picanha bovina resfriada embalada a vácuo', 'KG',"
    " '7891234000019', 'RES', 1, 0.020, 10, 0.500, 0.100)",
    "INSERT INTO varko_mat.produto VALUES (2, 'PROD-0002', 'Contrafilé bovino congelado', 'CX', '7891234000026',"
    " 'CCO', 2, 0.050, 4, 1.000, 0.200)",
    "INSERT INTO varko_mat.produto_ean VALUES (1, 1, '13', '7890000000017')",
    "INSERT INTO varko_mat.produto_ean VALUES (2, 1, '14', '17890000000024')",

    // Order 7001: product 1 by net weight, product 2 once by gross weight and once (cancelled) by net weight.
    "INSERT INTO varko_ven.item_pedido VALUES (9001, 7001, 1, 'L', 0, 100.000, 10)",
    "INSERT INTO varko_ven.item_pedido VALUES (9002, 7001, 2, 'B', 52.300, 50.000, 2)",
    "INSERT INTO varko_ven.item_pedido VALUES (9003, 7001, 2, 'L', 0, 25.000, 1)",
    "INSERT INTO varko_ven.item_pedido VALUES (9004, 7005, 1, 'L', 0, 20.000, 2)",
    "INSERT INTO varko_mat.item_nota_saida VALUES (9501, 8001, 9001, 1, 'I', 10, 45.9000, 100.000)",
    "INSERT INTO varko_mat.item_nota_saida VALUES (9502, 8001, 9002, 2, 'I', 2, 30.0000, 50.000)",
    "INSERT INTO varko_mat.item_nota_saida VALUES (9503, 8001, 9003, 2, 'C', 1, 30.0000, 25.000)",
    "INSERT INTO varko_mat.item_nota_saida VALUES (9504, 8005, 9004, 1, 'I', 2, 45.9000, 20.000)",

    // Deboning: an in-house production order; received items of plants 2 and 3.
    "INSERT INTO varko_pcp.ordem_producao VALUES (4001, 1, 3001, '2026-11-29', '1234')",
    "INSERT INTO varko_pcp.item_recepcao_produto VALUES (6001, 2, '2026-11-25', '4321')",
    "INSERT INTO varko_pcp.item_recepcao_produto VALUES (6002, 3, '2026-11-20', '5555')",
    "INSERT INTO varko_pcp.item_recepcao_produto VALUES (6003, 2, NULL, '4321')",
    "INSERT INTO varko_pec.registro_abate VALUES (1, 6002, '2026-11-21 10:00:00')",
    "INSERT INTO varko_pcp.pesagem_desossa VALUES (5001, 4001, '2026-12-01 05:00:00', 1, 1, NULL, '1234')",
    "INSERT INTO varko_pcp.pesagem_desossa VALUES (5002, 4001, '2026-12-02 06:00:00', 1, 2, 1, '1234')",
    "INSERT INTO varko_pcp.pesagem_desossa VALUES (5003, 4001, '2026-12-02 06:30:00', 1, 2, NULL, '1234')",
    "INSERT INTO varko_pcp.lote_entrada VALUES (1, 1, 'CX000000000000000001', 3001, 4001, NULL, 5001,"
    " '2026-12-01 06:30:00', '2027-01-15 00:00:00', '2026-11-30', '1234', 1234.500, 0.800, NULL, NULL, 'PL-01')",
    "INSERT INTO varko_pcp.lote_entrada VALUES (2, 1, 'CX000000000000000002', 3001, 4001, 6001, 5002,"
    " '2026-12-02 07:00:00', '2027-01-10 00:00:00', NULL, '4321', 48.250, NULL, 0.200, 0.300, 'PL-01')",
    "INSERT INTO varko_pcp.lote_entrada VALUES (3, 1, 'CX000000000000000003', 3001, NULL, 6003, 5003,"
    " '2026-12-02 08:00:00', '2027-01-20 00:00:00', NULL, '4321', 20.000, 0.500, NULL, NULL, 'PL-02')",
    "INSERT INTO varko_ven.item_pedido_lote VALUES (9001, 1)",
    "INSERT INTO varko_ven.item_pedido_lote VALUES (9001, 2)",
    "INSERT INTO varko_ven.item_pedido_lote VALUES (9004, 3)",

    // The animal behind the boxes, its purchase, receipt and rural property.
    "INSERT INTO varko_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, data_compra, situacao,"
    " id_entidade_proprietario, valor_total, data_abate) VALUES (99000001, 1, '2026-11-20', 'F', 900002, 98000.00,"
    " '2026-11-29')",
    "INSERT INTO varko_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, numero_lote, integral, data)"
    " VALUES (99000001, 99000001, 17, 'S', '2026-11-29')",
    "INSERT INTO varko_pec.recebimento_gado (id_recebimento_gado, id_ordem_compra_gado, id_propriedade_rural, data)"
    " VALUES (99000001, 99000001, 1, '2026-11-28')",
    "INSERT INTO varko_pec.item_recebimento_gado (id_item_recebimento_gado, id_recebimento_gado, quantidade)"
    " VALUES (99000001, 99000001, 20)",
    "INSERT INTO varko_pec.abate_animal VALUES (1, 99000001, 99000001, 5, 'M', 4, '3', 145.300, 143.850)",
    "INSERT INTO varko_pec.propriedade_rural VALUES (1, 'PR-01', 'Fazenda Santa Rita', NULL, 900002, 4,"
    " '1234567-8', 'MS-5002704-0A1B2C3D')",
    "INSERT INTO varko_pec.nota_produtor VALUES (99000001, 321)",
    "INSERT INTO varko_pec.nota_produtor VALUES (99000001, 355)",
    "INSERT INTO varko_pec.gta VALUES (99000001, '000123', 'BOVINO')",
    "INSERT INTO varko_pec.gta VALUES (99000001, '000150', 'BOVINO')",

    // One bank slip of customer 501, for the PlugBoleto export.
    "INSERT INTO varko_fin.boleto_plugboleto (id_boleto, local_pagamento, conta_corrente_default,"
    " digito_conta_corrente_default, id_especie_cobranca, codigo_banco, cnpj_cliente,"
    " email_financeiro, endereco_numero_plugboleto, bairro, cep, cidade, complemento_cedente,"
    " endereco, sacadoenderecopais, uf, nome_cliente, sacadotelefone, sacadocelular, data_emissao,"
    " data_vencimento, numero_titulo_banco, numero_titulo, valor, aceite_cobranca, titulodocespecie,"
    " data_desconto, desconto, titulocodigomulta, titulodatamulta, multa, codigo_protesto,"
    " dias_protesto, hibrido, tipo_impressao_plugboleto, cedenterazaosocial, cedentenomefantasia,"
    " cedentecpfcnpj, cedenteenderecologradouro, cedenteendereconumero, cedenteenderecocomplemento,"
    " cedenteenderecobairro, cedenteenderecocep, cedenteenderecocidadeibge, cedentetelefone,"
    " cedenteemail, contacodigobanco, contaagencia, contaagenciadv, contanumero, contanumerodv,"
    " contatipo, contacodigobeneficiario, contacodigoempresa, contavalidacaoativa,"
    " contaimpressaoatualizada, convenionumero, conveniodescricao, conveniocarteira, convenioespecie,"
    " conveniopadraocnab, convenioreiniciardiariamente, convenionumeroremessa, convenioutilizavan,"
    " conta, conveniodensidaderemessa, convenioapiid, convenioapikey, convenioapisecret,"
    " convenioestacao, convenionossonumerobanco) VALUES (1,"
    " 'Pagável em qualquer banco até o vencimento', '12345', '6', '17', '001', '12345678000190',"
    " 'financeiro@boigordo.test', '100', 'Centro', '16010000', 'Araçatuba', NULL, 'Rua das Flores',"
    " 'Brasil', 'SP', 'Açougue Boi Gordo Ltda', '1833334444', '18999990000', '2026-12-01',"
    " '2026-12-31', '0000000042', '1001/1', 25400.00, 'N', '02', NULL, '0', '2', '01/01/2027',"
    " '2.00', '1', '30', 'S', 1, 'Frigorífico São Jorge Ltda', 'São Jorge', '01234567000199',"
    " 'Rodovia SP-300', 'km 520', '', 'Distrito Industrial', '16075000', '3502804', '1836360000',"
    " 'cobranca@saojorge.test', '001', '0123', '4', '12345', '6', 'CORRENTE', '998877', '', 1, 0,"
    " '3128557', 'Cobrança simples', '17', 'R$', '240', 0, '15', 0, 7, 1600, 'api-id-demo',"
    " 'api-key-demo', 'api-secret-demo', '', 1)",

    // Traceability records already sent by company 1 (only 'E' of another manifest counts).
    "INSERT INTO varko_ven.safetrace VALUES (1, 1, 999, '2026-12-05 14:30:00', 'E')",
    "INSERT INTO varko_ven.safetrace VALUES (2, 1, 998, '2026-12-07 09:00:00', 'P')",
    "INSERT INTO varko_ven.safetrace VALUES (3, 1, 1001, '2026-12-08 10:00:00', 'E')",
    "INSERT INTO varko_ven.safetrace VALUES (4, 1, 997, '2026-12-01 08:00:00', 'E')",
};

}  // namespace

// Executes every statement of kRows against db in array order and adds no checks of its own. An
// UPDATE that matches no company changes no row, so without companies 1 and 2 the values those
// statements set are simply absent. Running it twice repeats every INSERT with the same key
// values.
void generateIntegrationDemo(QSqlDatabase& db)
{
    // The loop is handed to inTransaction as a callback that captures db by reference, so every
    // statement goes through the same connection.
    inTransaction(db, [&] {
        // fromUtf8 decodes the narrow literals, which hold accented names of cities, customers and
        // people, as UTF-8. The empty brace list binds nothing because every value is written into
        // the SQL text.
        for (const char* row : kRows)
            execWith(db, QString::fromUtf8(row), {});
    });
}

}  // namespace hostdb
