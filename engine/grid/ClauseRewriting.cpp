#include "ClauseRewriting.h"

#include <QDateTime>

#include <algorithm>

namespace clauses {

int findMarker(const QStringList& lines, const QString& marker)
{
    int found = 0;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].contains(marker))
            found = i;
    return found;
}

QString quoteName(const QString& name)
{
    QString inner = name;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

void placeFilter(QStringList& lines, const QString& filterLine)
{
    const int w = findMarker(lines, kWhereMarker);
    const int o = findMarker(lines, kOrderByMarker);
    if (o - w > 0)
        lines.remove(w, o - w);
    lines.insert(w, kWhereMarker);
    lines.insert(w + 1, filterLine);
}

void placeSort(QStringList& lines, const QString& fieldName)
{
    const int o = findMarker(lines, kOrderByMarker);
    if (o == 0)
        lines.append(kWhereMarker);
    else
        lines.resize(o);
    lines.append(kOrderByMarker);
    lines.append(QLatin1String("ORDER BY ") + quoteName(fieldName));
}

QStringList wrapQuery(const QString& sql, const QString& orderField, const QString& subqueryAlias)
{
    QStringList lines{QStringLiteral("SELECT * FROM ("), sql,
                      subqueryAlias.isEmpty() ? QStringLiteral(")") : QLatin1String(") ") + subqueryAlias, kWhereMarker,
                      kOrderByMarker};
    if (!orderField.isEmpty())
        lines.append(QLatin1String("ORDER BY ") + quoteName(orderField.trimmed()));
    return lines;
}

namespace {

QString mapAscii(const QString& text, char16_t from, char16_t to, int shift)
{
    QString out = text;
    for (QChar& c : out)
        if (c.unicode() >= from && c.unicode() <= to)
            c = QChar(char16_t(c.unicode() + shift));
    return out;
}

// The text from `from` up to `to`, empty where the range is empty or reversed.
QString cut(const QString& text, qsizetype from, qsizetype to)
{
    from = std::clamp<qsizetype>(from, 0, text.size());
    to = std::clamp<qsizetype>(to, 0, text.size());
    return to > from ? text.mid(from, to - from) : QString();
}

}  // namespace

QString upperAscii(const QString& text)
{
    return mapAscii(text, u'a', u'z', -32);
}
QString lowerAscii(const QString& text)
{
    return mapAscii(text, u'A', u'Z', 32);
}

QString ordenaPorTitulo(const QString& text, const QString& fieldName)
{
    static const QString kWhere = QStringLiteral("where");
    static const QString kOrderBy = QStringLiteral("order by");
    const QString lowered = lowerAscii(text);
    const qsizetype iw = lowered.indexOf(kWhere);
    const qsizetype io = lowered.indexOf(kOrderBy);
    // The text ends with a line break, which neither part keeps.
    const qsizetype end = text.endsWith(QLatin1Char('\n')) ? text.size() - 1 : text.size();

    QString head = text;
    QString filter;
    QString order;
    if (io >= 0)
        order = cut(text, io + kOrderBy.size() + 1, end);
    if (iw >= 0) {
        filter = cut(text, iw + kWhere.size() + 1, io >= 0 ? io : end);
        head = text.left(iw);
    } else if (io >= 0) {
        head = text.left(io);
    }

    QString rebuilt = head;
    const QString trimmed = filter.trimmed();
    if (!trimmed.isEmpty())
        rebuilt += QLatin1String(" where ") + trimmed;
    const QString quoted = quoteName(fieldName);
    const QString direction =
        text.contains(QLatin1String(" order by ") + quoted + kAscending) ? kDescending : kAscending;
    if (order != quoted)
        rebuilt += QLatin1String(" order by ") + quoted + direction;
    return rebuilt;
}

QString escapeLike(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == kLikeEscape || c == u'%' || c == u'_')
            out += kLikeEscape;
        out += c;
    }
    return out;
}

namespace {

bool isLike(const QString& operador)
{
    return operador == QLatin1String("Contendo") || operador == QLatin1String("Iniciado") ||
        operador == QLatin1String("Finalizado");
}

bool isDateType(zdb::FieldType type)
{
    return type == zdb::FieldType::Date || type == zdb::FieldType::DateTime;
}

bool isNumberType(zdb::FieldType type)
{
    return type == zdb::FieldType::Integer || type == zdb::FieldType::Float;
}

// A date as the grid shows it (the session's format) or in ISO form; a
// date-time column also takes the time the grid adds.
QDateTime typedDate(const QString& v, zdb::FieldType type)
{
    QStringList formats{QStringLiteral("dd/MM/yyyy"), QStringLiteral("yyyy-MM-dd")};
    if (type == zdb::FieldType::DateTime)
        formats << QStringLiteral("dd/MM/yyyy HH:mm:ss") << QStringLiteral("yyyy-MM-dd HH:mm:ss");
    for (const QString& f : formats) {
        QDateTime dt = QDateTime::fromString(v, f);
        if (dt.isValid())
            return dt;
    }
    return {};
}

// A number as the grid shows it (the locale's separators), else in the
// database's own form; written back in the database's form, digits kept.
QString typedNumber(const QString& v, const QLocale& locale)
{
    bool ok = false;
    locale.toDouble(v, &ok);
    if (ok) {
        QString plain = v;
        plain.remove(locale.groupSeparator());
        plain.replace(locale.decimalPoint(), QStringLiteral("."));
        return plain;
    }
    QLocale::c().toDouble(v, &ok);
    return ok ? v : QString();
}

// The date column as text the way the grid writes it.
QString shownDate(const QString& column, zdb::FieldType type, zdb::Dialect dialect)
{
    const bool sqlite = dialect == zdb::Dialect::SQLite;
    auto format = [&](bool withTime) {
        return sqlite
            ? QStringLiteral("strftime('%1', %2)")
                  .arg(withTime ? QStringLiteral("%d/%m/%Y %H:%M:%S") : QStringLiteral("%d/%m/%Y"), column)
            : QStringLiteral("to_char(%1, '%2')")
                  .arg(column, withTime ? QStringLiteral("DD/MM/YYYY HH24:MI:SS") : QStringLiteral("DD/MM/YYYY"));
    };
    if (type == zdb::FieldType::Date)
        return format(false);
    // The grid leaves out a time of midnight.
    const QString midnight = sqlite           ? QStringLiteral("time(%1) = '00:00:00'").arg(column)
        : dialect == zdb::Dialect::PostgreSQL ? QStringLiteral("CAST(%1 AS time) = '00:00:00'").arg(column)
                                              : QStringLiteral("%1 = TRUNC(%1)").arg(column);
    return QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(midnight, format(false), format(true));
}

Predicate comparison(const QString& expression, const QString& operador, const QVariant& value, zdb::FieldType type)
{
    return {QLatin1String("WHERE ") + expression + QLatin1Char(' ') + operador + QStringLiteral(" :") + kValueParam +
                QLatin1Char(' '),
            value, type};
}

}  // namespace

Predicate Predicado(const QString& operador, const QString& valor)
{
    const QString v = valor.trimmed();
    if (!isLike(operador))
        return {operador + QStringLiteral(" :") + kValueParam + QLatin1Char(' '), v};
    const QString like = QStringLiteral("LIKE :") + kValueParam + QStringLiteral(" ESCAPE '") + QChar(kLikeEscape) +
        QStringLiteral("' ");
    const QString e = escapeLike(v);
    if (operador == QLatin1String("Contendo"))
        return {like, QString(QLatin1Char('%') + e + QLatin1Char('%'))};
    if (operador == QLatin1String("Iniciado"))
        return {like, QString(e + QLatin1Char('%'))};
    return {like, QString(QLatin1Char('%') + e)};
}

Predicate filterLine(CaseChoice choice, const SearchColumn& column, const QString& operador, const QString& typed)
{
    const QString quoted = quoteName(column.name);
    const QString v = typed.trimmed();
    const bool like = isLike(operador);
    const bool server = column.dialect != zdb::Dialect::SQLite;
    if (isDateType(column.type)) {
        if (like)
            return {QLatin1String("WHERE ") + shownDate(quoted, column.type, column.dialect) + QLatin1Char(' ') +
                        Predicado(operador, v).text,
                    Predicado(operador, v).value};
        if (const QDateTime dt = typedDate(v, column.type); dt.isValid()) {
            // PostgreSQL and SQLite take the ISO text for the column's type;
            // through ODBC the value goes typed.
            if (column.dialect == zdb::Dialect::Oracle)
                return column.type == zdb::FieldType::Date
                    ? comparison(quoted, operador, dt.date(), zdb::FieldType::Date)
                    : comparison(quoted, operador, dt, zdb::FieldType::DateTime);
            const QString iso = column.type == zdb::FieldType::Date
                ? dt.toString(QStringLiteral("yyyy-MM-dd"))
                : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            return comparison(quoted, operador, iso, zdb::FieldType::String);
        }
    }
    QString value = v;
    if (isNumberType(column.type)) {
        const QString number = typedNumber(v, column.locale);
        if (!like && !number.isEmpty()) {
            // SQLite compares a number with text as unequal: it gets a number.
            if (server)
                return comparison(quoted, operador, number, zdb::FieldType::String);
            bool whole = false;
            const qint64 n = number.toLongLong(&whole);
            return whole ? comparison(quoted, operador, n, zdb::FieldType::Integer)
                         : comparison(quoted, operador, number.toDouble(), zdb::FieldType::Float);
        }
        // LIKE reads the number as the database writes it.
        value.replace(column.locale.decimalPoint(), QStringLiteral("."));
    }

    QString expression = quoted;
    const bool castToText = column.dialect == zdb::Dialect::PostgreSQL;
    if (castToText && (choice != CaseChoice::Exact || like))
        expression = QLatin1String("CAST(") + expression + QLatin1String(" AS text)");
    switch (choice) {
    case CaseChoice::Upper:
        expression = QLatin1String("Upper(") + expression + QLatin1Char(')');
        value = upperAscii(value);
        break;
    case CaseChoice::Lower:
        expression = QLatin1String("Lower(") + expression + QLatin1Char(')');
        value = lowerAscii(value);
        break;
    case CaseChoice::Exact: break;
    }
    const Predicate predicate = Predicado(operador, value);
    return {QLatin1String("WHERE ") + expression + QLatin1Char(' ') + predicate.text, predicate.value};
}

QString wordSearchPattern(SearchMode mode, const QString& typed, zdb::Dialect dialect)
{
    QString v = upperAscii(typed).trimmed();
    if (dialect == zdb::Dialect::PostgreSQL)
        v.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    switch (mode) {
    case SearchMode::StartsWith: return v + QLatin1Char('%');
    case SearchMode::EndsWith: return QLatin1Char('%') + v;
    case SearchMode::Content: break;
    }
    return QLatin1Char('%') + v + QLatin1Char('%');
}

}  // namespace clauses
