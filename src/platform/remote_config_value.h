#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// One remote value. Every value is kept as text and converted on reading, as remote
// configuration services do: a JSON 1 reads as the long 1, the boolean true and the text "1".
class RemoteConfigValue {
  public:
    // Static: the key is absent and the value is the type's zero.
    enum class Source { Static, Remote };

    RemoteConfigValue() = default;
    RemoteConfigValue(std::string text, Source source) : text_(std::move(text)), source_(source) {}

    const std::string& StringValue() const { return text_; }
    Source source() const { return source_; }

    // No value when the text does not convert. A long is a decimal integer (an integral number
    // such as "2.0" counts); a boolean is, ignoring case, one of 1 true t yes y on or one of
    // 0 false f no n off and the empty text. Surrounding spaces are ignored.
    std::optional<int64_t> AsLong() const;
    std::optional<bool> AsBoolean() const;
    std::optional<double> AsDouble() const;

    // The same with the type's zero for a value that does not convert.
    int64_t LongValue() const { return AsLong().value_or(0); }
    bool BooleanValue() const { return AsBoolean().value_or(false); }
    double DoubleValue() const { return AsDouble().value_or(0.0); }

  private:
    std::string text_;
    Source source_ = Source::Static;
};

}  // namespace platform
