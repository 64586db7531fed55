#include "engine/char_conv.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace engine {
namespace fallback {
namespace {

// strtod's grammar is wider than from_chars': no leading space or '+', and no hexadecimal (where
// from_chars reads "0x1" as the 0 alone).
template <class T, class Reader>
std::from_chars_result Read(const char* first, const char* last, T& value, Reader parse) {
    // The C parsers need a terminated string, which the range [first, last) does not promise, so
    // they work on a copy.
    std::string text(first, last);
    const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() <= digits || text[digits] == '+' || text[digits] == '-' ||
        std::isspace(static_cast<unsigned char>(text[digits]))) {
        return {first, std::errc::invalid_argument};
    }
    // "0x1F" is cut to "0" and "-0x1" to "-0", so the parser stops there and the returned pointer
    // lands on the x.
    if (text.size() > digits + 1 && text[digits] == '0' &&
        (text[digits + 1] == 'x' || text[digits + 1] == 'X')) {
        text.resize(digits + 1);
    }
    char* end = nullptr;
    // The C parsers set errno on a range error but do not clear it on success, so a stale ERANGE
    // would spoil a good result.
    errno = 0;
    const T parsed = parse(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    // The copy starts at `first` and loses only its tail, so an offset in it is also an offset in
    // the caller's text. On either error `value` keeps what it held.
    const char* ptr = first + (end - text.c_str());
    if (errno == ERANGE) return {ptr, std::errc::result_out_of_range};
    value = parsed;
    return {ptr, std::errc()};
}

}  // namespace

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return Read(first, last, value, [](const char* s, char** e) { return std::strtod(s, e); });
}

std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return Read(first, last, value, [](const char* s, char** e) { return std::strtof(s, e); });
}

std::to_chars_result ToChars(char* first, char* last, float value) {
    char text[64];
    int length = 0;
    int precision = 1;
    // Rising precision makes the first match the shortest: 0.1f already stops at one digit. NaN
    // equals nothing, so it runs through all nine rounds and keeps the last text.
    for (; precision <= 9; ++precision) {  // 9 digits always read back
        length = std::snprintf(text, sizeof text, "%.*g", precision, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    // Those digits written without an exponent where that is no longer ("100", not "1e+02").
    if (const char* e = std::strchr(text, 'e')) {
        // For 100 the text is "1e+02" at precision 1, so decimals is max(0, 0 - 2) = 0 and "100"
        // replaces it. For 0.00001 it is 5, and "0.00001" is longer than "1e-05", so the exponent
        // stays. A tie goes to the plain form.
        const int decimals = std::max(0, precision - 1 - std::atoi(e + 1));
        char fixed[64];
        const int n =
            std::snprintf(fixed, sizeof fixed, "%.*f", decimals, static_cast<double>(value));
        if (n > 0 && n <= length && std::strtof(fixed, nullptr) == value) {
            std::memcpy(text, fixed, static_cast<size_t>(n) + 1);
            length = n;
        }
    }
    // The result has no terminator; when it does not fit, nothing is written to the caller's
    // buffer.
    if (length < 0 || length > last - first) return {last, std::errc::value_too_large};
    for (int i = 0; i < length; ++i)
        first[i] = text[i];
    return {first + length, std::errc()};
}

}  // namespace fallback

#if defined(__cpp_lib_to_chars)

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return std::from_chars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return std::from_chars(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, float value) {
    return std::to_chars(first, last, value);
}

#else

std::from_chars_result FromChars(const char* first, const char* last, double& value) {
    return fallback::FromChars(first, last, value);
}
std::from_chars_result FromChars(const char* first, const char* last, float& value) {
    return fallback::FromChars(first, last, value);
}
std::to_chars_result ToChars(char* first, char* last, float value) {
    return fallback::ToChars(first, last, value);
}

#endif

}  // namespace engine
