/*
 * Checks which package names count as installed, from a list file and from names added at run
 * time. The default instance finds its list in the current run's data folder, so those tests pair
 * a folder with a FreshRun.
 */
#include "platform/package_query.h"

#include <gtest/gtest.h>

#include <fstream>

#include "engine/app.h"
#include "support/fresh_run.h"
#include "support/temp_folder.h"

namespace {

using platform::PackageQuery;

TEST(PackageQueryTest, ReadsTheInstalledListAndRunTimeAdditions) {
    test::TempFolder data;
    // The temporary stream closes at the end of the statement, so the query reads a complete file.
    std::ofstream(data / "installed_packages.txt")
        << "# installed on this device\ncom.maker.one\n\n  com.maker.two \r\n#com.maker.three\n";
    PackageQuery query(data / "installed_packages.txt");
    EXPECT_TRUE(query.IsAppInstalled("com.maker.one"));
    EXPECT_TRUE(query.IsAppInstalled("com.maker.two"));
    EXPECT_FALSE(query.IsAppInstalled("com.maker.three"));
    // Names match whole: a prefix of a listed name does not count.
    EXPECT_FALSE(query.IsAppInstalled("com.maker"));
    EXPECT_FALSE(query.IsAppInstalled(""));
    query.AddInstalled("com.maker.four");
    EXPECT_TRUE(query.IsAppInstalled("com.maker.four"));
}

TEST(PackageQueryTest, DefaultInstanceReadsTheDataFolderAndAMissingListIsEmpty) {
    test::TempFolder data;
    {
        // This run ends before the list is written, so the next default instance cannot reuse the
        // empty result.
        test::FreshRun run(data.path());
        EXPECT_FALSE(PackageQuery::DefaultInstance().IsAppInstalled("com.maker.one"));
    }
    std::ofstream(data / std::string(PackageQuery::FileName)) << "com.maker.one\n";
    test::FreshRun run(data.path());
    EXPECT_TRUE(PackageQuery::DefaultInstance().IsAppInstalled("com.maker.one"));
}

}  // namespace
