// The prefs file as a damaged disk or an older build may leave it. The first byte of an input
// chooses how the rest is used: 0 as the whole file; anything else as a file without its
// checksum, which is put right, so that mutations reach the entry decoder instead of stopping at
// the checksum.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/crc32.h"
#include "engine/prefs_store.h"
#include "support/fuzz_device.h"
#include "support/memory_file_system.h"

namespace {

std::string WithChecksum(std::string_view body) {
    std::string file(body);
    const uint32_t crc = engine::Crc32(body);
    for (int i = 0; i < 4; ++i)
        file.push_back(static_cast<char>((crc >> (8 * i)) & 0xFFu));
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FuzzDevice device;
    device.Reset();
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string_view rest = input.substr(1);
    const std::string file = data[0] == 0 ? std::string(rest) : WithChecksum(rest);

    fuzz::MemoryFileSystem fs;
    const std::filesystem::path folder = "/device/prefs";
    fs.Put(folder / engine::PrefsStore::kFileName, file);
    {
        engine::PrefsStore store(folder, fs);
        // Whatever was read, or set aside, the store saves and reads back.
        store.SetString("fuzz", "saved");
        fuzz::Require(store.Save(), "a loaded store cannot save");
    }
    std::string first;
    {
        engine::PrefsStore again(folder, fs);
        fuzz::Require(again.GetString("fuzz") == "saved", "a saved value does not read back");
        first = *fs.Find(again.filePath());
        again.SetInt("fuzz-count", 1);
        again.DeleteKey("fuzz-count");
        fuzz::Require(again.Save(), "a reloaded store cannot save");
        // The same entries encode to the same bytes.
        fuzz::Require(*fs.Find(again.filePath()) == first, "saving a reloaded store changes it");
    }
    return 0;
}
