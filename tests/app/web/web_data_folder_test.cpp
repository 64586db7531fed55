#include "app/web/web_data_folder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

void Write(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// A change time on a whole second plus `ms`: the file system keeps milliseconds.
void Touch(const fs::path& file, int ms) {
    const auto second =
        std::chrono::time_point_cast<std::chrono::seconds>(fs::last_write_time(file));
    fs::last_write_time(file, second + std::chrono::milliseconds(ms));
}

// Each change the game makes to its data folder is seen once: the stored settings rewritten a
// moment later with the same size (a new cash amount), the temp + rename that replaces them,
// the analytics file growing, a file removed, a folder added.
TEST(WebDataFolderTest, SeesEveryKindOfChangeOnce) {
    test::TempFolder dir;
    const fs::path prefs = dir / "prefs.bin";
    Write(prefs, "Cash=100");
    Touch(prefs, 100);
    Write(dir / "analytics.jsonl", "{}\n");
    app::WebDataFolder folder(dir.path().string());
    EXPECT_FALSE(folder.Changed()) << "nothing changed since construction";

    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"the same size rewritten within the same second",
         [&] {
             Write(prefs, "Cash=200");
             Touch(prefs, 350);
         }},
        {"a temp file renamed over the stored one",
         [&] {
             Write(dir / "prefs.bin.tmp", "Cash=300");
             Touch(dir / "prefs.bin.tmp", 600);
             fs::rename(prefs, dir / "prefs.bin.bak");
             fs::rename(dir / "prefs.bin.tmp", prefs);
         }},
        {"a line appended",
         [&] { std::ofstream(dir / "analytics.jsonl", std::ios::app) << "{}\n"; }},
        {"a file removed", [&] { fs::remove(dir / "prefs.bin.bak"); }},
        {"a file in a new folder",
         [&] {
             fs::create_directory(dir / "crosspromo");
             Write(dir / "crosspromo" / "data.json", "{}");
         }},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_TRUE(folder.Changed()) << c.what;
        EXPECT_FALSE(folder.Changed()) << c.what << ", looked at twice";
    }
}

}  // namespace
