#include "ClauseRewriting.h"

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
                      subqueryAlias.isEmpty() ? QStringLiteral(")") : QLatin1String(") ") + subqueryAlias,
                      kWhereMarker, kOrderByMarker};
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

} // namespace

QString upperAscii(const QString& text) { return mapAscii(text, u'a', u'z', -32); }
QString lowerAscii(const QString& text) { return mapAscii(text, u'A', u'Z', 32); }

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

Predicate Predicado(const QString& operador, const QString& valor)
{
    const QString v = valor.trimmed();
    const QString like = QStringLiteral("LIKE :") + kValueParam + QLatin1Char(' ');
    if (operador == QLatin1String("Contendo"))
        return {like, QLatin1Char('%') + v + QLatin1Char('%')};
    if (operador == QLatin1String("Iniciado"))
        return {like, v + QLatin1Char('%')};
    if (operador == QLatin1String("Finalizado"))
        return {like, QLatin1Char('%') + v};
    return {operador + QStringLiteral(" :") + kValueParam + QLatin1Char(' '), v};
}

Predicate filterLine(CaseChoice choice, const QString& column, const QString& operador, const QString& typed,
                     bool castToText)
{
    QString expression = quoteName(column);
    const Predicate probe = Predicado(operador, QString());
    if (castToText && (choice != CaseChoice::Exact || probe.text.startsWith(QLatin1String("LIKE "))))
        expression = QLatin1String("CAST(") + expression + QLatin1String(" AS text)");
    QString value = typed;
    switch (choice) {
    case CaseChoice::Upper:
        expression = QLatin1String("Upper(") + expression + QLatin1Char(')');
        value = upperAscii(typed);
        break;
    case CaseChoice::Lower:
        expression = QLatin1String("Lower(") + expression + QLatin1Char(')');
        value = lowerAscii(typed);
        break;
    case CaseChoice::Exact:
        break;
    }
    const Predicate predicate = Predicado(operador, value);
    return {QLatin1String("WHERE ") + expression + QLatin1Char(' ') + predicate.text, predicate.value};
}

QString wordSearchPattern(SearchMode mode, const QString& typed)
{
    const QString v = upperAscii(typed).trimmed();
    switch (mode) {
    case SearchMode::StartsWith: return v + QLatin1Char('%');
    case SearchMode::EndsWith: return QLatin1Char('%') + v;
    case SearchMode::Content: break;
    }
    return QLatin1Char('%') + v + QLatin1Char('%');
}

} // namespace clauses
