/*
 * Converts the variant argument to text or to the type an operation asks for. Each ArgAs tries the
 * held alternatives in turn and returns at the first that fits; whatever falls through ends in
 * Fail, which throws with the argument's text in the message.
 */
#include "engine/arg.h"

#include <cstdio>
#include <stdexcept>

#include "engine/narrow_number.h"

namespace engine {
namespace {

[[noreturn]] void Fail(const char* want, const Arg& arg) {
    throw std::invalid_argument(std::string("argument '") + ArgToString(arg) + "' is not " + want);
}

}  // namespace

std::string ArgToString(const Arg& arg) {
    struct V {
        std::string operator()(std::monostate) const { return ""; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(float f) const {
            char buf[32];
            // %g keeps six significant digits: 2.0 gives "2", and 1234567 gives "1.23457e+06".
            std::snprintf(buf, sizeof buf, "%g", static_cast<double>(f));
            return buf;
        }
        std::string operator()(const std::string& s) const { return s; }
    };
    return std::visit(V{}, arg);
}

template <>
int ArgAs<int>(const Arg& arg) {
    if (auto* i = std::get_if<int>(&arg)) return *i;
    if (auto* f = std::get_if<float>(&arg)) {
        // A float that NarrowNumber turns down matches none of the later branches and so reaches
        // Fail.
        if (const auto i = NarrowNumber<int>(*f)) return *i;
    }
    if (auto* b = std::get_if<bool>(&arg)) return *b ? 1 : 0;
    if (auto* s = std::get_if<std::string>(&arg)) {
        size_t used = 0;
        try {
            int v = std::stoi(*s, &used);
            // The whole text must be used: "12abc" stops after 2 of 5 characters and is refused.
            // Empty or out-of-range text makes stoi throw, which ends in Fail too.
            if (used == s->size()) return v;
        } catch (const std::exception&) {
        }
    }
    Fail("an int", arg);
}

template <>
float ArgAs<float>(const Arg& arg) {
    if (auto* f = std::get_if<float>(&arg)) return *f;
    // Ints beyond 2^24 may round: 16777217 becomes 16777216.
    if (auto* i = std::get_if<int>(&arg)) return static_cast<float>(*i);
    if (auto* b = std::get_if<bool>(&arg)) return *b ? 1.f : 0.f;
    if (auto* s = std::get_if<std::string>(&arg)) {
        size_t used = 0;
        try {
            float v = std::stof(*s, &used);
            if (used == s->size()) return v;
        } catch (const std::exception&) {
        }
    }
    Fail("a float", arg);
}

template <>
bool ArgAs<bool>(const Arg& arg) {
    if (auto* b = std::get_if<bool>(&arg)) return *b;
    if (auto* i = std::get_if<int>(&arg)) return *i != 0;
    if (auto* f = std::get_if<float>(&arg)) return *f != 0.f;
    if (auto* s = std::get_if<std::string>(&arg)) {
        // Only these exact spellings count, so "True" or "2" fails, although an int 2 is true.
        if (*s == "true" || *s == "1") return true;
        if (*s == "false" || *s == "0") return false;
    }
    Fail("a bool", arg);
}

template <>
std::string ArgAs<std::string>(const Arg& arg) {
    // No argument is an error here, while an empty string is a valid value.
    if (std::holds_alternative<std::monostate>(arg)) Fail("a string", arg);
    return ArgToString(arg);
}

}  // namespace engine
