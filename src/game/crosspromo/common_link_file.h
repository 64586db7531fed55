#pragma once

#include <string>
#include <string_view>

namespace game {

// The cached cross-promotion data file: one text stored as a single string object of the .NET
// binary serialization format (a header record, a string record whose UTF-8 bytes follow their
// length in 7-bit variable-length encoding, and an end record), so caches written by the maker's
// other apps stay readable.
class CommonLinkFile {
  public:
    static constexpr std::string_view FileName = "CommonLink.save";

    static std::string Encode(std::string_view text);
    // The text of a file holding exactly one string; false with the reason in `error` for
    // anything else (a damaged, truncated or foreign file). Every length is checked against the
    // bytes that remain before it is used.
    static bool Decode(std::string_view file, std::string& text, std::string& error);
};

}  // namespace game
