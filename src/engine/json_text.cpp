#include "engine/json_text.h"

#include <vector>

namespace engine {
namespace {

// The library's text without its "[json.exception.kind.N] " tag and, for a syntax error, without
// the line and column that the caller's message gives already.
std::string WithoutPrefix(std::string_view what) {
    if (what.starts_with('[')) {
        if (const size_t end = what.find("] "); end != std::string_view::npos)
            what.remove_prefix(end + 2);
    }
    if (what.starts_with("parse error at ")) {
        if (const size_t end = what.find(": "); end != std::string_view::npos)
            what.remove_prefix(end + 2);
    }
    return std::string(what);
}

// Builds the document as the library's own reader does, and keeps the path to the value being
// read so that a fault can say where it is.
template <class J>
class DocumentBuilder {
  public:
    using number_integer_t = typename J::number_integer_t;
    using number_unsigned_t = typename J::number_unsigned_t;
    using number_float_t = typename J::number_float_t;
    using string_t = typename J::string_t;
    using binary_t = typename J::binary_t;

    DocumentBuilder(J& root, size_t maxDepth) : root_(root), maxDepth_(maxDepth) {}

    bool null() { return Put(J(nullptr)) != nullptr; }
    bool boolean(bool v) { return Put(J(v)) != nullptr; }
    bool number_integer(number_integer_t v) { return Put(J(v)) != nullptr; }
    bool number_unsigned(number_unsigned_t v) { return Put(J(v)) != nullptr; }
    bool number_float(number_float_t v, const string_t&) { return Put(J(v)) != nullptr; }
    bool string(string_t& v) { return Put(J(std::move(v))) != nullptr; }
    bool binary(binary_t& v) { return Put(J::binary(std::move(v))) != nullptr; }

    bool start_object(size_t) { return Open(J::object()); }
    bool key(string_t& k) {
        keys_.back() = k;
        slot_ = &(*open_.back())[k];
        return true;
    }
    bool end_object() { return Close(); }
    bool start_array(size_t) { return Open(J::array()); }
    bool end_array() { return Close(); }

    bool parse_error(size_t byte, const std::string&, const typename J::exception& e) {
        byte_ = byte;
        message_ = WithoutPrefix(e.what());
        return false;
    }

    // The JSON pointer of the value being read ("" for the document itself).
    std::string Pointer() const {
        std::string pointer;
        for (size_t i = 0; i < open_.size(); ++i) {
            const J& container = *open_[i];
            if (container.is_object()) {
                if (!keys_[i]) break;  // no member read yet: the place is the object itself
                pointer += '/';
                for (char c : *keys_[i]) {
                    if (c == '~')
                        pointer += "~0";
                    else if (c == '/')
                        pointer += "~1";
                    else
                        pointer += c;
                }
            } else {
                pointer += '/';
                // An open inner container is the last element already; a value is the next one.
                const size_t inner = i + 1 < open_.size() ? 1 : 0;
                pointer += std::to_string(container.size() - inner);
            }
        }
        return pointer;
    }

    const std::string& message() const { return message_; }
    size_t byte() const { return byte_; }

  private:
    J* Put(J&& value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        J& parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(std::move(value));
            return &parent.back();
        }
        *slot_ = std::move(value);
        return slot_;
    }

    bool Open(J&& container) {
        if (open_.size() >= maxDepth_) {
            message_ = "nested too deeply (more than " + std::to_string(maxDepth_) +
                       " arrays and objects)";
            return false;
        }
        J* placed = Put(std::move(container));
        open_.push_back(placed);
        keys_.emplace_back();
        return true;
    }

    bool Close() {
        open_.pop_back();
        keys_.pop_back();
        return true;
    }

    J& root_;
    size_t maxDepth_;
    std::vector<J*> open_;
    std::vector<std::optional<string_t>> keys_;  // the last key read in each open object
    J* slot_ = nullptr;
    std::string message_;
    size_t byte_ = std::string::npos;
};

// "line 3, column 14" of the byte offset `byte` of `text`.
std::string TextLocation(std::string_view text, size_t byte) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < byte && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

template <class BasicJson>
std::optional<BasicJson> ParseJson(std::string_view text, std::string& error, int maxDepth) {
    BasicJson document;
    DocumentBuilder<BasicJson> builder(document, static_cast<size_t>(maxDepth < 1 ? 1 : maxDepth));
    try {
        if (BasicJson::sax_parse(text, &builder)) return document;
    } catch (const std::exception& e) {
        // The reader reports its faults through the builder; this is memory running out.
        error = std::string("the document: ") + e.what();
        return std::nullopt;
    }
    std::string place;
    // The library counts the byte it stopped on, one past the fault.
    if (builder.byte() != std::string::npos)
        place = TextLocation(text, builder.byte() > 0 ? builder.byte() - 1 : 0);
    const std::string pointer = builder.Pointer();
    if (!pointer.empty()) place += place.empty() ? pointer : " (" + pointer + ")";
    error = (place.empty() ? "the document" : place) + ": " + builder.message();
    return std::nullopt;
}

template std::optional<nlohmann::json> ParseJson<nlohmann::json>(std::string_view, std::string&,
                                                                 int);
template std::optional<nlohmann::ordered_json> ParseJson<nlohmann::ordered_json>(std::string_view,
                                                                                 std::string&, int);

}  // namespace engine
