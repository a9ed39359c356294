#pragma once
// The bank-slip field catalogue: for every field of the PlugBoleto bank-slip API, which column of a bank-slip
// dataset supplies it and which JSON value type it takes. Built once when the module loads
// (buildCamposBoleto) and released at unload (releaseCamposBoleto); entries never change in between.

#include <QString>

#include <memory>
#include <utility>
#include <vector>

enum TJSONTipoCampo { tpString, tpNumeric, tpInteger, tpBoolean, tpDate, tpDateTime, tpMoney };

class TDeDadosParaJSON {
public:
    TDeDadosParaJSON(const QString& ANomeColunaDataSet, const QString& ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon)
        : FNomeColunaDataSet(ANomeColunaDataSet)
        , FNomeColunaAPI(ANomeColunaAPI)
        , FTipoDoCampoJSON(ATipoDoCampoJSon)
    {}

    QString NomeColunaDataSet() const { return FNomeColunaDataSet; }
    void setNomeColunaDataSet(const QString& v) { FNomeColunaDataSet = v; }
    QString NomeColunaAPI() const { return FNomeColunaAPI; }
    void setNomeColunaAPI(const QString& v) { FNomeColunaAPI = v; }
    TJSONTipoCampo TipoDoCampoJSON() const { return FTipoDoCampoJSON; }
    void setTipoDoCampoJSON(TJSONTipoCampo v) { FTipoDoCampoJSON = v; }

private:
    QString FNomeColunaDataSet;
    QString FNomeColunaAPI;
    TJSONTipoCampo FTipoDoCampoJSON;
};

// A string list that owns its objects: entries keep their insertion order; keys may repeat or be empty.
// Lookups ignore letter case, as the suite's string lists do.
class TCamposJSONList {
public:
    void add(const QString& key, TDeDadosParaJSON* object) { m_items.emplace_back(key, object); }
    int count() const { return int(m_items.size()); }
    const QString& key(int index) const { return m_items.at(size_t(index)).first; }
    const TDeDadosParaJSON& object(int index) const { return *m_items.at(size_t(index)).second; }
    // First entry with that key, -1 when none.
    int indexOf(const QString& key) const;
    // Frees the objects in index order, then empties the list.
    void clear();

private:
    std::vector<std::pair<QString, std::unique_ptr<TDeDadosParaJSON>>> m_items;
};

// The five lists; null before the catalogue is built and after it is released.
extern TCamposJSONList* ListaCamposTitulo;  // slip and payer fields, key = dataset column
extern TCamposJSONList* ListaCamposImpressao;  // print option, key = dataset column
extern TCamposJSONList* ListaCamposCedente;  // beneficiary fields, key = JSON field
extern TCamposJSONList* ListaCamposConta;  // bank-account fields, key = JSON field
extern TCamposJSONList* ListaCamposConvenio;  // agreement fields, key = JSON field

// Builds the five lists (once; later calls do nothing until a release).
void buildCamposBoleto();
// Frees lists 1 to 5 in order, each entry in index order.
void releaseCamposBoleto();
