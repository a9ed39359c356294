/*
 * Turns one dataset row into the five JSON documents of a bank-slip record. It walks each
 * catalogue list, finds each entry's column regardless of letter case, and converts the value by
 * the entry's JSON type. Missing columns and values that do not fit throw EBoletoJson through
 * fail, marked Malformed. An unbuilt catalogue is marked Engine. Money is rounded on decimal text
 * rather than on doubles.
 */
#include "BoletoJson.h"

#include "TDeDadosParaJSON.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>

namespace {

// Marked noreturn, so callers such as columnValue need no value after calling it.
[[noreturn]] void fail(const QString& text, zcore::ErrorKind kind = zcore::ErrorKind::Malformed)
{
    throw EBoletoJson(text, kind);
}

// A date-time at exactly midnight prints as its date alone. Doubles use the shortest form that
// reads back the same, e.g. 2.5 gives "2.5" and 3.0 gives "3".
QString plainText(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("dd/MM/yyyy"))
                                        : dt.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::Double:
    case QMetaType::Float: return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    default: return v.toString();
    }
}

// Rounds a decimal text half away from zero to two places without going through binary floating point, so
// that a NUMBER column's cents come out exactly.
QString money(const QString& column, const QVariant& v)
{
    // A double is first written with six decimals, e.g. 12.345 becomes "12.345000". The digits
    // "12" and "345" join as "12345". The final 5 rounds up, so "1234" becomes "1235", giving
    // "12,35".
    QString text = (v.metaType().id() == QMetaType::Double || v.metaType().id() == QMetaType::Float)
        ? QString::number(v.toDouble(), 'f', 6)
        : v.toString().trimmed();
    static const QRegularExpression decimal(QStringLiteral("^([+-]?)(\\d*)(?:[.,](\\d*))?$"));
    const QRegularExpressionMatch m = decimal.match(text);
    // An empty text, a lone sign or a lone separator has no digits on either side and is refused.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        fail(QStringLiteral("A coluna \"%1\" do boleto não tem um valor monetário: \"%2\"").arg(column, text.left(40)));
    // Exactly three decimals are kept, padded with zeros. "7" becomes "7000" and "1.2349" becomes
    // "1234"; the third decimal alone decides the rounding.
    QString digits = (m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2)) +
        (m.captured(3) + QStringLiteral("000")).left(3);
    const bool up = digits.back() >= u'5';
    digits.chop(1);
    // The carry runs left through nines. "9.995" gives "999", which becomes "000" and then "1000",
    // that is "10,00".
    if (up) {
        int i = int(digits.size()) - 1;
        while (i >= 0 && digits[i] == u'9')
            digits[i--] = u'0';
        if (i < 0)
            digits.prepend(u'1');
        else
            digits[i] = QChar(digits[i].unicode() + 1);
    }
    // Leading zeros go, but at least three digits stay, so there is always a units digit before
    // the two cents.
    while (digits.size() > 3 && digits.front() == u'0')
        digits.remove(0, 1);
    const bool zero = !digits.contains(QRegularExpression(QStringLiteral("[1-9]")));
    // A value that rounds to zero loses its sign: "-0.004" gives "0,00". "-0.005" rounds away from
    // zero to "-0,01".
    const QString sign = m.captured(1) == u"-" && !zero ? QStringLiteral("-") : QString();
    return sign + digits.left(digits.size() - 2) + u',' + digits.right(2);
}

QJsonValue typed(const QString& column, TJSONTipoCampo type, const QVariant& v)
{
    // An invalid and a null QVariant count alike. tpString turns either into "", and the other
    // types into JSON null.
    const bool null = !v.isValid() || v.isNull();
    switch (type) {
    case tpString: return null ? QString() : plainText(v);
    case tpMoney: return null ? QJsonValue() : QJsonValue(money(column, v));
    case tpInteger: {
        if (null)
            return QJsonValue();
        bool ok = false;
        // A double must be whole: 3.0 gives 3 and 3.5 throws. Any other type is parsed from
        // trimmed text, so "42 " gives 42 and "4.0" throws.
        const qint64 n =
            v.metaType().id() == QMetaType::Double ? qint64(v.toDouble()) : v.toString().trimmed().toLongLong(&ok);
        if (v.metaType().id() == QMetaType::Double)
            ok = double(n) == v.toDouble();
        if (!ok)
            fail(QStringLiteral("A coluna \"%1\" do boleto não tem um número inteiro: \"%2\"")
                     .arg(column, plainText(v).left(40)));
        return QJsonValue(n);
    }
    case tpNumeric: return null ? QJsonValue() : QJsonValue(v.toDouble());
    case tpBoolean: {
        if (null)
            return QJsonValue();
        if (v.metaType().id() == QMetaType::Bool)
            return v.toBool();
        // Upper-casing first lets "true", "s" and "y" match as well.
        const QString s = v.toString().trimmed().toUpper();
        if (s == u"1" || s == u"S" || s == u"T" || s == u"TRUE" || s == u"Y")
            return true;
        if (s == u"0" || s == u"N" || s == u"F" || s == u"FALSE")
            return false;
        fail(QStringLiteral("A coluna \"%1\" do boleto não tem um valor lógico: \"%2\"").arg(column, s.left(40)));
    }
    case tpDate: return null ? QJsonValue() : QJsonValue(v.toDate().toString(Qt::ISODate));
    case tpDateTime: return null ? QJsonValue() : QJsonValue(v.toDateTime().toString(Qt::ISODate));
    }
    // Reached only for a type outside the switch; it gives JSON null.
    return QJsonValue();
}

QVariant columnValue(const QVariantMap& row, const QString& column)
{
    // Linear scan; the first key in map order that matches regardless of case wins.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    fail(QStringLiteral("O conjunto de dados do boleto não tem a coluna \"%1\"").arg(column));
}

// Lists 1 and 2 name their columns and API fields; lists 3 to 5 are keyed by the JSON field, which is also
// the column that supplies it.
QJsonObject document(const QVariantMap& row, const TCamposJSONList& list, bool keyedByField)
{
    QJsonObject out;
    for (int i = 0; i < list.count(); ++i) {
        const TDeDadosParaJSON& entry = list.object(i);
        // Entries whose column is empty emit "" without a lookup, so a column-less entry never
        // throws.
        const QString field = keyedByField ? list.key(i) : entry.NomeColunaAPI();
        const QString column = keyedByField ? list.key(i) : entry.NomeColunaDataSet();
        out.insert(field,
                   column.isEmpty() ? QJsonValue(QString())
                                    : typed(column, entry.TipoDoCampoJSON(), columnValue(row, column)));
    }
    return out;
}

}  // namespace

QJsonObject boletoJson(const QVariantMap& row)
{
    // buildCamposBoleto creates all five lists together, so testing the first one covers the
    // others.
    if (!ListaCamposTitulo)
        fail(QStringLiteral("The bank-slip field catalogue is not built"), zcore::ErrorKind::Engine);
    return QJsonObject{
        {QStringLiteral("titulo"), document(row, *ListaCamposTitulo, false)},
        {QStringLiteral("impressao"), document(row, *ListaCamposImpressao, false)},
        {QStringLiteral("cedente"), document(row, *ListaCamposCedente, true)},
        {QStringLiteral("conta"), document(row, *ListaCamposConta, true)},
        {QStringLiteral("convenio"), document(row, *ListaCamposConvenio, true)},
    };
}
