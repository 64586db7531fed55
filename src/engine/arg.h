#pragma once

#include <string>
#include <variant>

namespace engine {

// The one optional argument of an operation called by name (widget wiring, timed calls, the
// script driver), and an operation's optional result.
using Arg = std::variant<std::monostate, bool, int, float, std::string>;

// Converts an argument to what an operation takes; throws std::invalid_argument when it cannot.
template <class T>
T ArgAs(const Arg& arg);

std::string ArgToString(const Arg& arg);

}  // namespace engine
