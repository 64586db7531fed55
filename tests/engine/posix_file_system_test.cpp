/*
 * Drives a PosixFileSystem against real files in a temporary folder, checking both the returned
 * result and what is then on disk. The fixture is built anew for each test, so neither test relies
 * on the other's files. Failures are expected as results that test false and carry a message.
 */
#include "engine/posix_file_system.h"

#include <gtest/gtest.h>

#include "support/temp_folder.h"

namespace {

using namespace std::string_literals;

class PosixFileSystemTest : public ::testing::Test {
  protected:
    engine::PosixFileSystem fs_;
    test::TempFolder folder_;
};

TEST_F(PosixFileSystemTest, WritesReadsRenamesAndRemoves) {
    const auto a = folder_.path() / "a";
    const auto b = folder_.path() / "b";
    // The s suffix keeps the bytes after the embedded zero, giving 4 + 40000 = 40004 bytes; a
    // plain C string would end after "x".
    const std::string bytes = "x\0\xff\n"s + std::string(40000, 'y');  // past one read buffer
    ASSERT_TRUE(fs_.WriteFileSynced(a, bytes));
    std::string read;
    ASSERT_TRUE(fs_.ReadFile(a, read));
    EXPECT_EQ(read, bytes);

    ASSERT_TRUE(fs_.WriteFileSynced(a, "short"));  // replaces, no leftover tail
    // b must exist before the rename, to show that its old content is replaced.
    ASSERT_TRUE(fs_.WriteFileSynced(b, "old"));
    ASSERT_TRUE(fs_.Rename(a, b));
    EXPECT_FALSE(fs_.Exists(a));
    ASSERT_TRUE(fs_.ReadFile(b, read));
    EXPECT_EQ(read, "short");
    EXPECT_TRUE(fs_.SyncDirectory(folder_.path()));

    ASSERT_TRUE(fs_.Remove(b));
    EXPECT_FALSE(fs_.Exists(b));
    EXPECT_TRUE(fs_.Remove(b));  // already gone is fine

    ASSERT_TRUE(fs_.CreateDirectories(folder_.path() / "x" / "y"));
    EXPECT_TRUE(fs_.Exists(folder_.path() / "x" / "y"));
    EXPECT_TRUE(fs_.CreateDirectories(folder_.path() / "x" / "y"));
}

TEST_F(PosixFileSystemTest, FailuresNameThePath) {
    const auto missing = folder_.path() / "missing";
    std::string read;
    engine::FileResult r = fs_.ReadFile(missing, read);
    EXPECT_FALSE(r);
    EXPECT_NE(r.error.find(missing.string()), std::string::npos) << r.error;
    EXPECT_FALSE(fs_.Rename(missing, folder_.path() / "other"));
    // Writing does not create missing parent folders.
    EXPECT_FALSE(fs_.WriteFileSynced(folder_.path() / "no" / "such" / "file", "x"));
    EXPECT_FALSE(fs_.SyncDirectory(missing));
    // A folder where a file is expected cannot be read as one.
    EXPECT_FALSE(fs_.ReadFile(folder_.path(), read));
}

}  // namespace
