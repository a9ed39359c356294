#include "oracle_format.h"

#include <QRegularExpression>

#include <cmath>
#include <functional>

namespace hostdb {

namespace {

const char* const kDaysEnglish[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
const char* const kDaysPortuguese[] = {"SEG", "TER", "QUA", "QUI", "SEX", "SÁB", "DOM"};
const char* const kMonthsEnglish[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
const char* const kMonthsPortuguese[] = {"JAN", "FEV", "MAR", "ABR", "MAI", "JUN",
                                         "JUL", "AGO", "SET", "OUT", "NOV", "DEZ"};

QString pad(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

}  // namespace

QString formatDate(const QDateTime& when, const QString& format, const NlsSettings& nls)
{
    const QDate d = when.date();
    const QTime t = when.time();
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    // Longest token first, so that HH24 wins over HH and MON over MM.
    const struct {
        const char* token;
        std::function<QString()> value;
    } tokens[] = {
        {"YYYY", [&] { return pad(d.year(), 4); }},
        {"RRRR", [&] { return pad(d.year(), 4); }},
        {"HH24", [&] { return pad(t.hour(), 2); }},
        {"HH12", [&] { return pad(hour12, 2); }},
        {"MON",
         [&] { return QString::fromUtf8((nls.portuguese ? kMonthsPortuguese : kMonthsEnglish)[d.month() - 1]); }},
        {"YY", [&] { return pad(d.year() % 100, 2); }},
        {"RR", [&] { return pad(d.year() % 100, 2); }},
        {"MM", [&] { return pad(d.month(), 2); }},
        {"DD", [&] { return pad(d.day(), 2); }},
        {"DY", [&] { return QString::fromUtf8((nls.portuguese ? kDaysPortuguese : kDaysEnglish)[d.dayOfWeek() - 1]); }},
        {"HH", [&] { return pad(hour12, 2); }},
        {"MI", [&] { return pad(t.minute(), 2); }},
        {"SS", [&] { return pad(t.second(), 2); }},
        {"AM", [&] { return QString::fromLatin1(t.hour() < 12 ? "AM" : "PM"); }},
        {"PM", [&] { return QString::fromLatin1(t.hour() < 12 ? "AM" : "PM"); }},
    };
    QString out;
    for (int i = 0; i < format.size();) {
        if (format[i] == u'"') {
            const int end = format.indexOf(u'"', i + 1);
            const int stop = end < 0 ? int(format.size()) : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        bool matched = false;
        for (const auto& tk : tokens) {
            const QLatin1String token(tk.token);
            if (format.mid(i, token.size()).compare(token, Qt::CaseInsensitive) == 0) {
                out += tk.value();
                i += int(token.size());
                matched = true;
                break;
            }
        }
        if (!matched)
            out += format[i++];
    }
    return out;
}

QString formatNumber(double value, const QString& format)
{
    QString mask = format;
    const bool fillMode = mask.startsWith(QLatin1String("FM"), Qt::CaseInsensitive);
    if (fillMode)
        mask = mask.mid(2);
    int point = mask.indexOf(u'.');
    if (point < 0)
        point = mask.indexOf(u'D', 0, Qt::CaseInsensitive);
    const QString intMask = point < 0 ? mask : mask.left(point);
    const QString fracMask = point < 0 ? QString() : mask.mid(point + 1);
    const int decimals = int(fracMask.count(u'0') + fracMask.count(u'9'));

    // Halves round away from zero, as on decimal numbers: 2.005 gives 2.01
    // although the double is a little less.
    const double scaled = std::fabs(value) * std::pow(10.0, decimals);
    const QString units =
        QString::number(std::floor(scaled + 0.5 + scaled * 1e-12), 'f', 0).rightJustified(decimals + 1, u'0');
    QString intDigits = units.left(units.size() - decimals);
    const QString fracDigits = units.right(decimals);
    const int zeroFrom = int(intMask.indexOf(u'0'));  // leading zeros from the first '0' on
    if (intDigits == QLatin1String("0") && zeroFrom < 0 && decimals > 0)
        intDigits.clear();  // 0.5 with '9.99' prints " .50"
    const int positions = int(intMask.count(u'0') + intMask.count(u'9'));
    if (intDigits.size() > positions)
        return QString(mask.size() + 1, u'#');

    // Integer part right to left; a group separator shows only between digits.
    QString intOut(intMask.size(), u' ');
    int next = int(intDigits.size()) - 1;
    for (int i = int(intMask.size()) - 1; i >= 0; --i) {
        const QChar m = intMask[i];
        if (m == u'0' || m == u'9') {
            if (next >= 0)
                intOut[i] = intDigits[next--];
            else if (zeroFrom >= 0 && i >= zeroFrom)
                intOut[i] = u'0';
        } else if (m == u',' || m.toUpper() == u'G') {
            const bool digitLeft = next >= 0 || (zeroFrom >= 0 && i > zeroFrom);
            intOut[i] = digitLeft ? u',' : u' ';
        } else {
            intOut[i] = m;
        }
    }
    QString out = intOut;
    if (point >= 0)
        out += u'.' + fracDigits;
    // The sign takes the position just before the first digit.
    const bool negative = value < 0 && units.contains(QRegularExpression(QStringLiteral("[1-9]")));
    int first = 0;
    while (first < out.size() && out[first] == u' ')
        ++first;
    out.insert(first, negative ? u'-' : u' ');
    return fillMode ? out.trimmed() : out;
}

QDateTime parseStoredDate(const QString& text)
{
    const QString s = text.trimmed();
    QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return {};
    QTime t(0, 0);
    if (s.size() > 10) {
        t = QTime::fromString(s.mid(11, 8), QStringLiteral("HH:mm:ss"));
        if (!t.isValid())
            t = QTime::fromString(s.mid(11, 5), QStringLiteral("HH:mm"));
        if (!t.isValid())
            return {};
    }
    return QDateTime(d, t);
}

}  // namespace hostdb
