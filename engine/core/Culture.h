#pragma once
// Number formats of a device culture: fixed-decimal and general formatting
// and parsing with the culture's separators.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

// What a fixed-decimal format does with a value exactly halfway between two
// results. Only exact halves count: 2.675 is stored as 2.67499999... and
// always gives "2.67".
enum class MidpointRounding : int32_t {
    AwayFromZero = 0,  // 0.125 -> "0.13", -0.125 -> "-0.13"
    ToEven = 1,        // 0.125 -> "0.12", 0.375 -> "0.38"
};

// The number formats of one culture. Formatting never groups digits; parsing
// accepts group separators in the integer part of a floating-point number.
class Culture {
public:
    Culture(std::string name, std::string decimalSeparator, std::string groupSeparator,
            std::string negativeSign = "-");

    // Decimal point, comma groups, name "".
    static const Culture& Invariant();
    // A culture name such as "en-US", "de-DE", "ja-JP", "fr" (case-insensitive,
    // '-' or '_'). Unknown languages get the invariant separators.
    static Culture FromName(std::string_view name);
    // A POSIX locale such as "de_DE.UTF-8" or "sr_RS@latin"; "C", "POSIX" and ""
    // give the invariant culture.
    static Culture FromLocale(std::string_view locale);

    const std::string& Name() const { return _name; }
    const std::string& DecimalSeparator() const { return _decimalSeparator; }
    const std::string& GroupSeparator() const { return _groupSeparator; }
    const std::string& NegativeSign() const { return _negativeSign; }

    // Fixed-point with `decimals` digits after the separator ("F2" is
    // decimals = 2), rounded from the exact binary value. A result whose shown
    // digits are all zero carries no sign ("0.00", never "-0.00").
    // NaN gives "NaN", infinities "Infinity" / "-Infinity".
    std::string FormatFixed(double value, int decimals,
                            MidpointRounding rounding = MidpointRounding::AwayFromZero) const;
    // The general format: the shortest text that reads back to the same value,
    // in scientific form ("1E+15", "1.5E-05") when the decimal exponent is
    // below -4 or beyond both the digit count and 15 digits (7 for float).
    std::string FormatGeneral(double value) const;
    std::string FormatGeneral(float value) const;
    std::string FormatInteger(int64_t value) const;

    // Surrounding white space and a leading sign are allowed; nothing else
    // but digits. Out of the 32-bit range fails.
    std::optional<int32_t> ParseInt(std::string_view text) const;
    // As ParseInt, plus the decimal separator, group separators before it and
    // an exponent ("1.5e3"). Out of the type's range fails.
    std::optional<double> ParseDouble(std::string_view text) const;
    std::optional<float> ParseFloat(std::string_view text) const;

private:
    // Rewrites `text` into the plain "C" form from_chars reads, or fails.
    std::optional<std::string> Normalize(std::string_view text, bool allowFraction) const;

    std::string _name;
    std::string _decimalSeparator;
    std::string _groupSeparator;
    std::string _negativeSign;
};

// A locale or culture name ("ja_JP.UTF-8", "zh-Hant-TW") split into
// lower-case parts at '-' and '_', without the encoding and modifier.
std::vector<std::string> LocaleNameParts(std::string_view name);

}  // namespace Engine
