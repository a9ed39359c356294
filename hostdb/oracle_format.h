#pragma once
// Oracle's to_char masks for the host's SQLite connections, which store
// dates as text "YYYY-MM-DD[ HH:MM:SS]".

#include <QDateTime>
#include <QString>

namespace hostdb {

// A session's national-language settings (NLS_DATE_FORMAT, NLS_DATE_LANGUAGE).
struct NlsSettings {
    QString dateFormat = QStringLiteral("DD-MON-RR");
    bool portuguese = false;
    static NlsSettings brazilian() { return {QStringLiteral("DD/MM/YYYY"), true}; }
};

// Date masks: YYYY RRRR YY RR MM MON DD DY HH24 HH12 HH MI SS AM PM, "literal" and
// any other character as itself.
QString formatDate(const QDateTime& when, const QString& format, const NlsSettings& nls);
// Number masks of digits 0 and 9, group "," or G, decimal "." or D, prefix FM:
// a sign position before the digits, '#' over the whole width when the
// integer part does not fit.
QString formatNumber(double value, const QString& format);
// Stored date text, as the wall-clock time it names (no time zone applies);
// invalid when the text is no date.
QDateTime parseStoredDate(const QString& text);

}  // namespace hostdb
