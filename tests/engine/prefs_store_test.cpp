/*
 * Checks that a PrefsStore carries its values from one run to the next, and that a save gone wrong
 * leaves the earlier or the new state on disk. The fixture gives a test its own temporary folder;
 * a store opened there writes prefs.bin, and opening another store on the same folder plays the
 * part of the next run. Faults come from a FaultFileSystem, which counts operations and can fail,
 * tear or crash at a numbered one, so its fields are set before the step under test. MakeOld and
 * MakeNew fill in two known states, and StateOf classifies what a reload finds.
 */
#include "engine/prefs_store.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "engine/app.h"
#include "engine/bit_cast.h"
#include "engine/fault_file_system.h"
#include "engine/log.h"
#include "support/fresh_run.h"
#include "support/temp_folder.h"

namespace {

using engine::App;
using engine::FileSystem;
using engine::Log;
using engine::PrefsStore;
using test::FaultFileSystem;

// Binary mode keeps the bytes untranslated. A file that cannot be opened gives an empty string,
// the same as an empty file, so a test that must tell the two apart also checks exists().
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Two recognisable states: what was on disk before a save, and what the save carries.
enum class State { Defaults, Old, New, Mixed };

// Cash stays unset here: its absence is part of what StateOf requires before it answers Old.
void MakeOld(PrefsStore& s) {
    s.SetInt("LevelNum", 3);
    s.SetString("Name", "old");
}

void MakeNew(PrefsStore& s) {
    s.SetInt("LevelNum", 4);
    s.SetString("Name", "new");
    s.SetFloat("Cash", 12.5f);
}

// Old and New need their whole set of keys to match. LevelNum 4 with Name "old", for example, fits
// no branch and falls through to Mixed. Other keys are not looked at.
State StateOf(const PrefsStore& s) {
    if (!s.HasKey("LevelNum") && !s.HasKey("Name") && !s.HasKey("Cash")) return State::Defaults;
    if (s.GetInt("LevelNum") == 3 && s.GetString("Name") == "old" && !s.HasKey("Cash")) {
        return State::Old;
    }
    if (s.GetInt("LevelNum") == 4 && s.GetString("Name") == "new" && s.GetFloat("Cash") == 12.5f) {
        return State::New;
    }
    return State::Mixed;
}

// EXPECT_EQ compares two const char* by address, not by text, so equal states must come back as
// the same literal from here. Building the text anew on each call would make equal states compare
// unequal.
const char* Name(State s) {
    switch (s) {
        case State::Defaults:
            return "defaults";
        case State::Old:
            return "old";
        case State::New:
            return "new";
        case State::Mixed:
            return "mixed";
    }
    return "?";
}

class PrefsStoreTest : public ::testing::Test {
  protected:
    // The setting is static in Log, so a test that left it off would silence later tests in the
    // same process.
    void TearDown() override { Log::SetStderrEnabled(true); }

    // Declared ahead of folder_, so it is constructed before the folder and destroyed after it.
    test::FreshRun run_{{}};

    // The store goes on using fs after this returns, so a test declares its file system before the
    // store and lets it outlive the store. Returning a unique_ptr lets a test end the store's life
    // at a chosen point.
    std::unique_ptr<PrefsStore> Open(FileSystem& fs = FileSystem::Default()) {
        return std::make_unique<PrefsStore>(folder_.path(), fs);
    }
    // A later run of the program, on the real disk.
    State Reload() { return StateOf(*Open()); }

    // A failed ASSERT here leaves only this helper, not the calling test, which would then run on
    // without the old state on disk.
    void SaveOldState() {
        auto store = Open();
        MakeOld(*store);
        ASSERT_TRUE(store->Save());
    }

    std::filesystem::path Path(std::string_view name) const { return folder_.path() / name; }

    test::TempFolder folder_;
};

TEST_F(PrefsStoreTest, ValuesSurviveIntoTheNextInstance) {
    {
        auto store = Open();
        store->SetInt("LevelNum", 7);
        store->SetFloat("Volume", 0.25f);
        store->SetString("Player", "Ann");
        store->SetInt("Gone", 1);
        store->DeleteKey("Gone");
        EXPECT_EQ(store->GetInt("LevelNum", 1), 7);  // visible before any save
        EXPECT_TRUE(store->hasUnsavedChanges());
        ASSERT_TRUE(store->Save());
        EXPECT_FALSE(store->hasUnsavedChanges());
    }
    auto store = Open();
    EXPECT_EQ(store->GetInt("LevelNum", 1), 7);
    EXPECT_EQ(store->GetFloat("Volume", 1.0f), 0.25f);
    EXPECT_EQ(store->GetString("Player"), "Ann");
    EXPECT_FALSE(store->HasKey("Gone"));
    EXPECT_EQ(store->GetInt("Absent", 42), 42);
    EXPECT_EQ(store->GetString("Absent", "none"), "none");
    // This also covers the very first Open, which found no file: a missing prefs file is not an
    // error.
    EXPECT_EQ(Log::ErrorCount(), 0);

    store->DeleteAll();
    // The earlier values now sit in the backup, yet the reload must give defaults: a saved empty
    // store counts as a good file and must not fall back to the backup.
    ASSERT_TRUE(store->Save());
    EXPECT_EQ(Reload(), State::Defaults);
}

TEST_F(PrefsStoreTest, ReadingAsAnotherTypeGivesTheDefault) {
    {
        auto store = Open();
        store->SetInt("i", 5);
        store->SetFloat("f", 2.5f);
        store->SetString("s", "7");
        store->SetString("replaced", "text");
        store->SetInt("replaced", 9);  // a set replaces the type as well
        ASSERT_TRUE(store->Save());
    }
    auto store = Open();
    // The defaults passed here differ from the stored values, so a conversion would show: 5 read
    // as a float must give -1, not 5.
    EXPECT_EQ(store->GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(store->GetString("i", "d"), "d");
    EXPECT_EQ(store->GetInt("f", -1), -1);
    // The text "7" is not parsed as a number.
    EXPECT_EQ(store->GetInt("s", -1), -1);
    EXPECT_EQ(store->GetInt("replaced", -1), 9);
    EXPECT_EQ(store->GetString("replaced", "d"), "d");
    EXPECT_TRUE(store->HasKey("s"));
}

TEST_F(PrefsStoreTest, KeysAndValuesOfAnyBytesRoundTrip) {
    using namespace std::string_literals;
    // The s suffix keeps all three characters; built from a plain literal, the string would end at
    // the NUL and hold just "a".
    const std::string nul = "a\0b"s;
    const std::string invalidUtf8 = "\xff\xfe\xc3\x28\x80"s;
    // Longer than 65535 bytes, so a length kept in 16 bits would cut it short.
    const std::string big(100000, '\x01');
    const float floats[] = {
        -0.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max()};
    {
        auto store = Open();
        store->SetString(nul, invalidUtf8);
        store->SetString(invalidUtf8, nul);
        store->SetString("", "empty key");
        store->SetString("empty value", "");
        store->SetString("big", big);
        store->SetInt("min", INT_MIN);
        store->SetInt("max", INT_MAX);
        for (size_t i = 0; i < std::size(floats); ++i)
            store->SetFloat("f" + std::to_string(i), floats[i]);
        ASSERT_TRUE(store->Save());
    }
    auto store = Open();
    EXPECT_EQ(store->GetString(nul), invalidUtf8);
    EXPECT_EQ(store->GetString(invalidUtf8), nul);
    EXPECT_FALSE(store->HasKey("a"));  // the NUL is part of the key, not its end
    EXPECT_EQ(store->GetString(""), "empty key");
    EXPECT_TRUE(store->HasKey("empty value"));
    EXPECT_EQ(store->GetString("empty value", "d"), "");
    EXPECT_EQ(store->GetString("big"), big);
    EXPECT_EQ(store->GetInt("min"), INT_MIN);
    EXPECT_EQ(store->GetInt("max"), INT_MAX);
    for (size_t i = 0; i < std::size(floats); ++i) {
        // Compares bit patterns, because NaN is unequal to itself and -0.0f == 0.0f would hide a
        // lost sign.
        EXPECT_EQ(engine::BitCast<uint32_t>(store->GetFloat("f" + std::to_string(i))),
                  engine::BitCast<uint32_t>(floats[i]))
            << i;
    }
}

TEST_F(PrefsStoreTest, BurstOfChangesIsWrittenOnceWithinASecond) {
    FaultFileSystem fs;  // no faults: it only counts
    auto store = Open(fs);
    const double frame = 1.0 / 60.0;
    double now = 100.0;
    store->Update(now);
    EXPECT_EQ(fs.writes, 0);  // nothing changed

    // A change every frame for 0.3 s, then quiet.
    for (int i = 0; i < 18; ++i, now += frame) {
        // The 18 frames take the clock from 100.0 to about 100.3 and leave Counter at 17. No write
        // may happen during the burst, and the single write that follows must carry that last
        // value.
        store->SetInt("Counter", i);
        store->Update(now);
    }
    EXPECT_EQ(fs.writes, 0);
    for (; now < 101.0; now += frame)
        store->Update(now);
    EXPECT_EQ(fs.writes, 1);
    EXPECT_EQ(Open()->GetInt("Counter"), 17);

    // Setting what is already there is no change; a later change makes a second write.
    store->SetInt("Counter", 17);
    // Two quiet seconds are longer than the save delay, so a store that took the equal value for a
    // change would have written by the end of them.
    for (double end = now + 2.0; now < end; now += frame)
        store->Update(now);
    EXPECT_EQ(fs.writes, 1);
    store->SetInt("Counter", 18);
    for (double end = now + 1.0; now < end; now += frame)
        store->Update(now);
    EXPECT_EQ(fs.writes, 2);
    EXPECT_EQ(Open()->GetInt("Counter"), 18);
}

// A page may be closed at any moment and runs slow frames (its clock advancing a tenth of a second
// per frame at most): a change must not wait for later frames there, yet a failing disk is still
// not hammered.
TEST_F(PrefsStoreTest, WithoutASaveDelayEachChangeIsWrittenAtTheNextUpdate) {
    FaultFileSystem fs;
    // Operations are numbered from 1, and a failed write still counts in fs.writes. The writes at
    // 10.0 and 10.1 succeed, the one at 10.2 fails.
    fs.failWrite = 3;
    auto store = Open(fs);
    store->SetSaveDelay(0);
    store->SetInt("LevelNum", 2);
    store->Update(10.0);
    EXPECT_EQ(fs.writes, 1);
    store->SetInt("Cash", 100);
    store->Update(10.1);
    EXPECT_EQ(fs.writes, 2);
    EXPECT_EQ(Open()->GetInt("Cash"), 100);

    store->SetInt("Cash", 200);
    store->Update(10.2);  // the third write fails
    // The change is still pending and the save delay is zero, but after a failure the retry delay
    // takes over, so the count stays at 3 until 10.2 plus that delay.
    store->Update(10.3);
    EXPECT_EQ(fs.writes, 3);
    store->Update(10.2 + PrefsStore::kRetryDelaySeconds);
    EXPECT_EQ(fs.writes, 4);
    EXPECT_EQ(Open()->GetInt("Cash"), 200);
}

TEST_F(PrefsStoreTest, FailedSaveIsRetriedLater) {
    FaultFileSystem fs;
    fs.failWrite = 1;
    auto store = Open(fs);
    MakeNew(*store);
    // The first Update after a change only starts the wait; the write comes once kSaveDelaySeconds
    // have passed on the clock handed to Update.
    store->Update(0.0);
    store->Update(PrefsStore::kSaveDelaySeconds);
    EXPECT_EQ(fs.writes, 1);
    EXPECT_TRUE(Log::Contains("Cannot save prefs to " + Path("prefs.bin").string()));
    EXPECT_TRUE(store->hasUnsavedChanges());
    store->Update(1.0);  // not hammering the disk every frame
    EXPECT_EQ(fs.writes, 1);
    // The retry delay runs from the failed attempt, not from the change, hence the sum of both
    // constants.
    store->Update(PrefsStore::kSaveDelaySeconds + PrefsStore::kRetryDelaySeconds);
    EXPECT_EQ(fs.writes, 2);
    EXPECT_FALSE(store->hasUnsavedChanges());
    EXPECT_EQ(Reload(), State::New);
}

TEST_F(PrefsStoreTest, SavesOnFocusLossAndOnQuit) {
    auto store = Open();
    store->SetInt("LevelNum", 2);
    // Gaining focus must not save; only losing it does.
    App::Get().NotifyFocus(true);
    EXPECT_FALSE(std::filesystem::exists(Path("prefs.bin")));
    App::Get().NotifyFocus(false);
    EXPECT_EQ(Open()->GetInt("LevelNum"), 2);

    store->SetInt("LevelNum", 3);
    App::Get().NotifyQuit();
    EXPECT_EQ(Open()->GetInt("LevelNum"), 3);

    // App outlives the store, so a listener still registered after this would be called on a
    // destroyed object.
    store.reset();
    App::Get().NotifyQuit();  // a destroyed store no longer listens
}

// Each save that goes wrong leaves on disk either what was there before or the whole new state;
// after a failure that the store sees, a later save carries the new state.
struct FaultCase {
    // Also becomes the last part of the test's name, so it has to be unique and made of letters,
    // digits or underscores.
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*arrange)(FaultFileSystem&);
    // What Save returns, which is not the same as what reached the disk: a torn write reports
    // success and still loses the new state.
    bool saveReports;
    State reloads;
    bool damageReported;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FaultCase. Without it a failure would print the struct's raw bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class PrefsFaultTest : public PrefsStoreTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(PrefsFaultTest, ReloadsTheOldOrTheNewState) {
    const FaultCase& c = GetParam();
    // Runs on the real disk, so the numbered faults count from the first operation of the store
    // under test.
    SaveOldState();
    FaultFileSystem fs;
    c.arrange(fs);
    auto store = Open(fs);
    MakeNew(*store);
    EXPECT_EQ(store->Save(), c.saveReports);
    EXPECT_EQ(store->hasUnsavedChanges(), !c.saveReports);

    EXPECT_EQ(Name(Reload()), Name(c.reloads));
    const std::string damaged = "Prefs file " + Path("prefs.bin").string() + " is damaged";
    EXPECT_EQ(Log::Contains(damaged), c.damageReported);
    // In each case one good copy survives, either prefs.bin or its backup, so falling back to
    // defaults would be wrong.
    EXPECT_FALSE(Log::Contains("starting from defaults"));

    // A crashed file system cannot save again, and after a torn write the store believes it has
    // saved. In the remaining failures the fault hits one numbered operation, so the second save
    // gets through.
    if (!fs.crashed && !c.saveReports) {
        ASSERT_TRUE(store->Save());
        EXPECT_EQ(Reload(), State::New);
    }
}

// The values after the lambda are what Save returns, what a reload finds and whether damage is
// logged. Rename 1 moves the old file to the backup, rename 2 puts the new one in place. A failed
// folder flush still counts as a saved state, since both renames are done by then.
INSTANTIATE_TEST_SUITE_P(
    Faults, PrefsFaultTest,
    ::testing::Values(FaultCase{"NoFault", [](FaultFileSystem&) {}, true, State::New, false},
                      FaultCase{"WriteFails", [](FaultFileSystem& f) { f.failWrite = 1; }, false,
                                State::Old, false},
                      FaultCase{"WriteTornToNothing",
                                [](FaultFileSystem& f) {
                                    f.tornWrite = 1;
                                    f.tornWriteKeeps = 0;
                                },
                                true, State::Old, true},
                      FaultCase{"WriteTornMidEntry",
                                [](FaultFileSystem& f) {
                                    f.tornWrite = 1;
                                    f.tornWriteKeeps = 20;
                                },
                                true, State::Old, true},
                      FaultCase{"BackupRenameFails", [](FaultFileSystem& f) { f.failRename = 1; },
                                false, State::Old, false},
                      FaultCase{"MainRenameFails", [](FaultFileSystem& f) { f.failRename = 2; },
                                false, State::Old, false},
                      FaultCase{"CrashBeforeBackupRename",
                                [](FaultFileSystem& f) { f.crashBeforeRename = 1; }, false,
                                State::Old, false},
                      FaultCase{"CrashBeforeMainRename",
                                [](FaultFileSystem& f) { f.crashBeforeRename = 2; }, false,
                                State::Old, false},
                      FaultCase{"FolderFlushFails", [](FaultFileSystem& f) { f.failSync = 1; },
                                true, State::New, false}),
    [](const ::testing::TestParamInfo<FaultCase>& caseInfo) {
        return std::string(caseInfo.param.name);
    });

TEST_F(PrefsStoreTest, CrashAtAnyStepOfASaveLeavesTheOldOrTheNewState) {
    FaultFileSystem counter;
    {
        auto store = Open(counter);
        MakeOld(*store);
        ASSERT_TRUE(store->Save());
        // Drops the changes made by the first save, so that steps counts just those of a save over
        // an existing file.
        counter.changes = 0;
        MakeNew(*store);
        ASSERT_TRUE(store->Save());  // a save over an existing file, step by step
    }
    const int steps = counter.changes;
    ASSERT_GE(steps, 4);  // write, two renames, folder flush at least

    bool sawOld = false;
    bool sawNew = false;
    // Repeats the same save once per counted change, with the crash one step later each time. The
    // folder is rebuilt first, since the last round left its own files behind.
    for (int crashAt = 1; crashAt <= steps; ++crashAt) {
        SCOPED_TRACE("crash at change " + std::to_string(crashAt));
        std::filesystem::remove_all(folder_.path());
        std::filesystem::create_directories(folder_.path());
        SaveOldState();
        Log::ClearCaptured();

        FaultFileSystem fs;
        fs.crashAtChange = crashAt;
        {
            auto store = Open(fs);
            MakeNew(*store);
            // The result is ignored because the crash may fall before or after the new file is in
            // place; the reload decides.
            store->Save();
        }
        const State s = Reload();
        ASSERT_TRUE(s == State::Old || s == State::New) << Name(s);
        EXPECT_FALSE(sawNew && s == State::Old);  // once the new file is in place, it stays
        sawOld = sawOld || s == State::Old;
        sawNew = sawNew || s == State::New;
        EXPECT_FALSE(Log::Contains("damaged"));
        // And the run after that still sees the same.
        EXPECT_EQ(Reload(), s);
    }
    // Seeing only one state would mean that the crash points did not span the moment when the new
    // file replaces the old.
    EXPECT_TRUE(sawOld && sawNew);
}

TEST_F(PrefsStoreTest, DamagedFileIsSetAsideAndTheBackupUsed) {
    // Two saves leave the new state in prefs.bin and the old one in prefs.bin.bak, so a reload
    // that gives Old proves that the backup was read.
    SaveOldState();
    {
        auto store = Open();
        MakeNew(*store);
        ASSERT_TRUE(store->Save());
    }
    const std::string good = ReadBytes(Path("prefs.bin"));
    const std::string backup = ReadBytes(Path("prefs.bin.bak"));

    // Every truncation and every single flipped byte is caught.
    std::vector<std::string> damages;
    for (size_t k = 0; k < good.size(); ++k)
        damages.push_back(good.substr(0, k));
    for (size_t i = 0; i < good.size(); ++i) {
        std::string flipped = good;
        // XOR with 0x10 flips one bit and so changes any byte: 'a' (0x61) becomes 'q' (0x71).
        flipped[i] = static_cast<char>(flipped[i] ^ 0x10);
        damages.push_back(flipped);
    }
    for (size_t d = 0; d < damages.size(); ++d) {
        // For a file of n bytes, a number d below n means the file was cut to d bytes; from n on,
        // byte d - n was flipped.
        SCOPED_TRACE("damage " + std::to_string(d));
        std::filesystem::remove_all(folder_.path());
        std::filesystem::create_directories(folder_.path());
        WriteBytes(Path("prefs.bin"), damages[d]);
        WriteBytes(Path("prefs.bin.bak"), backup);
        Log::ClearCaptured();

        ASSERT_EQ(Name(Reload()), Name(State::Old));
        EXPECT_TRUE(Log::Contains("Prefs file " + Path("prefs.bin").string() + " is damaged"));
        EXPECT_TRUE(Log::Contains("set aside as " + Path("prefs.bin.damaged-1").string()));
        EXPECT_EQ(ReadBytes(Path("prefs.bin.damaged-1")), damages[d]);
        EXPECT_FALSE(std::filesystem::exists(Path("prefs.bin")));
    }
}

TEST_F(PrefsStoreTest, EmptyFileWithoutBackupIsReportedKeptAndNotOverwritten) {
    WriteBytes(Path("prefs.bin"), "");
    {
        auto store = Open();
        EXPECT_EQ(StateOf(*store), State::Defaults);
        EXPECT_TRUE(Log::Contains("Prefs file " + Path("prefs.bin").string() +
                                  " is damaged (empty); set aside as " +
                                  Path("prefs.bin.damaged-1").string()));
        EXPECT_TRUE(Log::Contains("No good prefs copy in " + folder_.path().string() +
                                  "; starting from defaults"));
        MakeNew(*store);
        ASSERT_TRUE(store->Save());
    }
    EXPECT_TRUE(std::filesystem::exists(Path("prefs.bin.damaged-1")));
    EXPECT_EQ(Reload(), State::New);

    // A second damaged file does not replace the first one set aside.
    WriteBytes(Path("prefs.bin"), "garbage that is long enough to look like a header");
    // With both copies bad there is nothing to fall back on. Each file name has its own numbering:
    // prefs.bin gets -2 because -1 is taken, while the backup starts at -1.
    WriteBytes(Path("prefs.bin.bak"), "");
    EXPECT_EQ(Reload(), State::Defaults);
    EXPECT_TRUE(std::filesystem::exists(Path("prefs.bin.damaged-2")));
    EXPECT_TRUE(std::filesystem::exists(Path("prefs.bin.bak.damaged-1")));
    EXPECT_EQ(ReadBytes(Path("prefs.bin.damaged-1")), "");
}

TEST_F(PrefsStoreTest, DamagedFileThatCannotBeSetAsideIsNeverOverwritten) {
    const std::string garbage = "CSPF not really a prefs file at all";
    WriteBytes(Path("prefs.bin"), garbage);
    FaultFileSystem fs;
    // Here the first rename is the one that sets the damaged file aside while the store opens, so
    // the fault must be in place before Open.
    fs.failRename = 1;
    auto store = Open(fs);
    EXPECT_TRUE(Log::Contains("cannot be set aside"));
    MakeNew(*store);
    EXPECT_EQ(StateOf(*store), State::New);  // the session goes on in memory
    EXPECT_FALSE(store->Save());
    // Forty updates up to 19.5 s, then a quit, give both the timed and the quit-time save a chance
    // to run. Failed writes count too, so zero means that none was even tried.
    for (double t = 0; t < 20.0; t += 0.5)
        store->Update(t);
    App::Get().NotifyQuit();
    EXPECT_EQ(fs.writes, 0);
    EXPECT_EQ(ReadBytes(Path("prefs.bin")), garbage);
}

TEST_F(PrefsStoreTest, ChildProcessWritesWhatTheParentReads) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        PrefsStore store(folder_.path(), FileSystem::Default());
        MakeNew(store);
        const bool saved = store.Save();
        store.SetInt("LevelNum", 99);  // lost: the process ends without saving
        // _exit skips destructors and exit handlers, so the child neither tears down the fixture
        // it shares by copy nor returns into the test runner.
        _exit(saved ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(Reload(), State::New);
}

TEST_F(PrefsStoreTest, ProcessKilledWhileSavingLeavesAConsistentState) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeFds[0]);
        PrefsStore store(folder_.path(), FileSystem::Default());
        for (int i = 1;; ++i) {
            // a, b and c derive from the same i, so values from two different saves would
            // disagree: a = 1203 requires c = 1203 and a b of 203 characters.
            store.SetInt("a", i);
            store.SetString("b", std::string(static_cast<size_t>(i % 500), 'x'));
            store.SetInt("c", i);
            if (!store.Save()) _exit(1);
            // Sent after the first completed save, so the parent cannot kill the child before a
            // good file exists; this is why a must be at least 1.
            if (i == 1 && write(pipeFds[1], "s", 1) != 1) _exit(1);
        }
    }
    // With the parent's write end closed, read returns 0 if the child dies early instead of
    // blocking for good.
    close(pipeFds[1]);
    char ready = 0;
    ASSERT_EQ(read(pipeFds[0], &ready, 1), 1);
    close(pipeFds[0]);
    // Gives the child 20 ms of further saves, so that the kill lands at an arbitrary point among
    // them.
    usleep(20000);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child that ended itself because Save failed would show as exited, not signalled, and fail
    // here.
    ASSERT_TRUE(WIFSIGNALED(status));

    auto store = Open();
    const int a = store->GetInt("a");
    EXPECT_GE(a, 1);
    EXPECT_EQ(store->GetInt("c"), a);
    EXPECT_EQ(store->GetString("b").size(), static_cast<size_t>(a % 500));
    EXPECT_FALSE(Log::Contains("damaged"));
}

}  // namespace
