/*
 * Holds the five global lists of the bank-slip field catalogue and fills them from a static table,
 * where each row gives its list, key, API field and JSON type. buildCamposBoleto allocates all
 * five lists and adds the entries in table order. releaseCamposBoleto clears each list, deletes it
 * and nulls its global. The globals are null before building and after release, and boletoJson
 * checks that.
 */
#include "TDeDadosParaJSON.h"

// Null until buildCamposBoleto runs, and again after releaseCamposBoleto.
TCamposJSONList* ListaCamposTitulo = nullptr;
TCamposJSONList* ListaCamposImpressao = nullptr;
TCamposJSONList* ListaCamposCedente = nullptr;
TCamposJSONList* ListaCamposConta = nullptr;
TCamposJSONList* ListaCamposConvenio = nullptr;

// Linear and case-insensitive; the first match wins. For example, "valor" finds "VALOR". Gives -1
// when no key matches.
int TCamposJSONList::indexOf(const QString& key) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].first.compare(key, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Each entry's held object is reset before the list is emptied.
void TCamposJSONList::clear()
{
    for (auto& item : m_items)
        item.second.reset();
    m_items.clear();
}

namespace {

// One row of the catalogue: its list (1 to 5), the key, the API field and the JSON type. In lists 1 and 2 the
// key is also the dataset column; in lists 3 to 5 the key is the JSON field and the entry names neither.
struct Row {
    // Counts from 1; buildCamposBoleto uses list - 1 as the index into kLists.
    int list;
    // In list 1, an empty key means the field has no column and comes out as "".
    const char* key;
    const char* api;
    TJSONTipoCampo type;
};

// Table order is the order in which entries are added, and so the order document walks them. Many
// list-1 rows share the empty key.
const Row kRows[] = {
    {1, "LOCAL_PAGAMENTO", "TituloLocalPagamento", tpString},
    {1, "CONTA_CORRENTE_DEFAULT", "CedenteContaNumero", tpString},
    {1, "DIGITO_CONTA_CORRENTE_DEFAULT", "CedenteContaNumeroDV", tpString},
    {1, "ID_ESPECIE_COBRANCA", "CedenteConvenioNumero", tpString},
    {1, "CODIGO_BANCO", "CedenteContaCodigoBanco", tpString},
    {1, "CNPJ_CLIENTE", "SacadoCPFCNPJ", tpString},
    {1, "EMAIL_FINANCEIRO", "SacadoEmail", tpString},
    {1, "ENDERECO_NUMERO_PLUGBOLETO", "SacadoEnderecoNumero", tpString},
    {1, "BAIRRO", "SacadoEnderecoBairro", tpString},
    {1, "CEP", "SacadoEnderecoCep", tpString},
    {1, "CIDADE", "SacadoEnderecoCidade", tpString},
    {1, "COMPLEMENTO_CEDENTE", "SacadoEnderecoComplemento", tpString},
    {1, "ENDERECO", "SacadoEnderecoLogradouro", tpString},
    {1, "SacadoEnderecoPais", "SacadoEnderecoPais", tpString},
    {1, "UF", "SacadoEnderecoUf", tpString},
    {1, "NOME_CLIENTE", "SacadoNome", tpString},
    {1, "SacadoTelefone", "SacadoTelefone", tpString},
    {1, "SacadoCelular", "SacadoCelular", tpString},
    {1, "DATA_EMISSAO", "TituloDataEmissao", tpString},
    {1, "DATA_VENCIMENTO", "TituloDataVencimento", tpString},
    {1, "NUMERO_TITULO_BANCO", "TituloNossoNumero", tpString},
    {1, "NUMERO_TITULO", "TituloNumeroDocumento", tpString},
    {1, "VALOR", "TituloValor", tpMoney},
    {1, "ACEITE_COBRANCA", "TituloAceite", tpString},
    {1, "TituloDocEspecie", "TituloDocEspecie", tpString},
    {1, "", "TituloCodDesconto", tpString},
    {1, "DATA_DESCONTO", "TituloDataDesconto", tpString},
    {1, "DESCONTO", "TituloValorDescontoTaxa", tpString},
    {1, "", "TituloCodDesconto2", tpString},
    {1, "", "TituloDataDesconto2", tpString},
    {1, "", "TituloValorDescontoTaxa2", tpString},
    {1, "", "TituloCodigoJuros", tpString},
    {1, "", "TituloDataJuros", tpString},
    {1, "", "TituloValorJuros", tpString},
    {1, "TituloCodigoMulta", "TituloCodigoMulta", tpString},
    {1, "TituloDataMulta", "TituloDataMulta", tpString},
    {1, "MULTA", "TituloValorMultaTaxa", tpString},
    {1, "CODIGO_PROTESTO", "titulocodprotesto", tpString},
    {1, "DIAS_PROTESTO", "TituloPrazoProtesto", tpString},
    {1, "", "TituloCodBaixaDevolucao", tpString},
    {1, "", "TituloPrazoBaixa", tpString},
    {1, "", "TituloSacadorAvalista", tpString},
    {1, "", "TituloSacadorAvalistaEndereco", tpString},
    {1, "", "TituloSacadorAvalistaCidade", tpString},
    {1, "", "TituloSacadorAvalistaCEP", tpString},
    {1, "", "TituloSacadorAvalistaUF", tpString},
    {1, "", "TituloInscricaoSacadorAvalista", tpString},
    {1, "", "TituloEmissaoBoleto", tpString},
    {1, "", "TituloCategoria", tpString},
    {1, "", "TituloPostagemBoleto", tpString},
    {1, "", "TituloCodEmissaoBloqueto", tpString},
    {1, "", "TituloOutrosAcrescimos", tpString},
    {1, "", "TituloInformacoesAdicionais", tpString},
    {1, "", "TituloInstrucoes", tpString},
    {1, "", "TituloParcela", tpString},
    {1, "", "TituloVariacaoCarteira", tpString},
    {1, "", "TituloCodigoReferencia", tpString},
    {1, "", "TituloTipoCobranca", tpString},
    {1, "hibrido", "hibrido", tpBoolean},
    {2, "TIPO_IMPRESSAO_PLUGBOLETO", "TipoImpressao", tpInteger},
    {3, "CedenteRazaoSocial", "", tpString},
    {3, "CedenteNomeFantasia", "", tpString},
    {3, "CedenteCPFCNPJ", "", tpString},
    {3, "CedenteEnderecoLogradouro", "", tpString},
    {3, "CedenteEnderecoNumero", "", tpString},
    {3, "CedenteEnderecoComplemento", "", tpString},
    {3, "CedenteEnderecoBairro", "", tpString},
    {3, "CedenteEnderecoCEP", "", tpString},
    {3, "CedenteEnderecoCidadeIBGE", "", tpString},
    {3, "CedenteTelefone", "", tpString},
    {3, "CedenteEmail", "", tpString},
    {4, "ContaCodigoBanco", "", tpString},
    {4, "ContaAgencia", "", tpString},
    {4, "ContaAgenciaDV", "", tpString},
    {4, "ContaNumero", "", tpString},
    {4, "ContaNumeroDV", "", tpString},
    {4, "ContaTipo", "", tpString},
    {4, "ContaCodigoBeneficiario", "", tpString},
    {4, "ContaCodigoEmpresa", "", tpString},
    {4, "ContaValidacaoAtiva", "", tpBoolean},
    {4, "ContaImpressaoAtualizada", "", tpBoolean},
    {5, "ConvenioNumero", "", tpString},
    {5, "ConvenioDescricao", "", tpString},
    {5, "ConvenioCarteira", "", tpString},
    {5, "ConvenioEspecie", "", tpString},
    {5, "ConvenioPadraoCNAB", "", tpString},
    {5, "ConvenioReiniciarDiariamente", "", tpBoolean},
    {5, "ConvenioNumeroRemessa", "", tpString},
    {5, "ConvenioUtilizaVan", "", tpBoolean},
    {5, "Conta", "", tpInteger},
    {5, "ConvenioDensidaDeRemessa", "", tpInteger},
    {5, "ConvenioApiId", "", tpString},
    {5, "ConvenioApiKey", "", tpString},
    {5, "ConvenioApiSecret", "", tpString},
    {5, "ConvenioEstacao", "", tpString},
    {5, "ConvenioNossoNumeroBanco", "", tpBoolean},
};

// The position must match the row's list number: Titulo is 1, Impressao 2, Cedente 3, Conta 4 and
// Convenio 5.
TCamposJSONList** const kLists[] = {&ListaCamposTitulo, &ListaCamposImpressao, &ListaCamposCedente, &ListaCamposConta,
                                    &ListaCamposConvenio};

}  // namespace

void buildCamposBoleto()
{
    // A second call returns at once. After a release the pointer is null again, so building can
    // run anew.
    if (ListaCamposTitulo)
        return;
    for (TCamposJSONList** list : kLists)
        *list = new TCamposJSONList;
    for (const Row& r : kRows) {
        const QString key = QString::fromUtf8(r.key);
        // Rows of lists 1 and 2 keep the key as their column and the table's API field. Entries of
        // lists 3 to 5 get neither, so a row such as {3, "CedenteEmail"} is served by its key
        // alone, both as the JSON field and as the column.
        const bool byColumn = r.list <= 2;
        (*kLists[r.list - 1])
            ->add(key,
                  new TDeDadosParaJSON(byColumn ? key : QString(), byColumn ? QString::fromUtf8(r.api) : QString(),
                                       r.type));
    }
}

// Each list is cleared before it is deleted, and its global is nulled. Lists that were never built
// are skipped, and their pointers stay null.
void releaseCamposBoleto()
{
    for (TCamposJSONList** list : kLists) {
        TCamposJSONList* held = *list;
        if (held)
            held->clear();
        *list = nullptr;
        delete held;
    }
}
