/*
 * Renders dates and numbers the way Oracle's to_char masks do, and reads back the date text stored
 * on SQLite connections. formatDate walks its mask once from left to right, copying quoted text
 * and other characters and replacing tokens with padded fields or names. formatNumber splits the
 * mask at the decimal point, rounds once, fills the integer part from right to left and then
 * places the sign. parseStoredDate tries a fixed-position reader first and falls back to Qt's
 * string parsing. The functions share no mutable state: the token table and name arrays are
 * constant, and the language comes only from the NlsSettings argument.
 */
#include "oracle_format.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace hostdb {

namespace {

// Indexed by QDate::dayOfWeek() - 1, which runs from 1 for Monday to 7 for Sunday, so both arrays
// must keep Monday first.
const char16_t* const kDaysEnglish[] = {u"MON", u"TUE", u"WED", u"THU", u"FRI", u"SAT", u"SUN"};
const char16_t* const kDaysPortuguese[] = {u"SEG", u"TER", u"QUA", u"QUI", u"SEX", u"S\u00c1B", u"DOM"};
// Indexed by QDate::month() - 1; the two languages differ only in the names, not in the order.
const char16_t* const kMonthsEnglish[] = {u"JAN", u"FEB", u"MAR", u"APR", u"MAY", u"JUN",
                                          u"JUL", u"AUG", u"SEP", u"OCT", u"NOV", u"DEC"};
const char16_t* const kMonthsPortuguese[] = {u"JAN", u"FEV", u"MAR", u"ABR", u"MAI", u"JUN",
                                             u"JUL", u"AGO", u"SET", u"OUT", u"NOV", u"DEZ"};

// The value with leading zeros to at least width digits.
void appendPadded(QString& out, int value, int width)
{
    // Twelve bytes hold the ten digits of any int magnitude. Digits are collected least
    // significant first, and the n == 0 test still makes zero produce one '0'. The sign goes
    // before the padding, so -5 with width 3 gives -005. The width is only a minimum, so 2026 with
    // width 2 stays 2026.
    char digits[12];
    int n = 0;
    for (unsigned v = unsigned(value < 0 ? -value : value); v != 0 || n == 0; v /= 10)
        digits[n++] = char('0' + v % 10);
    if (value < 0)
        out += u'-';
    for (int i = n; i < width; ++i)
        out += u'0';
    while (n > 0)
        out += QChar(char16_t(digits[--n]));
}

// Several spellings share one token: YYYY and RRRR both print four digits, YY and RR two, HH and
// HH12 the twelve-hour clock, and AM and PM the same meridian.
enum class Token { Year, Hour24, Hour12, MonthName, Year2, Month, Day, DayName, Minute, Second, Meridian };

// Longest token first, so that HH24 wins over HH and MON over MM.
const struct {
    QLatin1StringView text;
    Token token;
} kTokens[] = {
    {QLatin1StringView("YYYY"), Token::Year},     {QLatin1StringView("RRRR"), Token::Year},
    {QLatin1StringView("HH24"), Token::Hour24},   {QLatin1StringView("HH12"), Token::Hour12},
    {QLatin1StringView("MON"), Token::MonthName}, {QLatin1StringView("YY"), Token::Year2},
    {QLatin1StringView("RR"), Token::Year2},      {QLatin1StringView("MM"), Token::Month},
    {QLatin1StringView("DD"), Token::Day},        {QLatin1StringView("DY"), Token::DayName},
    {QLatin1StringView("HH"), Token::Hour12},     {QLatin1StringView("MI"), Token::Minute},
    {QLatin1StringView("SS"), Token::Second},     {QLatin1StringView("AM"), Token::Meridian},
    {QLatin1StringView("PM"), Token::Meridian},
};

}  // namespace

QString formatDate(const QDateTime& when, const QString& format, const NlsSettings& nls)
{
    const QDate d = when.date();
    const QTime t = when.time();
    // The twelve-hour clock has no zero hour: 0 gives 12, 13 gives 1 and 12 stays 12.
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    QString out;
    out.reserve(format.size() + 8);
    const QStringView mask(format);
    for (qsizetype i = 0; i < mask.size();) {
        // Text between double quotes is copied without the quotes and is never read as tokens. A
        // quote with no closing partner takes the rest of the mask, and i then passes the end,
        // which stops the loop.
        if (mask[i] == u'"') {
            const qsizetype end = mask.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? mask.size() : end;
            out += mask.mid(i + 1, stop - i - 1);
            i = stop + 1;
            continue;
        }
        // The first table entry that matches at i, ignoring case, wins, so table order settles
        // overlaps and lowercase masks work. Near the end, mid() returns a shorter view that
        // simply fails to match.
        const auto* tk = std::find_if(std::begin(kTokens), std::end(kTokens), [&](const auto& k) {
            return mask.mid(i, k.text.size()).compare(k.text, Qt::CaseInsensitive) == 0;
        });
        // Characters that start no token, such as '/', ':' or a space, pass through one at a time.
        if (tk == std::end(kTokens)) {
            out += mask[i++];
            continue;
        }
        i += tk->text.size();
        switch (tk->token) {
        // For example, 2026-12-09 07:05:00 with DD/MM/YYYY HH24:MI gives 09/12/2026 07:05, and YY
        // gives 26 because only year % 100 is printed.
        case Token::Year: appendPadded(out, d.year(), 4); break;
        case Token::Year2: appendPadded(out, d.year() % 100, 2); break;
        case Token::Hour24: appendPadded(out, t.hour(), 2); break;
        case Token::Hour12: appendPadded(out, hour12, 2); break;
        case Token::Month: appendPadded(out, d.month(), 2); break;
        case Token::Day: appendPadded(out, d.day(), 2); break;
        case Token::Minute: appendPadded(out, t.minute(), 2); break;
        case Token::Second: appendPadded(out, t.second(), 2); break;
        // Names print in uppercase whatever the case of the mask, and only nls.portuguese picks
        // the language; nls.dateFormat is not read here.
        case Token::MonthName:
            out += QStringView((nls.portuguese ? kMonthsPortuguese : kMonthsEnglish)[d.month() - 1]);
            break;
        case Token::DayName:
            out += QStringView((nls.portuguese ? kDaysPortuguese : kDaysEnglish)[d.dayOfWeek() - 1]);
            break;
        // AM and PM both print the meridian of the actual time, so a PM mask at 09:00 prints AM.
        case Token::Meridian: out += QLatin1StringView(t.hour() < 12 ? "AM" : "PM"); break;
        }
    }
    return out;
}

QString formatNumber(double value, const QString& format)
{
    QString mask = format;
    // FM does not change the layout: the rest of the mask is formatted in full and the padding is
    // trimmed at the end.
    const bool fillMode = mask.startsWith(QLatin1String("FM"), Qt::CaseInsensitive);
    if (fillMode)
        mask = mask.mid(2);
    // A '.' marks the decimal position, and a D serves only when there is no '.'. The output
    // always uses '.' whichever one the mask held.
    int point = mask.indexOf(u'.');
    if (point < 0)
        point = mask.indexOf(u'D', 0, Qt::CaseInsensitive);
    const QString intMask = point < 0 ? mask : mask.left(point);
    const QString fracMask = point < 0 ? QString() : mask.mid(point + 1);
    // Only 0 and 9 in the fraction count as decimal places; both print a digit there, so .90 and
    // .99 both give two decimals.
    const int decimals = int(fracMask.count(u'0') + fracMask.count(u'9'));

    // Halves round away from zero, as on decimal numbers: 2.005 gives 2.01
    // although the double is a little less.
    const double scaled = std::fabs(value) * std::pow(10.0, decimals);
    // units is the absolute value counted in the last decimal place, padded so that at least one
    // digit stays left of the split. For 0.5 with two decimals that is 50, padded to 050, giving
    // integer 0 and fraction 50. The scaled * 1e-12 term lifts 2.005 scaled, 200.49999999999997,
    // just past the half before floor.
    const QString units =
        QString::number(std::floor(scaled + 0.5 + scaled * 1e-12), 'f', 0).rightJustified(decimals + 1, u'0');
    QString intDigits = units.left(units.size() - decimals);
    const QString fracDigits = units.right(decimals);
    const int zeroFrom = int(intMask.indexOf(u'0'));  // leading zeros from the first '0' on
    if (intDigits == QLatin1String("0") && zeroFrom < 0 && decimals > 0)
        intDigits.clear();  // 0.5 with '9.99' prints " .50"
    const int positions = int(intMask.count(u'0') + intMask.count(u'9'));
    // Too many integer digits fill the whole width, sign position included, with '#': 1234 with
    // mask 999 gives ####.
    if (intDigits.size() > positions)
        return QString(mask.size() + 1, u'#');

    // Integer part right to left; a group separator shows only between digits.
    QString intOut(intMask.size(), u' ');
    // next walks intDigits from the last digit, so digits fill the rightmost 0 or 9 positions
    // first. Unused positions print '0' from the first 0 of the mask rightward and a space before
    // it.
    int next = int(intDigits.size()) - 1;
    for (int i = int(intMask.size()) - 1; i >= 0; --i) {
        const QChar m = intMask[i];
        if (m == u'0' || m == u'9') {
            if (next >= 0)
                intOut[i] = intDigits[next--];
            else if (zeroFrom >= 0 && i >= zeroFrom)
                intOut[i] = u'0';
        } else if (m == u',' || m.toUpper() == u'G') {
            // For example, 12.5 with 9,999.99 fills in 12 and leaves a space at the comma because
            // no digit is left there; after the sign goes in, the result is four spaces then
            // 12.50. 1234.5 gives a space then 1,234.50.
            const bool digitLeft = next >= 0 || (zeroFrom >= 0 && i > zeroFrom);
            intOut[i] = digitLeft ? u',' : u' ';
        } else {
            // Any other mask character, such as a currency sign, is copied into its own position.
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
    // A positive value gets a space in the sign position so that widths stay equal; FM then trims
    // that space along with the padding.
    out.insert(first, negative ? u'-' : u' ');
    return fillMode ? out.trimmed() : out;
}

namespace {

// "YYYY-MM-DD", "YYYY-MM-DD?HH:MM:SS" and anything after the seconds: the
// shapes the host stores, read without a format parser. Anything else is
// left to the general reading below (false).
bool parseCanonicalDate(QStringView s, QDateTime& when)
{
    // Reads count decimal digits at a fixed offset and rejects any non-digit. The length checks
    // before each call keep every index in range.
    const auto digits = [&](qsizetype at, qsizetype count, int& value) {
        value = 0;
        for (qsizetype k = at; k < at + count; ++k) {
            const char16_t c = s[k].unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        return true;
    };
    int y, mo, d, h = 0, mi = 0, sec = 0;
    // Index 10 is never checked, so any separator between date and time is accepted, and anything
    // after index 18, such as fractional seconds, is ignored. Lengths 11 to 18 fail here and go to
    // the general reading.
    if (s.size() < 10 || s[4] != u'-' || s[7] != u'-' || !digits(0, 4, y) || !digits(5, 2, mo) || !digits(8, 2, d))
        return false;
    if (s.size() > 10 && (s.size() < 19 || s[13] != u':' || s[16] != u':' || !digits(11, 2, h) ||
                          !digits(14, 2, mi) || !digits(17, 2, sec)))
        return false;
    // QDate and QTime check the calendar and the clock, so 2026-02-30 or 25:00:00 returns false.
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec);
    if (!date.isValid() || !time.isValid())
        return false;
    // Qt::UTC keeps the stored fields as they are, with no local time zone shifting them.
    when = QDateTime(date, time, Qt::UTC);
    return true;
}

}  // namespace

QDateTime parseStoredDate(const QString& text)
{
    // Surrounding spaces are dropped before either reader sees the text.
    const QString s = text.trimmed();
    if (QDateTime when; parseCanonicalDate(s, when))
        return when;
    // The fallback mostly serves the shorter time form. 2026-12-09 07:05 has 16 characters, which
    // is too short for the fixed reader, so it is read here: the HH:mm:ss attempt fails and HH:mm
    // succeeds.
    QDate d = QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        return {};
    QTime t(0, 0);
    // Any text after the date must be a time, or the whole result is an invalid QDateTime. A bare
    // date gets midnight.
    if (s.size() > 10) {
        t = QTime::fromString(s.mid(11, 8), QStringLiteral("HH:mm:ss"));
        if (!t.isValid())
            t = QTime::fromString(s.mid(11, 5), QStringLiteral("HH:mm"));
        if (!t.isValid())
            return {};
    }
    return QDateTime(d, t, Qt::UTC);
}

}  // namespace hostdb
