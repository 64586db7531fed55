/*
 * Packs one text into a small binary record file and unpacks it again. Encode writes a header
 * record, a string record and an end record in that order; Decode walks the same order through a
 * Reader, whose position moves forward as reads succeed. Both sides share the record constants, so
 * changing one changes what is written and what is accepted.
 */
#include "game/crosspromo/common_link_file.h"

#include <cstdint>

namespace game {
namespace {

constexpr uint8_t kHeaderRecord = 0;
constexpr uint8_t kStringRecord = 6;
constexpr uint8_t kEndRecord = 11;
constexpr int32_t kObjectId = 1;
constexpr int32_t kHeaderId = -1;
constexpr int32_t kMajorVersion = 1;
constexpr int32_t kMinorVersion = 0;

void PutInt32(std::string& out, int32_t value) {
    const auto u = static_cast<uint32_t>(value);
    // Lowest byte first, whatever the machine's own order: 1 becomes 01 00 00 00 and -1 becomes
    // four FF bytes.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<char>((u >> shift) & 0xFF));
}

// Reads the file front to back; every read checks what remains first.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    // The position never passes the end, so this subtraction cannot wrap.
    size_t remaining() const { return bytes_.size() - pos_; }

    bool Byte(uint8_t& out) {
        if (remaining() < 1) return false;
        out = static_cast<uint8_t>(bytes_[pos_++]);
        return true;
    }
    bool Int32(int32_t& out) {
        if (remaining() < 4) return false;
        uint32_t u = 0;
        // Going through uint8_t first matters where char is signed: a byte of 0x80 or more would
        // otherwise spread its sign over the higher bits.
        for (size_t i = 0; i < 4; ++i)
            u |= static_cast<uint32_t>(static_cast<uint8_t>(bytes_[pos_ + i])) << (8 * i);
        pos_ += 4;
        out = static_cast<int32_t>(u);
        return true;
    }
    // At most five groups of seven bits, and a value that fits a 32-bit signed length.
    bool Length(uint32_t& out) {
        out = 0;
        for (int group = 0; group < 5; ++group) {
            uint8_t b = 0;
            if (!Byte(b)) return false;
            // The fifth group is shifted by 28, so only its low three bits fit below bit 31.
            if (group == 4 && (b & 0x78)) return false;  // past 31 bits
            out |= static_cast<uint32_t>(b & 0x7F) << (7 * group);
            if (!(b & 0x80)) return true;
        }
        return false;
    }
    bool Bytes(size_t count, std::string& out) {
        // Comparing with what remains, rather than adding count to the position, cannot overflow.
        if (remaining() < count) return false;
        out.assign(bytes_.substr(pos_, count));
        pos_ += count;
        return true;
    }

  private:
    std::string_view bytes_;
    size_t pos_ = 0;
};

}  // namespace

std::string CommonLinkFile::Encode(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 32);
    out.push_back(static_cast<char>(kHeaderRecord));
    PutInt32(out, kObjectId);  // the root object is the string below
    PutInt32(out, kHeaderId);
    PutInt32(out, kMajorVersion);
    PutInt32(out, kMinorVersion);
    out.push_back(static_cast<char>(kStringRecord));
    PutInt32(out, kObjectId);
    // Lowest seven bits first, with the high bit marking that more follow: 300 gives AC 02, read
    // back as 44 + (2 << 7). The loop tests its end inside, so an empty text still writes one zero
    // length byte.
    for (size_t n = text.size();; n >>= 7) {
        const auto group = static_cast<uint8_t>(n & 0x7F);
        if (n < 0x80) {
            out.push_back(static_cast<char>(group));
            break;
        }
        out.push_back(static_cast<char>(group | 0x80));
    }
    out.append(text);
    out.push_back(static_cast<char>(kEndRecord));
    return out;
}

bool CommonLinkFile::Decode(std::string_view file, std::string& text, std::string& error) {
    Reader in(file);
    uint8_t record = 0;
    int32_t rootId = 0, headerId = 0, major = 0, minor = 0;
    // The header id is read only to move past it; its value is not compared.
    if (!in.Byte(record) || record != kHeaderRecord || !in.Int32(rootId) || !in.Int32(headerId) ||
        !in.Int32(major) || !in.Int32(minor)) {
        error = "no serialization header";
        return false;
    }
    if (major != kMajorVersion || minor != kMinorVersion) {
        error = "serialization version " + std::to_string(major) + "." + std::to_string(minor);
        return false;
    }
    int32_t objectId = 0;
    // The string must carry the id that this file's header names as root, which need not be the
    // one Encode writes.
    if (!in.Byte(record) || record != kStringRecord || !in.Int32(objectId) || objectId != rootId) {
        error = "content is not a single string";
        return false;
    }
    uint32_t length = 0;
    if (!in.Length(length)) {
        error = "damaged string length";
        return false;
    }
    std::string body;
    if (!in.Bytes(length, body)) {
        error = "string of " + std::to_string(length) + " bytes runs past the end of the file";
        return false;
    }
    if (!in.Byte(record) || record != kEndRecord || in.remaining() != 0) {
        error = "content is not a single string";
        return false;
    }
    // The output is assigned only here, so a failed decode leaves the caller's text as it was.
    text = std::move(body);
    return true;
}

}  // namespace game
