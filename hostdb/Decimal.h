#pragma once
// Decimal numbers as the host's NUMBER computes them, for the host functions
// of a SQLite database (SQLite itself only has binary reals): sums,
// differences and products are exact, a quotient keeps 38 significant digits
// (rounded half away from zero). A third is therefore 0.333...3 with 38
// threes, and three thirds add up to just below 1, as on the server.

#include <QByteArray>
#include <QByteArrayView>

#include <compare>
#include <cstdint>
#include <optional>
#include <vector>

namespace hostdb {

class Decimal {
public:
    static constexpr int kQuotientDigits = 38;

    Decimal() = default;  // 0
    Decimal(qint64 value);
    // "-12.5", "0.001", "1.5e-3"; nullopt for anything else.
    static std::optional<Decimal> fromText(QByteArrayView text);
    // The shortest decimal that reads back as the same double: an amount
    // 1234.56 stored as a binary real is the decimal 1234.56 again.
    static Decimal fromDouble(double value);

    QByteArray toText() const;  // plain notation, no exponent, no trailing zeros
    double toDouble() const;  // the nearest double
    int sign() const { return m_digits.empty() ? 0 : (m_negative ? -1 : 1); }

    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b);
    friend Decimal operator*(const Decimal& a, const Decimal& b);
    // Throws std::domain_error("division by zero").
    Decimal dividedBy(const Decimal& divisor) const;

    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return (a <=> b) == 0; }

private:
    using Digits = std::vector<std::uint8_t>;  // most significant first

    Decimal(bool negative, Digits digits, int scale);
    void normalise();
    static Digits aligned(const Decimal& d, int scale);
    static std::strong_ordering compareMagnitude(const Digits& a, const Digits& b);
    static Decimal addSigned(const Decimal& a, const Decimal& b, bool negateB);

    bool m_negative = false;
    Digits m_digits;  // the coefficient without leading zeros; empty for 0
    int m_scale = 0;  // value = coefficient x 10^-scale, never negative
};

}  // namespace hostdb
