/*
 * Checks the static Prefs calls, which work on one current store at a time. A first access opens
 * that store in the app's data folder, while Open switches to a given folder and saves what the
 * previous store still had pending. Going back to a folder shows what reached its disk.
 */
#include "engine/prefs.h"

#include <gtest/gtest.h>

#include "engine/app.h"
#include "engine/log.h"
#include "support/fresh_run.h"
#include "support/temp_folder.h"

namespace {

using engine::Prefs;

class PrefsTest : public ::testing::Test {
  protected:
    void TearDown() override { engine::Log::SetStderrEnabled(true); }

    test::TempFolder first_;
    test::TempFolder second_;
    test::FreshRun run_{{}, test::FreshRunOptions().KeepLog()};
};

TEST_F(PrefsTest, FirstUseOpensTheAppsDataFolder) {
    // Must come before the first access, which fixes the folder.
    engine::App::Get().setDataFolder(first_.path() / "data");
    Prefs::Update(0.0);
    EXPECT_FALSE(Prefs::IsOpen());  // the frame alone opens nothing

    Prefs::SetInt("LevelNum", 5);
    EXPECT_EQ(Prefs::Store().filePath(), first_.path() / "data" / "prefs.bin");
    EXPECT_EQ(Prefs::GetInt("LevelNum", 1), 5);
    // The update at 1.0 starts the save delay, the one at 2.0 is past it and writes.
    Prefs::Update(1.0);
    Prefs::Update(2.0);
    EXPECT_FALSE(Prefs::Store().hasUnsavedChanges());
}

TEST_F(PrefsTest, ReopeningSavesTheOldStoreAndLoadsTheNewFolder) {
    Prefs::Open(first_.path());
    Prefs::SetString("Name", "first");
    Prefs::SetFloat("Volume", 0.5f);

    Prefs::Open(second_.path());  // pending changes of the first folder are saved on the way
    EXPECT_FALSE(Prefs::HasKey("Name"));
    Prefs::SetInt("LevelNum", 2);
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("LevelNum"));

    Prefs::Open(first_.path());
    EXPECT_EQ(Prefs::GetString("Name"), "first");
    EXPECT_EQ(Prefs::GetFloat("Volume"), 0.5f);
    Prefs::DeleteKey("Name");
    EXPECT_TRUE(Prefs::Save());
    Prefs::Close();
    EXPECT_FALSE(Prefs::IsOpen());

    // Close dropped the store, so these answers come from the file.
    Prefs::Open(first_.path());
    EXPECT_FALSE(Prefs::HasKey("Name"));
    EXPECT_TRUE(Prefs::HasKey("Volume"));
}

}  // namespace
