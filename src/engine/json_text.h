#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "engine/narrow_number.h"

namespace engine {

// Nesting allowed by default: far above what content uses, far below what the loaders' own
// recursive walks (and the library's dump) can take on the main thread's stack.
inline constexpr int kMaxJsonDepth = 200;

// JSON text read from a file or a download as a document, or nothing after `error` gets the place
// and the fault, for the caller to put after the file's name: "line 2, column 7
// (/objects/0/seed): number overflow parsing '1e999'" (line and column of the text, JSON pointer
// of the value being read). Every fault the library reports while reading (bad syntax, a number
// beyond double range, nesting deeper than `maxDepth` arrays and objects) ends up there; nothing
// is thrown.
template <class BasicJson = nlohmann::json>
std::optional<BasicJson> ParseJson(std::string_view text, std::string& error,
                                   int maxDepth = kMaxJsonDepth);

// The JSON number `j` as a T, when it is one and T holds it: a whole type takes the whole part
// of a fractional number within its range; float takes a value within its finite range. Nothing
// otherwise, so that no conversion of a document's number is undefined.
template <class T>
std::optional<T> JsonNumberAs(const nlohmann::json& j) {
    if (j.is_number_unsigned()) return NarrowNumber<T>(j.get<nlohmann::json::number_unsigned_t>());
    if (j.is_number_integer()) return NarrowNumber<T>(j.get<nlohmann::json::number_integer_t>());
    if (j.is_number_float()) return NarrowNumber<T>(j.get<nlohmann::json::number_float_t>());
    return std::nullopt;
}

}  // namespace engine
