/*
 * Checks the saved game values against a real preferences store kept in a temporary folder. Each
 * test starts from an empty store, writes through GlobalValues or straight into the preferences,
 * and compares what the two report. Together the tests fix the defaults, the key names, the
 * absence of caching and survival across a close and reopen.
 */
#include "game/gameplay/global_values.h"

#include <gtest/gtest.h>

#include "engine/app.h"
#include "engine/prefs.h"
#include "support/fresh_run.h"
#include "support/temp_folder.h"

namespace {

using game::GlobalValues;

class GlobalValuesTest : public ::testing::Test {
  protected:
    // Declared before run_, whose initialiser takes this folder's path; members are initialised in
    // declaration order.
    test::TempFolder data_;
    test::FreshRun run_{data_.path(), test::FreshRunOptions().OpenPrefs()};
};

TEST_F(GlobalValuesTest, AFreshInstallationStartsAtLevelZeroWithCarZeroAndFiftyCash) {
    EXPECT_EQ(GlobalValues::LevelNum(), 0);
    EXPECT_EQ(GlobalValues::LevelNumText(), 0);
    EXPECT_EQ(GlobalValues::CarNum(), 0);
    EXPECT_EQ(GlobalValues::Cash(), 50);
    // The 50 is a default supplied on reading: asking for the cash must not store it.
    EXPECT_FALSE(engine::Prefs::HasKey("Cash"));
}

TEST_F(GlobalValuesTest, EachValueLivesUnderItsKeyAndIsReadAfreshEveryTime) {
    struct Case {
        const char* key;
        int (*read)();
        void (*write)(int);
    };
    for (const Case& c :
         {Case{"LevelNum", &GlobalValues::LevelNum, &GlobalValues::SetLevelNum},
          Case{"LevelNumText", &GlobalValues::LevelNumText, &GlobalValues::SetLevelNumText},
          Case{"CarNum", &GlobalValues::CarNum, &GlobalValues::SetCarNum},
          Case{"Cash", &GlobalValues::Cash, &GlobalValues::SetCash}}) {
        c.write(7);
        // The fallback of -1 differs from the written 7, so a missing or misspelt key shows up.
        EXPECT_EQ(engine::Prefs::GetInt(c.key, -1), 7) << c.key;
        EXPECT_EQ(c.read(), 7) << c.key;
        // Written behind its back: no cached value.
        engine::Prefs::SetInt(c.key, 12);
        EXPECT_EQ(c.read(), 12) << c.key;
    }
}

TEST_F(GlobalValuesTest, ValuesOutliveTheProgramRun) {
    GlobalValues::SetCash(230);
    GlobalValues::SetLevelNum(4);
    engine::Prefs::Close();
    engine::Prefs::Open(data_.path());
    EXPECT_EQ(GlobalValues::Cash(), 230);
    EXPECT_EQ(GlobalValues::LevelNum(), 4);
}

}  // namespace
