/*
 * Holds the prefs in a sorted map and mirrors them to one checksummed binary file with a backup
 * beside it. The constructor loads the main file, or the backup when that fails, then registers
 * listeners that save on focus loss and quit. Setters and deletions raise dirty_ only when the map
 * really changes; Save, called directly, by a listener or by Update after a delay, encodes the
 * whole map and lowers it. Encode and Decode must agree on the layout. A damaged file is renamed
 * aside, and if that fails writable_ blocks later writes.
 */
#include "engine/prefs_store.h"

#include <cstdint>

#include "engine/app.h"
#include "engine/bit_cast.h"
#include "engine/crc32.h"
#include "engine/log.h"

namespace engine {
namespace {

// File layout, little-endian throughout:
//   magic "CSPF", u32 version, u32 entry count,
//   entries: u8 type, u32 key length, key bytes, value (i32 | f32 bits | u32 length + bytes),
//   u32 CRC-32 of everything before it.
constexpr std::string_view kMagic = "CSPF";
constexpr uint32_t kVersion = 1;
// 4 + 4 + 4 = 12 bytes, so with the checksum the smallest valid file, one with no entries, has 16.
constexpr size_t kHeaderSize = kMagic.size() + 4 + 4;
constexpr size_t kChecksumSize = 4;

// These numbers are stored in files, so changing one makes existing files unreadable or misread.
enum EntryType : uint8_t { kInt = 1, kFloat = 2, kString = 3 };

// Shifting out the low byte first gives the same file on any host: 0x01020304 is written as 04 03
// 02 01.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}

void PutBytes(std::string& out, std::string_view bytes) {
    PutU32(out, static_cast<uint32_t>(bytes.size()));
    out.append(bytes);
}

// A bounds-checked cursor. pos_ never passes the end, so the subtractions of pos_ from the size
// cannot wrap. Bytes hands out views into the input, which must outlive them.
class Reader {
  public:
    explicit Reader(std::string_view data) : data_(data) {}

    bool U8(uint8_t& v) {
        if (pos_ >= data_.size()) return false;
        v = static_cast<uint8_t>(data_[pos_++]);
        return true;
    }
    bool U32(uint32_t& v) {
        if (data_.size() - pos_ < 4) return false;
        v = 0;
        for (size_t i = 0; i < 4; ++i)
            v |= uint32_t{static_cast<uint8_t>(data_[pos_ + i])} << (8 * i);
        pos_ += 4;
        return true;
    }
    bool Bytes(std::string_view& v) {
        uint32_t size = 0;
        // Comparing with what remains, rather than adding size to pos_, keeps a huge stored length
        // from overflowing the sum.
        if (!U32(size) || data_.size() - pos_ < size) return false;
        v = data_.substr(pos_, size);
        pos_ += size;
        return true;
    }
    bool AtEnd() const { return pos_ == data_.size(); }

  private:
    std::string_view data_;
    size_t pos_ = 0;
};

template <typename Entries>
std::string Encode(const Entries& entries) {
    std::string out(kMagic);
    PutU32(out, kVersion);
    PutU32(out, static_cast<uint32_t>(entries.size()));
    for (const auto& [key, value] : entries) {
        if (const int* i = std::get_if<int>(&value)) {
            out.push_back(static_cast<char>(kInt));
            PutBytes(out, key);
            PutU32(out, static_cast<uint32_t>(*i));
        } else if (const float* f = std::get_if<float>(&value)) {
            out.push_back(static_cast<char>(kFloat));
            PutBytes(out, key);
            PutU32(out, BitCast<uint32_t>(*f));
        } else {
            out.push_back(static_cast<char>(kString));
            PutBytes(out, key);
            PutBytes(out, std::get<std::string>(value));
        }
    }
    // The checksum is computed before PutU32 appends to the string, so it covers the header and
    // entries but not itself.
    PutU32(out, Crc32(out));
    return out;
}

// Fills `out` from a file's bytes; returns why they are unusable, or an empty string.
template <typename Entries>
std::string Decode(std::string_view data, Entries& out) {
    if (data.empty()) return "empty";
    if (data.size() < kHeaderSize + kChecksumSize) return "too short";
    if (data.substr(0, kMagic.size()) != kMagic) return "not a prefs file";
    // For a 16-byte file the body is the first 12 bytes and the checksum the last 4.
    std::string_view body = data.substr(0, data.size() - kChecksumSize);
    uint32_t stored = 0;
    Reader(data.substr(body.size())).U32(stored);
    if (Crc32(body) != stored) return "checksum mismatch";

    // The size check above guarantees the eight bytes of version and count, so those two reads
    // need no test.
    Reader in(body.substr(kMagic.size()));
    uint32_t version = 0, count = 0;
    in.U32(version);
    in.U32(count);
    if (version != kVersion) return "unsupported version " + std::to_string(version);
    // A count that is too high ends in "truncated entry", one that is too low in "trailing bytes".
    // On either error `out` keeps the entries read so far, and LoadFile clears them.
    for (uint32_t n = 0; n < count; ++n) {
        uint8_t type = 0;
        std::string_view key;
        if (!in.U8(type) || !in.Bytes(key)) return "truncated entry";
        uint32_t bits = 0;
        std::string_view text;
        bool inserted = false;
        switch (type) {
            case kInt:
                if (!in.U32(bits)) return "truncated entry";
                inserted = out.emplace(key, static_cast<int>(bits)).second;
                break;
            case kFloat:
                if (!in.U32(bits)) return "truncated entry";
                inserted = out.emplace(key, BitCast<float>(bits)).second;
                break;
            case kString:
                if (!in.Bytes(text)) return "truncated entry";
                inserted = out.emplace(key, std::string(text)).second;
                break;
            default:
                return "unknown entry type " + std::to_string(type);
        }
        // emplace keeps the first value of a repeated key and reports false. Encode walks a map
        // and cannot write a key twice, so a repeat means a bad file.
        if (!inserted) return "duplicate key";
    }
    if (!in.AtEnd()) return "trailing bytes";
    return {};
}

// Appends to the file name itself, where operator/ would add a path component: prefs.bin becomes
// prefs.bin.bak.
std::filesystem::path WithSuffix(const std::filesystem::path& file, std::string_view suffix) {
    std::filesystem::path p = file;
    p += suffix;
    return p;
}

}  // namespace

// The paths are initialized in the order the class declares them, each built from the one before,
// so reordering those members would break this.
PrefsStore::PrefsStore(std::filesystem::path folder, FileSystem& fs, std::string_view fileName)
    : folder_(std::move(folder)),
      file_(folder_ / fileName),
      backup_(WithSuffix(file_, ".bak")),
      fs_(fs) {
    Load();
    focusListener_ = App::Get().AddFocusListener([this](bool focused) {
        if (!focused) Save();
    });
    quitListener_ = App::Get().AddQuitListener([this] { Save(); });
}

// The listeners capture `this` and must not outlive it. Nothing is saved here; Prefs::Close calls
// Save before it destroys the store.
PrefsStore::~PrefsStore() {
    App::Get().RemoveListener(focusListener_);
    App::Get().RemoveListener(quitListener_);
}

// Null both for an absent key and for a value of another type, which is how the getters fall back
// to their default. The pointer leads into the map, so it is good only until the entry changes.
template <typename T>
const T* PrefsStore::Find(std::string_view key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : std::get_if<T>(&it->second);
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
    const int* v = Find<int>(key);
    return v ? *v : defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
    const float* v = Find<float>(key);
    return v ? *v : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const std::string* v = Find<std::string>(key);
    return v ? *v : std::string(defaultValue);
}

void PrefsStore::SetInt(std::string_view key, int value) {
    Set(key, value);
}

void PrefsStore::SetFloat(std::string_view key, float value) {
    Set(key, value);
}

void PrefsStore::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

void PrefsStore::Set(std::string_view key, Value value) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        entries_.emplace(std::string(key), std::move(value));
    } else if (it->second == value) {
        // Variants are equal only if their types match too, so replacing int 1 with float 1 counts
        // as a change, while storing the same int again causes no write.
        return;
    } else {
        it->second = std::move(value);
    }
    dirty_ = true;
}

bool PrefsStore::HasKey(std::string_view key) const {
    return entries_.contains(key);
}

void PrefsStore::DeleteKey(std::string_view key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    entries_.erase(it);
    dirty_ = true;
}

void PrefsStore::DeleteAll() {
    if (entries_.empty()) return;
    entries_.clear();
    dirty_ = true;
}

bool PrefsStore::Save() {
    // With nothing pending this succeeds without touching the disk, even when writable_ is off.
    if (!dirty_) return true;
    if (!writable_) return false;  // reported when the file could not be set aside
    auto fail = [this](const FileResult& r) {
        Log::Error("Cannot save prefs to " + file_.string() + ": " + r.error);
        return false;
    };
    if (FileResult r = fs_.CreateDirectories(folder_); !r) return fail(r);
    // The current file is a good copy (a damaged one was set aside at load): it becomes the
    // backup. Until the new file is in place there is no main file, and loading falls back to it.
    if (FileResult r = ReplaceFileAtomically(fs_, file_, Encode(entries_), &backup_); !r)
        return fail(r);
    // Reached only after the new file is in place, so a failure leaves the changes pending.
    // Clearing the due time gives the next change its full delay.
    dirty_ = false;
    saveDue_.reset();
    return true;
}

// With the default delay, a change first seen at 10.0 is due at 10.5, and further changes do not
// postpone it. If that save fails at 10.5, the next try comes at 15.5. With a delay of 0 the save
// happens in the same call.
void PrefsStore::Update(double realTimeSeconds) {
    if (!dirty_ || !writable_) return;
    if (!saveDue_) saveDue_ = realTimeSeconds + saveDelay_;
    if (realTimeSeconds >= *saveDue_ && !Save()) {
        saveDue_ = realTimeSeconds + kRetryDelaySeconds;
    }
}

// Decodes into a local map, so entries_ receives only a complete file. Data restored from the
// backup does not set dirty_, so the main file is not written again until something changes. When
// both files are missing the store starts empty without a message.
void PrefsStore::Load() {
    Entries loaded;
    const LoadOutcome primary = LoadFile(file_, loaded);
    if (primary == LoadOutcome::Loaded) {
        entries_ = std::move(loaded);
        return;
    }
    loaded.clear();
    const LoadOutcome backup = LoadFile(backup_, loaded);
    if (backup == LoadOutcome::Loaded) {
        entries_ = std::move(loaded);
        Log::Warning("Prefs restored from backup " + backup_.string());
        return;
    }
    if (primary == LoadOutcome::Damaged || backup == LoadOutcome::Damaged) {
        Log::Error("No good prefs copy in " + folder_.string() + "; starting from defaults");
    }
}

PrefsStore::LoadOutcome PrefsStore::LoadFile(const std::filesystem::path& file, Entries& out) {
    if (!fs_.Exists(file)) return LoadOutcome::Missing;
    std::string data;
    FileResult read = fs_.ReadFile(file, data);
    // A failed read is handled like bad content: its error becomes the reason and the file is set
    // aside.
    std::string reason = read ? Decode(data, out) : read.error;
    if (reason.empty()) return LoadOutcome::Loaded;
    out.clear();
    SetAside(file, reason);
    return LoadOutcome::Damaged;
}

void PrefsStore::SetAside(const std::filesystem::path& file, const std::string& reason) {
    std::filesystem::path aside;
    // Takes the first free number, so earlier damaged copies are kept: if .damaged-1 exists, this
    // one becomes .damaged-2.
    for (int n = 1;; ++n) {
        aside = WithSuffix(file, ".damaged-" + std::to_string(n));
        if (!fs_.Exists(aside)) break;
    }
    const std::string what = "Prefs file " + file.string() + " is damaged (" + reason + ")";
    if (FileResult r = fs_.Rename(file, aside); !r) {
        // Applies to the backup as well as the main file, since a save replaces both.
        writable_ = false;
        Log::Error(what + " and cannot be set aside (" + r.error +
                   "); changes will not be saved this session");
        return;
    }
    fs_.SyncDirectory(folder_);
    Log::Error(what + "; set aside as " + aside.string());
}

}  // namespace engine
