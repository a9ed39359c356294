/*
 * Exact signed decimal numbers held as a sign, a vector of decimal digits (most significant first)
 * and a scale counting the digits after the point. Every constructor ends in normalise, so each
 * value has one form: no leading zeros, no trailing fractional zeros, and zero unsigned at scale
 * 0. Addition and subtraction align both coefficients to the larger scale and add or subtract
 * magnitudes; multiplication multiplies coefficients and adds scales; division is long division
 * stopped at kQuotientDigits significant digits and rounded half up on the magnitude. Text is
 * parsed and written directly, and double conversion goes through text.
 */
#include "Decimal.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace hostdb {

namespace {

using Digits = std::vector<std::uint8_t>;

// An all-zero vector becomes empty, which is how zero is represented.
void stripLeadingZeros(Digits& d)
{
    d.erase(d.begin(), std::find_if(d.begin(), d.end(), [](std::uint8_t x) { return x != 0; }));
}

// a + b and a - b (a >= b) on coefficients of the same scale.
Digits addDigits(const Digits& a, const Digits& b)
{
    // One extra place takes the final carry, e.g. 99 + 1 needs three digits.
    Digits out(std::max(a.size(), b.size()) + 1, 0);
    int carry = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        int s = carry;
        if (i < a.size())
            s += a[a.size() - 1 - i];
        if (i < b.size())
            s += b[b.size() - 1 - i];
        out[out.size() - 1 - i] = std::uint8_t(s % 10);
        carry = s / 10;
    }
    stripLeadingZeros(out);
    return out;
}

// a -= b in place (a >= b); long division subtracts a few times per digit.
void subtractInPlace(Digits& a, const Digits& b)
{
    int borrow = 0;
    // Stops once b is used up and no borrow remains; a must be at least b or the final borrow is
    // lost.
    for (size_t i = 0; i < a.size() && (borrow || i < b.size()); ++i) {
        int s = a[a.size() - 1 - i] - borrow - (i < b.size() ? b[b.size() - 1 - i] : 0);
        borrow = s < 0;
        a[a.size() - 1 - i] = std::uint8_t(s + (borrow ? 10 : 0));
    }
    stripLeadingZeros(a);
}

Digits subtractDigits(const Digits& a, const Digits& b)
{
    Digits out(a);
    subtractInPlace(out, b);
    return out;
}

std::strong_ordering magnitude(const Digits& a, const Digits& b)
{
    // Valid only for vectors without leading zeros, where the longer one is the larger.
    if (a.size() != b.size())
        return a.size() <=> b.size();
    return std::lexicographical_compare_three_way(a.begin(), a.end(), b.begin(), b.end());
}

}  // namespace

Decimal::Decimal(qint64 value)
    : m_negative(value < 0)
{
    // Taking the magnitude in unsigned arithmetic covers the most negative qint64, whose positive
    // value does not fit in qint64.
    quint64 magnitude = value < 0 ? 0 - quint64(value) : quint64(value);
    for (; magnitude; magnitude /= 10)
        m_digits.insert(m_digits.begin(), std::uint8_t(magnitude % 10));
}

Decimal::Decimal(bool negative, Digits digits, int scale)
    : m_negative(negative)
    , m_digits(std::move(digits))
    , m_scale(scale)
{
    normalise();
}

void Decimal::normalise()
{
    // A negative scale means whole trailing zeros: digits 125 at scale -1 become 1250 at scale 0.
    if (m_scale < 0) {
        m_digits.insert(m_digits.end(), size_t(-m_scale), 0);
        m_scale = 0;
    }
    stripLeadingZeros(m_digits);
    // 1.50 becomes digits 15 at scale 1.
    while (m_scale > 0 && !m_digits.empty() && m_digits.back() == 0) {
        m_digits.pop_back();
        --m_scale;
    }
    if (m_digits.empty()) {
        m_negative = false;
        m_scale = 0;
    }
}

std::optional<Decimal> Decimal::fromText(QByteArrayView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    Digits digits;
    int fraction = 0;
    bool point = false, any = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            digits.push_back(std::uint8_t(c - '0'));
            fraction += point;
            any = true;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    // At least one digit is needed, so "." and "-" are refused while ".5" and "5." are accepted.
    if (!any)
        return std::nullopt;
    int exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        bool ok = false;
        // Everything after the 'e' must be one integer, so "1e" and "1e5x" are refused.
        exponent = text.sliced(i + 1).toByteArray().toInt(&ok);
        // Far beyond any double; refusing it keeps the coefficient small.
        if (!ok || std::abs(exponent) > 400)
            return std::nullopt;
        i = n;
    }
    if (i != n)
        return std::nullopt;
    // "1.25e3" gives digits 125, fraction 2 and exponent 3, so scale -1, which normalise turns
    // into 1250.
    return Decimal(negative, std::move(digits), fraction - exponent);
}

Decimal Decimal::fromDouble(double value)
{
    if (!std::isfinite(value))
        throw std::domain_error("not a finite number");
    // The shortest text that reads back as the same double is parsed, so 0.1 becomes exactly 0.1.
    return *fromText(QByteArray::number(value, 'g', QLocale::FloatingPointShortest));
}

QByteArray Decimal::toText() const
{
    if (m_digits.empty())
        return QByteArrayLiteral("0");
    QByteArray out;
    if (m_negative)
        out += '-';
    const qsizetype integerDigits = qsizetype(m_digits.size()) - m_scale;
    // Digits 5 at scale 3 give integerDigits -2, written as "0.005".
    if (integerDigits <= 0)
        out += "0." + QByteArray(-integerDigits, '0');
    for (size_t i = 0; i < m_digits.size(); ++i) {
        if (integerDigits > 0 && qsizetype(i) == integerDigits)
            out += '.';
        out += char('0' + m_digits[i]);
    }
    return out;
}

double Decimal::toDouble() const
{
    return toText().toDouble();
}

Decimal::Digits Decimal::aligned(const Decimal& d, int scale)
{
    Digits out(d.m_digits);
    // scale must be at least d.m_scale; both callers pass the larger of two scales.
    out.insert(out.end(), size_t(scale - d.m_scale), 0);
    return out;
}

std::strong_ordering Decimal::compareMagnitude(const Digits& a, const Digits& b)
{
    return magnitude(a, b);
}

Decimal Decimal::addSigned(const Decimal& a, const Decimal& b, bool negateB)
{
    const int scale = std::max(a.m_scale, b.m_scale);
    const Digits x = aligned(a, scale), y = aligned(b, scale);
    const bool bNegative = b.m_negative != negateB;
    if (a.m_negative == bNegative)
        return Decimal(a.m_negative, addDigits(x, y), scale);
    // Opposite signs: the smaller magnitude is taken from the larger and the result keeps the
    // larger one's sign, e.g. -3 + 5 gives +2.
    if (compareMagnitude(x, y) >= 0)
        return Decimal(a.m_negative, subtractDigits(x, y), scale);
    return Decimal(bNegative, subtractDigits(y, x), scale);
}

Decimal operator+(const Decimal& a, const Decimal& b)
{
    return Decimal::addSigned(a, b, false);
}

Decimal operator-(const Decimal& a, const Decimal& b)
{
    return Decimal::addSigned(a, b, true);
}

Decimal operator*(const Decimal& a, const Decimal& b)
{
    if (a.sign() == 0 || b.sign() == 0)
        return {};
    const size_t n = a.m_digits.size(), m = b.m_digits.size();
    // Column sums stay in int before carrying, since each can exceed 9.
    std::vector<int> sum(n + m, 0);  // least significant first
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < m; ++j)
            sum[i + j] += a.m_digits[n - 1 - i] * b.m_digits[m - 1 - j];
    Decimal::Digits digits(n + m);
    int carry = 0;
    for (size_t k = 0; k < sum.size(); ++k) {
        const int s = sum[k] + carry;
        digits[digits.size() - 1 - k] = std::uint8_t(s % 10);
        carry = s / 10;
    }
    // Room is left for every digit of the product; any unused leading zero goes in normalise.
    return Decimal(a.m_negative != b.m_negative, std::move(digits), a.m_scale + b.m_scale);
}

Decimal Decimal::dividedBy(const Decimal& divisor) const
{
    if (divisor.sign() == 0)
        throw std::domain_error("division by zero");
    if (sign() == 0)
        return {};
    // Long division of the coefficients, one quotient digit at a time, until
    // one digit beyond the kept ones decides the rounding.
    const Digits& a = m_digits;
    const Digits& b = divisor.m_digits;
    Digits quotient, remainder;
    // The quotient of the coefficients starts at this scale; each zero brought down beyond the
    // dividend's digits adds one place.
    int scale = m_scale - divisor.m_scale;
    int significant = 0;
    size_t next = 0;
    for (;;) {
        std::uint8_t digit = 0;
        if (next < a.size()) {
            digit = a[next++];
        } else {
            if (remainder.empty())
                break;
            ++scale;
        }
        remainder.push_back(digit);
        // Kept free of leading zeros so compareMagnitude can compare by length.
        stripLeadingZeros(remainder);
        std::uint8_t q = 0;
        // Repeated subtraction gives one quotient digit between 0 and 9, since the remainder
        // before bringing down is below b.
        while (compareMagnitude(remainder, b) >= 0) {
            subtractInPlace(remainder, b);
            ++q;
        }
        quotient.push_back(q);
        if (significant > 0 || q != 0)
            ++significant;
        if (significant == kQuotientDigits + 1) {
            // Dividend digits not yet brought down are places the quotient still spans, so the
            // scale drops by their count, possibly below zero.
            scale -= int(a.size() - next);  // digits not brought down are whole places
            break;
        }
    }
    if (significant == kQuotientDigits + 1) {
        // The one extra digit decides the rounding: 5 or more rounds the magnitude up, so halves
        // go away from zero; a carry such as 999 to 1000 only lengthens the digits.
        const bool up = quotient.back() >= 5;
        quotient.pop_back();
        --scale;
        if (up)
            quotient = addDigits(quotient, Digits{1});
    }
    // 6 / 4: quotient digit 1 leaves 2, one zero is brought down at scale 1 to give 5 and an empty
    // remainder, so the result is 15 at scale 1, 1.5.
    return Decimal(m_negative != divisor.m_negative, std::move(quotient), scale);
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b)
{
    // Differing signs decide at once, zero lying between negative and positive.
    if (a.sign() != b.sign())
        return a.sign() <=> b.sign();
    const int scale = std::max(a.m_scale, b.m_scale);
    const std::strong_ordering m = Decimal::compareMagnitude(Decimal::aligned(a, scale), Decimal::aligned(b, scale));
    // For two negatives the larger magnitude is the smaller number, so the order is reversed.
    return a.m_negative ? 0 <=> m : m;
}

}  // namespace hostdb
