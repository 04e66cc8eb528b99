#pragma once
// std::to_chars and std::from_chars for every arithmetic type, also where the
// standard library has them for integers only (libc++ before 14, as in the
// web toolchain). There the floating-point forms are built on fmt (output:
// the same shortest round-trip digits) and strtod/strtof (input, with
// from_chars' rules: no leading space, no '+', no hexadecimal prefix).
//
//   const auto r = Engine::ToChars(buffer, buffer + sizeof buffer, 0.1);
//   Engine::FromChars(text.data(), text.data() + text.size(), value);

#include <charconv>
#include <type_traits>

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 14000
#define TANGLET_OWN_FLOAT_CHARS 1
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#endif

namespace Engine {

#if TANGLET_OWN_FLOAT_CHARS
namespace CharConvDetail {

inline std::to_chars_result Copy(char* first, char* last, const std::string& text) {
    if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

// The shortest round-trip digits of a finite, non-negative value and the
// decimal exponent of the first digit.
template <class T>
void ShortestDigits(T value, std::string& digits, int& exponent) {
    digits.clear();
    exponent = 0;
    if (value == 0) {
        digits = "0";
        return;
    }
    const std::string text = fmt::format("{}", value);
    int pointAt = -1;
    int exp10 = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] != 'e'; ++i) {
        if (text[i] == '.') pointAt = static_cast<int>(digits.size());
        else digits += text[i];
    }
    if (i < text.size()) exp10 = std::atoi(text.c_str() + i + 1);
    if (pointAt < 0) pointAt = static_cast<int>(digits.size());
    // Strip leading zeros (0.001 -> 1 with the point moved) and trailing ones.
    size_t lead = 0;
    while (lead + 1 < digits.size() && digits[lead] == '0') ++lead;
    digits.erase(0, lead);
    pointAt -= static_cast<int>(lead);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    exponent = pointAt - 1 + exp10;
}

template <class T>
std::to_chars_result Scientific(char* first, char* last, T value) {
    if (!std::isfinite(value)) return Copy(first, last, fmt::format("{}", value));
    std::string digits;
    int exponent = 0;
    ShortestDigits(std::fabs(value), digits, exponent);
    std::string out = std::signbit(value) ? "-" : "";
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += fmt::format("e{}{:02}", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    return Copy(first, last, out);
}

template <class T>
std::from_chars_result Parse(const char* first, const char* last, T& value) {
    const char* p = first;
    if (p != last && *p == '-') ++p;
    const bool number = p != last && ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'i' || *p == 'I' ||
                                      *p == 'n' || *p == 'N');
    if (!number) return {first, std::errc::invalid_argument};
    // strtod reads hexadecimal after "0x"; from_chars reads the 0 alone.
    const char* stop = last;
    if (last - p >= 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) stop = p + 1;
    const std::string text(first, stop);
    char* end = nullptr;
    errno = 0;
    const T parsed = std::is_same_v<T, float> ? static_cast<T>(std::strtof(text.c_str(), &end))
                                              : static_cast<T>(std::strtod(text.c_str(), &end));
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    const char* ptr = first + (end - text.c_str());
    if (errno == ERANGE && std::isinf(parsed)) return {ptr, std::errc::result_out_of_range};
    value = parsed;
    return {ptr, std::errc()};
}

}  // namespace CharConvDetail
#endif

template <class T>
std::to_chars_result ToChars(char* first, char* last, T value) {
#if TANGLET_OWN_FLOAT_CHARS
    // fmt's "{}" is the shortest text that reads back to the same value.
    if constexpr (std::is_floating_point_v<T>) return CharConvDetail::Copy(first, last, fmt::format("{}", value));
    else return std::to_chars(first, last, value);
#else
    return std::to_chars(first, last, value);
#endif
}

template <class T>
std::to_chars_result ToChars(char* first, char* last, T value, std::chars_format format) {
#if TANGLET_OWN_FLOAT_CHARS
    if (format == std::chars_format::scientific) return CharConvDetail::Scientific(first, last, value);
    return CharConvDetail::Copy(first, last, fmt::format("{}", value));
#else
    return std::to_chars(first, last, value, format);
#endif
}

template <class T>
std::to_chars_result ToChars(char* first, char* last, T value, std::chars_format format, int precision) {
#if TANGLET_OWN_FLOAT_CHARS
    if (format == std::chars_format::fixed) return CharConvDetail::Copy(first, last, fmt::format("{:.{}f}", value, precision));
    return CharConvDetail::Copy(first, last, fmt::format("{:.{}e}", value, precision));
#else
    return std::to_chars(first, last, value, format, precision);
#endif
}

template <class T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
#if TANGLET_OWN_FLOAT_CHARS
    if constexpr (std::is_floating_point_v<T>) return CharConvDetail::Parse(first, last, value);
    else return std::from_chars(first, last, value);
#else
    return std::from_chars(first, last, value);
#endif
}

}  // namespace Engine
