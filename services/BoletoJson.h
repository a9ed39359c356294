#pragma once
// One bank-slip record as the JSON documents of the PlugBoleto API, walked through the bank-slip field
// catalogue (TDeDadosParaJSON.h), which must be built.

#include "Error.h"

#include <QJsonObject>
#include <QVariantMap>

#include <stdexcept>

// A row that does not fit the catalogue (Malformed), or the catalogue not built (Engine).
class EBoletoJson : public zcore::Error {
public:
    explicit EBoletoJson(const QString& message, zcore::ErrorKind kind = zcore::ErrorKind::Malformed)
        : zcore::Error(kind, message)
    {}
};

// `row` maps the dataset's column names (matched without regard to letter case) to their values. The answer
// holds the documents "titulo" (list 1, by API field), "impressao" (list 2), "cedente", "conta" and "convenio"
// (lists 3 to 5, whose columns are named after their JSON fields). Values follow the entry's JSON type:
// tpString as text (dates "dd/mm/yyyy", NULL ""), tpInteger and tpBoolean as JSON numbers and booleans,
// tpMoney as text with two decimals and a decimal comma. Entries without a column give "". A missing
// column or a value that does not fit its type throws EBoletoJson naming the column.
QJsonObject boletoJson(const QVariantMap& row);
