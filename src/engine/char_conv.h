#pragma once

#include <charconv>
#include <concepts>

namespace engine {

// Locale-independent number text with the answers of std::from_chars / std::to_chars. Some
// standard libraries (libc++ 13, which the browser build uses) have only the integer overloads;
// there the C library's parser and printer stand in for the floating-point ones.
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::from_chars_result FromChars(const char* first, const char* last, float& value);
template <std::integral T>
std::from_chars_result FromChars(const char* first, const char* last, T& value) {
    return std::from_chars(first, last, value);
}

// The shortest text that reads back as `value`.
std::to_chars_result ToChars(char* first, char* last, float value);

// The stand-ins, built everywhere so that the desktop tests check them against the standard ones.
namespace fallback {
std::from_chars_result FromChars(const char* first, const char* last, double& value);
std::from_chars_result FromChars(const char* first, const char* last, float& value);
std::to_chars_result ToChars(char* first, char* last, float value);
}  // namespace fallback

}  // namespace engine
