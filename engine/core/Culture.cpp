/*
 * Writes and reads numbers with the separators and minus sign of a culture. A locale name is split
 * into lowercase parts, and its language and region pick the separators from the tables.
 * Formatting first makes plain digits with a '.' and then puts in the culture's sign and decimal
 * separator. Parsing goes the other way: Normalize rewrites the text to the plain form, and
 * FromChars reads that. Neither direction depends on the separators of the process's C locale.
 */
#include "engine/core/Culture.h"
#include "engine/core/CharConv.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace Engine {

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // The cast matters: tolower is undefined for a negative char, which bytes above 127 can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// [SECTION] Culture tables
struct Separators {
    // Strings and not single characters, because some separators take two or three bytes in UTF-8.
    const char* decimal;
    const char* group;
};
constexpr Separators kPointComma{".", ","};
constexpr Separators kCommaPoint{",", "."};
constexpr Separators kCommaSpace{",", "\xC2\xA0"};  // no-break space
constexpr Separators kPointApostrophe{".", "\xE2\x80\x99"};

struct LanguageSeparators {
    const char* language;
    Separators separators;
};
// Keys are lowercase to match what LocaleNameParts returns. A language not listed gets the point
// and comma of SeparatorsFor's last line.
constexpr LanguageSeparators kLanguages[] = {
    {"de", kCommaPoint},
    {"es", kCommaPoint},
    {"it", kCommaPoint},
    {"pt", kCommaPoint},
    {"nl", kCommaPoint},
    {"tr", kCommaPoint},
    {"id", kCommaPoint},
    {"da", kCommaPoint},
    {"el", kCommaPoint},
    {"ro", kCommaPoint},
    {"vi", kCommaPoint},
    {"hr", kCommaPoint},
    {"fr", kCommaSpace},
    {"ru", kCommaSpace},
    {"pl", kCommaSpace},
    {"cs", kCommaSpace},
    {"sv", kCommaSpace},
    {"fi", kCommaSpace},
    {"nb", kCommaSpace},
    {"no", kCommaSpace},
    {"uk", kCommaSpace},
    {"hu", kCommaSpace},
    {"sk", kCommaSpace},
    {"bg", kCommaSpace},
};

struct RegionSeparators {
    const char* language;
    const char* region;
    Separators separators;
};
// Regions that write numbers unlike the rest of their language.
constexpr RegionSeparators kRegions[] = {
    {"de", "ch", kPointApostrophe},
    {"it", "ch", kPointApostrophe},
    {"es", "mx", kPointComma},
    {"es", "us", kPointComma},
    {"fr", "ch", {",", "\xE2\x80\xAF"}},
};

// Regions come first, or "de" would match before "de" with "ch" could. An empty region matches no
// region row.
Separators SeparatorsFor(const std::string& language, const std::string& region) {
    for (const auto& r : kRegions)
        if (language == r.language && region == r.region) return r.separators;
    for (const auto& l : kLanguages)
        if (language == l.language) return l.separators;
    return kPointComma;
}

// [SECTION] Number text helpers

// How many digits the exact decimal expansion of a finite a >= 0 has after
// the point. A double is m * 2^q, and 2^-n needs exactly n decimals.
int FractionDigits(double a) {
    // Zero has no set bit, so the bit count below would make no sense for it.
    if (a == 0) return 0;
    int e = 0;
    const double m = std::frexp(a, &e);
    // m lies in [0.5, 1), so scaling by 2^53 gives an exact integer. Its trailing zero bits move
    // into the exponent, which leaves an odd number times 2^q. For 2.5, m is 0.625 and e is 2;
    // bits is 5 * 2^50, so q = 2 - 53 + 50 = -1 and the result is one digit.
    const auto bits = static_cast<uint64_t>(std::ldexp(m, 53));
    const int q = e - 53 + std::countr_zero(bits);
    return q < 0 ? -q : 0;
}

std::string FixedDigits(double a, int decimals) {
    // 309 integer digits at most, the point, and the decimals.
    std::string buffer(320 + static_cast<size_t>(decimals), '\0');
    const auto r = ToChars(buffer.data(), buffer.data() + buffer.size(), a, std::chars_format::fixed, decimals);
    buffer.resize(static_cast<size_t>(r.ptr - buffer.data()));
    return buffer;
}

// Adds one unit in the last place of a digit string that may hold a '.'.
void IncrementLast(std::string& digits) {
    // Carries from right to left and steps over the point: "1.99" becomes "2.00". When every digit
    // was 9 the loop runs out and a 1 goes in front, so "9.9" becomes "10.0".
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '.') continue;
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

bool AllZero(const std::string& digits) {
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0' || c == '.'; });
}

std::string ReplacePoint(std::string text, const std::string& separator) {
    const size_t point = text.find('.');
    if (point != std::string::npos && separator != ".") text.replace(point, 1, separator);
    return text;
}

// A fixed ASCII set, so the no-break space is not trimmed.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An empty prefix counts as no match. Otherwise an empty group separator would keep Normalize's
// digit loop running without progress, and an empty negative sign would make every number
// negative.
bool ConsumePrefix(std::string_view& s, std::string_view prefix) {
    if (prefix.empty() || s.substr(0, prefix.size()) != prefix) return false;
    s.remove_prefix(prefix.size());
    return true;
}

// Shortest round-trip digits and the decimal exponent of the first digit.
template <class T>
std::string General(T value, int precision, const Culture& culture) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? culture.NegativeSign() + "Infinity" : "Infinity";
    char buffer[64];
    // Called with T itself, so a float gets the digits a float needs and not those of its widened
    // double. The sign is left out here and added later in the culture's form.
    const auto r = ToChars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific);
    const std::string_view text(buffer, static_cast<size_t>(r.ptr - buffer));
    const size_t e = text.find('e');
    std::string digits;
    for (char c : text.substr(0, e))
        if (IsDigit(c)) digits += c;
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    // from_chars does not accept a leading '+'.
    if (!exponentText.empty() && exponentText.front() == '+') exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);

    // signbit also sees negative zero, which therefore comes out as "-0"; FormatFixed drops that
    // sign.
    std::string out = std::signbit(value) ? culture.NegativeSign() : std::string();
    const int count = static_cast<int>(digits.size());
    const int scale = exponent + 1;  // digits before the point
    // precision only decides when the exponent form starts; it does not round. With 15, 1e14 has
    // scale 15 and stays plain, while 1e15 has scale 16 and becomes "1E+15". A number with more
    // digits than precision stays plain as long as its own digits reach the point. On the small
    // side 0.0001 has scale -3 and stays plain, and 0.00001 becomes "1E-05".
    if (scale > std::max(count, precision) || scale < -3) {
        out += digits[0];
        if (count > 1) out += culture.DecimalSeparator() + digits.substr(1);
        out += exponent < 0 ? "E-" : "E+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
    } else if (scale <= 0) {
        // For 0.00012 the digits are "12" and scale is -3, so three zeros go between the separator
        // and the digits.
        out += "0" + culture.DecimalSeparator() + std::string(static_cast<size_t>(-scale), '0') + digits;
    } else if (scale >= count) {
        out += digits + std::string(static_cast<size_t>(scale - count), '0');
    } else {
        // For 1234.5 the digits are "12345" and scale is 4, so the split falls after "1234".
        out += digits.substr(0, static_cast<size_t>(scale)) + culture.DecimalSeparator() +
               digits.substr(static_cast<size_t>(scale));
    }
    return out;
}

}  // namespace

// Drops an encoding or modifier and lowercases the rest: "de_DE.UTF-8" gives "de" and "de". Empty
// parts are skipped, so an empty name gives an empty list.
std::vector<std::string> LocaleNameParts(std::string_view name) {
    const size_t cut = name.find_first_of(".@");
    if (cut != std::string_view::npos) name = name.substr(0, cut);
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find_first_of("-_", start), name.size());
        if (end > start) parts.push_back(Lower(name.substr(start, end - start)));
        start = end + 1;
    }
    return parts;
}

// [SECTION] Culture
Culture::Culture(std::string name, std::string decimalSeparator, std::string groupSeparator, std::string negativeSign)
    : _name(std::move(name)),
      _decimalSeparator(std::move(decimalSeparator)),
      _groupSeparator(std::move(groupSeparator)),
      _negativeSign(std::move(negativeSign)) {}

const Culture& Culture::Invariant() {
    static const Culture invariant("", ".", ",");
    return invariant;
}

Culture Culture::FromName(std::string_view name) {
    const std::vector<std::string> parts = LocaleNameParts(name);
    // Also covers "C.UTF-8", whose suffix has been cut off by now.
    if (parts.empty() || parts[0] == "c" || parts[0] == "posix") return Invariant();
    const std::string& language = parts[0];
    // The region is the last two-letter or three-digit part ("zh-Hant-TW").
    std::string region;
    for (size_t i = 1; i < parts.size(); ++i)
        if (parts[i].size() == 2 || parts[i].size() == 3) region = parts[i];
    // Rebuilds the name with dashes and the usual case, so "zh_hant_tw" becomes "zh-Hant-TW". An
    // unknown language keeps its name and gets the default separators.
    std::string canonical = language;
    for (size_t i = 1; i < parts.size(); ++i) {
        std::string part = parts[i];
        if (part.size() == 4) {
            part[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(part[0])));  // script: "Hant"
        } else {
            for (char& c : part) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        canonical += '-' + part;
    }
    const Separators s = SeparatorsFor(language, region);
    return Culture(canonical, s.decimal, s.group);
}

Culture Culture::FromLocale(std::string_view locale) { return FromName(locale); }

std::string Culture::FormatFixed(double value, int decimals, MidpointRounding rounding) const {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? _negativeSign + "Infinity" : "Infinity";
    // Keeps a negative count out of the buffer size in FixedDigits, where it would turn into a
    // huge unsigned number.
    decimals = std::clamp(decimals, 0, 99);
    const double magnitude = std::fabs(value);
    std::string digits;
    // A binary fraction with exactly one digit too many always ends in 5, so it is a true half.
    // 0.125 with two decimals is cut to "0.12"; ToEven keeps it because 2 is even, and the other
    // mode gives "0.13". A value such as 2.675 is not exact in binary, has a far longer expansion
    // and takes the other branch.
    if (FractionDigits(magnitude) == decimals + 1) {
        // An exact half: its expansion ends in the 5 right after the last shown digit.
        digits = FixedDigits(magnitude, decimals + 1);
        digits.pop_back();
        if (!digits.empty() && digits.back() == '.') digits.pop_back();
        bool up = true;
        if (rounding == MidpointRounding::ToEven) {
            const char last = digits[digits.find_last_not_of('.')];
            up = (last - '0') % 2 == 1;
        }
        if (up) IncrementLast(digits);
    } else {
        digits = FixedDigits(magnitude, decimals);
    }
    // A negative value that rounds to zero loses its sign: -0.001 with two decimals gives "0.00".
    std::string out = value < 0 && !AllZero(digits) ? _negativeSign : std::string();
    return out + ReplacePoint(std::move(digits), _decimalSeparator);
}

std::string Culture::FormatGeneral(double value) const { return General(value, 15, *this); }
std::string Culture::FormatGeneral(float value) const { return General(value, 7, *this); }

std::string Culture::FormatInteger(int64_t value) const {
    if (value >= 0) return std::to_string(value);
    // Negated as unsigned, because the lowest int64_t has no positive counterpart and negating it
    // would overflow.
    const uint64_t magnitude = 0 - static_cast<uint64_t>(value);
    return _negativeSign + std::to_string(magnitude);
}

// Returns text with '.' as the point and no grouping, or nullopt if anything is left over. With a
// comma as decimal and a point as group separator, "1.234,5" becomes "1234.5".
std::optional<std::string> Culture::Normalize(std::string_view text, bool allowFraction) const {
    std::string_view s = Trim(text);
    std::string out;
    // from_chars takes '-' but not '+'.
    if (ConsumePrefix(s, _negativeSign) || ConsumePrefix(s, "-")) {
        out += '-';
    } else {
        ConsumePrefix(s, "+");
    }
    bool anyDigit = false;
    // Group separators are dropped once a digit has been seen, wherever they stand: with a comma
    // as separator, "1,23" reads as 123. Without allowFraction they end the loop, and the text is
    // refused below.
    while (!s.empty()) {
        if (IsDigit(s.front())) {
            out += s.front();
            s.remove_prefix(1);
            anyDigit = true;
        } else if (allowFraction && anyDigit && ConsumePrefix(s, _groupSeparator)) {
        } else {
            break;
        }
    }
    if (allowFraction && ConsumePrefix(s, _decimalSeparator)) {
        out += '.';
        while (!s.empty() && IsDigit(s.front())) {
            out += s.front();
            s.remove_prefix(1);
            anyDigit = true;
        }
    }
    // Refuses an empty text, a lone sign and a lone separator, while ".5" passes through the
    // digits after the point.
    if (!anyDigit) return std::nullopt;
    if (allowFraction && !s.empty() && (s.front() == 'e' || s.front() == 'E')) {
        out += 'e';
        s.remove_prefix(1);
        if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
            if (s.front() == '-') out += '-';
            s.remove_prefix(1);
        }
        // An exponent needs at least one digit, so "1e" and "1e+" are refused.
        if (s.empty() || !IsDigit(s.front())) return std::nullopt;
        while (!s.empty() && IsDigit(s.front())) {
            out += s.front();
            s.remove_prefix(1);
        }
    }
    if (!s.empty()) return std::nullopt;
    return out;
}

namespace {
template <class T>
std::optional<T> ParseAs(const std::optional<std::string>& normal) {
    // Lets the callers pass Normalize's result straight in; refused text stays nullopt.
    if (!normal) return std::nullopt;
    T value{};
    const char* end = normal->data() + normal->size();
    const auto r = FromChars(normal->data(), end, value);
    // A number that does not fit T is refused and not clamped, such as 3000000000 for an int32_t.
    if (r.ec != std::errc() || r.ptr != end) return std::nullopt;
    return value;
}
}  // namespace

// With allowFraction false, "1,234", "1.0" and "1e3" are all refused.
std::optional<int32_t> Culture::ParseInt(std::string_view text) const { return ParseAs<int32_t>(Normalize(text, false)); }
std::optional<double> Culture::ParseDouble(std::string_view text) const { return ParseAs<double>(Normalize(text, true)); }
// Read directly as float, since going through double could round twice.
std::optional<float> Culture::ParseFloat(std::string_view text) const { return ParseAs<float>(Normalize(text, true)); }

}  // namespace Engine
