/*
 * Runs a CrossPromotionManager frame by frame against a local HTTP server and a temporary data
 * folder, then checks what it logged, requested, cached and exposed. A typical test fills the
 * server, makes the manager, which starts at the next frame, and ticks the world until a load flag
 * or log line appears. Conditions that must hold before the start, such as installed apps,
 * orientation or a prepared cache file, are therefore set up before the first tick. Tests of a
 * later run call Restart(), which replaces the world but keeps the data folder and the server, so
 * cached files and request counts carry over while the expected log counts begin again.
 */
#include <gtest/gtest.h>

#include "cross_promotion_fixture.h"
#include "game/crosspromo/cross_promotion_picture.h"
#include "support/silent_server.h"

namespace crosspromotest {
namespace {

// These texts are matched against the log. Those passed to TimesOf() must equal the whole line, so
// dots, spacing and colour tags have to follow the manager's messages exactly.
constexpr const char* kAllInterstitialFromServer =
    "CrossPromotion: All Interstitial AD Images Loaded From Server!";
constexpr const char* kAllBannerFromServer =
    "CrossPromotion: All Banner AD Images Loaded From Server!";
constexpr const char* kAllInterstitialFromLocal =
    "CrossPromotion: All Interstitial AD Images Loaded From Local!";
constexpr const char* kAllBannerFromLocal =
    "CrossPromotion: All Banner AD Images Loaded From Local!";
constexpr const char* kLocalError =
    "CrossPromotion: <color=Red>Error while opening CommonLink.plist file locally!</color>";
constexpr const char* kFetchFailed =
    "CrossPromotion: Unable to Load Cross promotion! Check your URL!";
constexpr const char* kLoadingFromServer = "CrossPromotion: Loading Data from server...";
constexpr const char* kReadingInterstitial =
    "CrossPromotion: Reading Interstitial AD Image from Server...";
constexpr const char* kInterstitialFailed =
    "CrossPromotion: Unable to load Interstitial image from server!";

// An app's position here becomes the number in its cache file name: alpha is Interstitial0.png,
// bravo Interstitial1.png, charlie Interstitial2.png. Bravo sits in the middle so that skipping or
// breaking it shows what happens to the entries on both sides.
const std::vector<App> kThreeApps = {{"com.maker.alpha", "alpha-p.png", "alpha-l.png"},
                                     {"com.maker.bravo", "bravo-p.png", "bravo-l.png"},
                                     {"com.maker.charlie", "charlie-p.png", "charlie-l.png"}};
const std::vector<App> kOneBanner = {{"com.maker.delta", "delta-p.png", "delta-l.png"}};

// The two lists load independently and either can finish first, so waiting on one flag would leave
// the other list's results undecided.
bool Loaded(CrossPromotionManager& m) {
    return m.IsCrossPromotionInterstitialIsLoaded() && m.IsCrossPromotionBannerIsLoaded();
}

// Size of a cached picture, or (0, 0) when it is missing or does not decode.
std::pair<int, int> CachedSize(const std::filesystem::path& file) {
    int w = 0, h = 0;
    std::string error;
    // A failed decode gives (0, 0), which no served picture has, so one size comparison covers a
    // missing file, a damaged one and the wrong orientation.
    if (!game::CrossPromotionPicture::Decode(ReadFile(file), w, h, nullptr, error)) return {0, 0};
    return {w, h};
}

class CrossPromotionLoadingTest : public CrossPromotionTest {
  protected:
    // Builds the data file at run time because its picture addresses contain the server's own
    // address. Portrait pictures are 24 by 40 and landscape ones 40 by 24, so the size of a cached
    // file tells which was fetched. The shade restarts with each ServePictures() call, so delta's
    // pictures are made with the same arguments as alpha's and cannot be told apart by content.
    void ServeThreeApps() {
        body_ = server_.DataFile(kThreeApps, kOneBanner);
        server_.ServeData(body_);
        server_.ServePictures(kThreeApps);
        server_.ServePictures(kOneBanner);
    }
    // The exact JSON served, kept so that tests can compare the cache file with its encoding.
    // Empty until ServeThreeApps() has run.
    std::string body_;
};

// ---- First run: server, filter, cache ----

TEST_F(CrossPromotionLoadingTest, FirstRunCachesThePicturesOfAppsNotInstalled) {
    ServeThreeApps();
    // Has to precede the first frame, when the manager starts and begins filtering the lists.
    Install("com.maker.bravo");
    CrossPromotionManager& m = MakeManager();
    ASSERT_TRUE(RunUntil([&] { return Loaded(m); }));

    // The local load is tried first. With no cache yet it fails and logs this once, and the server
    // load follows.
    EXPECT_EQ(CountLines(kLocalError), 1);
    EXPECT_EQ(CountLines(kAllInterstitialFromServer), 1);
    EXPECT_EQ(CountLines(kAllBannerFromServer), 1);
    EXPECT_EQ(m.interstitialStoreID,
              (std::vector<std::string>{"com.maker.alpha", "com.maker.charlie"}));
    ASSERT_EQ(m.interstitialSprites.size(), 2u);
    // Position in the sprite list and number in the file name differ once an entry is skipped:
    // sprite 1 is entry 2.
    EXPECT_EQ(m.interstitialSprites[0].file, (CacheFolder() / "Interstitial0.png").string());
    EXPECT_EQ(m.interstitialSprites[1].file, (CacheFolder() / "Interstitial2.png").string());
    // Entry numbers count the skipped app: its picture is neither fetched nor cached.
    EXPECT_EQ(CachedSize(CacheFolder() / "Interstitial0.png"), std::make_pair(24, 40));
    EXPECT_EQ(CachedSize(CacheFolder() / "Interstitial2.png"), std::make_pair(24, 40));
    EXPECT_FALSE(std::filesystem::exists(CacheFolder() / "Interstitial1.png"));
    EXPECT_EQ(server_.PictureRequests("bravo-p.png"), 0);
    EXPECT_EQ(m.bannerStoreID, std::vector<std::string>{"com.maker.delta"});
    EXPECT_EQ(CachedSize(CacheFolder() / "Banner0.png"), std::make_pair(24, 40));
    // The data file is cached as the single serialized string of the body.
    EXPECT_EQ(ReadFile(CachedData()), game::CommonLinkFile::Encode(body_));
    EXPECT_EQ(m._crossPromotionCommonLinkPath, CachedData().string());
}

TEST_F(CrossPromotionLoadingTest, TheRunningAppIsNotPromoted) {
    // The running app is entry 0, so alpha keeps number 1 and is cached as Interstitial1.png
    // although it is the only app shown.
    const std::vector<App> apps = {{kAppId, "self-p.png", "self-l.png"}, kThreeApps[0]};
    server_.ServeData(server_.DataFile(apps, {}));
    server_.ServePictures(apps);
    CrossPromotionManager& m = MakeManager();
    ASSERT_TRUE(RunUntil([&] { return m.IsCrossPromotionInterstitialIsLoaded(); }));
    EXPECT_EQ(m.interstitialStoreID, std::vector<std::string>{"com.maker.alpha"});
    EXPECT_EQ(server_.PictureRequests("self-p.png"), 0);
    EXPECT_FALSE(std::filesystem::exists(CacheFolder() / "Interstitial0.png"));
    EXPECT_TRUE(std::filesystem::exists(CacheFolder() / "Interstitial1.png"));
}

struct OrientationCase {
    const char* name;
    engine::ScreenOrientation orientation;
    // True when the portrait picture is the one expected to be fetched, false for the landscape
    // one.
    bool portraitPicture;
};

// TEST_P needs a fixture that also derives from WithParamInterface, which supplies GetParam().
class CrossPromotionOrientationTest : public CrossPromotionLoadingTest,
                                      public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(CrossPromotionOrientationTest, OnlyUprightPortraitFetchesThePortraitPicture) {
    engine::App::Get().setOrientation(GetParam().orientation);
    ServeThreeApps();
    CrossPromotionManager& m = MakeManager();
    ASSERT_TRUE(RunUntil([&] { return Loaded(m); }));
    const bool portrait = GetParam().portraitPicture;
    // Both counts are checked, so fetching the two pictures and using only one would fail as well.
    EXPECT_EQ(server_.PictureRequests("alpha-p.png"), portrait ? 1 : 0);
    EXPECT_EQ(server_.PictureRequests("alpha-l.png"), portrait ? 0 : 1);
    EXPECT_EQ(CachedSize(CacheFolder() / "Interstitial0.png"),
              portrait ? std::make_pair(24, 40) : std::make_pair(40, 24));
}

// PortraitUpsideDown expects the landscape picture: a plain test for "portrait or not landscape"
// in the manager would break that case. The case name becomes part of the test name, so it must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Orientations, CrossPromotionOrientationTest,
    ::testing::Values(
        OrientationCase{"Portrait", engine::ScreenOrientation::Portrait, true},
        OrientationCase{"PortraitUpsideDown", engine::ScreenOrientation::PortraitUpsideDown, false},
        OrientationCase{"LandscapeLeft", engine::ScreenOrientation::LandscapeLeft, false},
        OrientationCase{"LandscapeRight", engine::ScreenOrientation::LandscapeRight, false}),
    [](const ::testing::TestParamInfo<OrientationCase>& caseInfo) { return caseInfo.param.name; });

// ---- Starting ----

struct IdleCase {
    const char* name;
    // Whether the manager is given a data address; false passes an empty string.
    bool link;
    bool account;
};

class CrossPromotionIdleTest : public CrossPromotionLoadingTest,
                               public ::testing::WithParamInterface<IdleCase> {};

TEST_P(CrossPromotionIdleTest, StaysIdleWithoutBothSettings) {
    ServeThreeApps();
    CrossPromotionManager& m =
        MakeManager(GetParam().link ? server_.DataUrl() : "", GetParam().account ? kAccount : "");
    // Runs 5 * 64 = 320 frames. Absence can only be checked after the manager has had ample time
    // to act.
    Step(5);
    EXPECT_EQ(server_.Requests("/data.json"), 0);
    EXPECT_EQ(CountLines(kLoadingFromServer), 0);
    EXPECT_FALSE(m.IsCrossPromotionInterstitialIsLoaded());
    // Even the parent folder must not appear, so an idle manager leaves nothing on disk.
    EXPECT_FALSE(std::filesystem::exists(data_.path() / "CrossPromotionData"));
}

INSTANTIATE_TEST_SUITE_P(Settings, CrossPromotionIdleTest,
                         ::testing::Values(IdleCase{"NoDataAddress", false, true},
                                           IdleCase{"NoAccountFolder", true, false},
                                           IdleCase{"Neither", false, false}),
                         [](const ::testing::TestParamInfo<IdleCase>& caseInfo) {
                             return caseInfo.param.name;
                         });

TEST_F(CrossPromotionLoadingTest, LaunchSettingsStartAManagerWhoseSceneLeftThemEmpty) {
    ServeThreeApps();
    // Set before the manager starts, which then takes these values in place of its empty fields;
    // the check of _plistLink below confirms it.
    CrossPromotionManager::SetLaunchSettings(server_.DataUrl(), kAccount);
    CrossPromotionManager& m = MakeManager("", "");
    ASSERT_TRUE(RunUntil([&] { return Loaded(m); }));
    EXPECT_EQ(m._plistLink, server_.DataUrl());
    EXPECT_TRUE(std::filesystem::exists(CachedData()));
}

// ---- Second run: the cache ----

TEST_F(CrossPromotionLoadingTest, SecondRunLoadsEverythingFromTheCacheWithoutTheServer) {
    ServeThreeApps();
    Install("com.maker.bravo");
    // The capture initialiser calls MakeManager() once, when the lambda is created, not at each
    // poll. The pointer is of no use after Restart(), which destroys the world.
    ASSERT_TRUE(RunUntil([m = &MakeManager()] { return Loaded(*m); }));
    // The server keeps counting across Restart(), so the second run is compared with these totals
    // rather than with zero.
    const int dataRequests = server_.Requests("/data.json");
    const int pictureRequests = server_.PictureRequests("alpha-p.png");

    Restart();
    // Bravo was skipped in the first run and has no cached picture. If it did not count as
    // installed here too, the walk would look for Interstitial1.png, miss it and turn to the
    // server.
    Install("com.maker.bravo");
    CrossPromotionManager& m = MakeManager();
    // Rounds to exactly one frame, the one in which the manager starts.
    Step(kFrame);
    EXPECT_TRUE(Loaded(m));  // at once: the local load reads synchronously
    EXPECT_EQ(CountLines(kAllInterstitialFromLocal), 1);
    EXPECT_EQ(CountLines(kAllBannerFromLocal), 1);
    EXPECT_EQ(CountLines(kLocalError), 0);
    EXPECT_EQ(m.interstitialStoreID,
              (std::vector<std::string>{"com.maker.alpha", "com.maker.charlie"}));
    EXPECT_EQ(m.bannerStoreID, std::vector<std::string>{"com.maker.delta"});
    // Gives a late background request time to show up before the counts are compared.
    Step(5);
    EXPECT_EQ(server_.Requests("/data.json"), dataRequests);
    EXPECT_EQ(server_.PictureRequests("alpha-p.png"), pictureRequests);
}

TEST_F(CrossPromotionLoadingTest, AMissingCachedPictureIsFetchedAgain) {
    ServeThreeApps();
    ASSERT_TRUE(RunUntil([m = &MakeManager()] { return Loaded(*m); }));
    // As if the first run had ended during the downloads.
    std::filesystem::remove(CacheFolder() / "Interstitial1.png");

    Restart();
    CrossPromotionManager& m = MakeManager();
    ASSERT_TRUE(RunUntil([&] { return Loaded(m); }));
    EXPECT_EQ(CountLines(kAllInterstitialFromServer), 1);
    // Totals over both runs: alpha was fetched once and then reused from the cache, while bravo
    // was fetched once per run. The list still reports a server load, although only the missing
    // picture came from there.
    EXPECT_EQ(server_.PictureRequests("alpha-p.png"), 1);
    EXPECT_EQ(server_.PictureRequests("bravo-p.png"), 2);
    EXPECT_EQ(m.interstitialStoreID.size(), 3u);
    EXPECT_TRUE(std::filesystem::exists(CacheFolder() / "Interstitial1.png"));
    // The cached data file is still good, so a missing picture does not cause another data fetch.
    EXPECT_EQ(server_.Requests("/data.json"), 1);
}

struct DamagedCache {
    const char* name;
    // Receives the correct encoding of the served data and returns the bytes to put in the cache
    // file instead.
    std::function<std::string(const std::string& good)> damage;
};

class CrossPromotionDamagedCacheTest : public CrossPromotionLoadingTest,
                                       public ::testing::WithParamInterface<DamagedCache> {};

TEST_P(CrossPromotionDamagedCacheTest, LeadsToTheServerLoad) {
    ServeThreeApps();
    // Written before the first frame, so the manager finds the damaged file on its very first
    // local load.
    WriteFile(CachedData(), GetParam().damage(game::CommonLinkFile::Encode(body_)));
    CrossPromotionManager& m = MakeManager();
    ASSERT_TRUE(RunUntil([&] { return Loaded(m); }));
    EXPECT_EQ(CountLines(kLocalError), 1);
    EXPECT_EQ(server_.Requests("/data.json"), 1);
    // The server load must also replace the damaged file, or every later start would fail locally
    // again.
    EXPECT_EQ(ReadFile(CachedData()), game::CommonLinkFile::Encode(body_));
}

INSTANTIATE_TEST_SUITE_P(
    Damages, CrossPromotionDamagedCacheTest,
    ::testing::Values(DamagedCache{"Empty", [](const std::string&) { return std::string(); }},
                      DamagedCache{"Truncated",
                                   [](const std::string& g) { return g.substr(0, g.size() / 2); }},
                      DamagedCache{"LengthPastTheEnd",
                                   [](const std::string& g) {
                                       std::string d = g;
                                       // Changes one byte and keeps the file size, so the stated
                                       // length is wrong while the text itself is intact.
                                       d[22] = static_cast<char>(0xFF);  // first length group
                                       return d;
                                   }},
                      DamagedCache{"NotASingleString",
                                   [](const std::string& g) {
                                       std::string d = g;
                                       d[17] = 7;  // the string record's type
                                       return d;
                                   }},
                      DamagedCache{"TextThatDoesNotConvert",
                                   [](const std::string&) {
                                       // The encoding is valid and the text is valid JSON, but a
                                       // number stands where an object is expected. The failure
                                       // therefore comes at the conversion, after the file has
                                       // been decoded.
                                       return game::CommonLinkFile::Encode(
                                           R"({"interstitialGamesList": 5})");
                                   }}),
    [](const ::testing::TestParamInfo<DamagedCache>& caseInfo) { return caseInfo.param.name; });

// ---- The data fetch ----

TEST_F(CrossPromotionLoadingTest, TheTenthFailedFetchIsTheLast) {
    server_.Serve("/data.json", {500, "down", "text/plain"});
    CrossPromotionManager& m = MakeManager();
    // Ten fetches have nine waits of 2 s between them, 18 s in all, so 120 s of game time leaves
    // plenty for the requests themselves.
    ASSERT_TRUE(RunUntil([] { return CountLines(kFetchFailed) == 10; }, 120));
    // Fifteen times the retry wait, so an eleventh fetch would be seen.
    Step(30);
    EXPECT_EQ(CountLines(kFetchFailed), 10);
    EXPECT_EQ(CountLines(kLoadingFromServer), 10);
    EXPECT_EQ(server_.Requests("/data.json"), 10);
    EXPECT_EQ(m.loadingTries(), 10);
    // 2 s of game time between a failure and the next fetch.
    const std::vector<double> fails = TimesOf(kFetchFailed);
    const std::vector<double> fetches = TimesOf(kLoadingFromServer);
    // Fetch i follows failure i - 1, so the loop starts at 1. Log times are only as fine as a
    // frame, hence the tolerance of two frames, 1/32 s.
    for (size_t i = 1; i < fetches.size(); ++i)
        EXPECT_NEAR(fetches[i] - fails[i - 1], 2.0, 2 * kFrame) << "fetch " << i;
    EXPECT_FALSE(std::filesystem::exists(CachedData()));
}

TEST_F(CrossPromotionLoadingTest, AServerThatNeverAnswersCountsAsAFailedFetch) {
    test::SilentServer silent;
    CrossPromotionManager& m = MakeManager(silent.Url("/data.json"), kAccount);
    // Replaces the 5 s set by MakeManager(), before the first frame can send a request.
    m.requestTimeoutSeconds = 0.5;
    // Game time outruns the clock here: a frame adds 1/64 s but may take little more than the 200
    // microsecond sleep, so half a real second can span up to about 39 game seconds. The huge
    // limit keeps RunUntil() from giving up first. Waiting for a second failure also shows that a
    // timeout leads to a retry.
    ASSERT_TRUE(RunUntil([] { return CountLines(kFetchFailed) == 2; }, 100000));
    EXPECT_FALSE(m.IsCrossPromotionInterstitialIsLoaded());
}

TEST_F(CrossPromotionLoadingTest, ADataFileOfWrongTypesIsNeitherUsedNorCached) {
    server_.ServeData(
        R"({"interstitialGamesList": {"interstitialDataList": [{"bundleID": 12,
            "portraitImagePath": "x", "landscapeImagePath": "y"}]}})");
    CrossPromotionManager& m = MakeManager();
    ASSERT_TRUE(
        RunUntil([] { return !LinesStartingWith("CrossPromotion: Exception : ").empty(); }));
    // Longer than the 2 s wait after a failed fetch. The single request counted below shows that a
    // file of wrong types is not fetched again.
    Step(10);
    EXPECT_EQ(LinesStartingWith("CrossPromotion: Exception : ").front(),
              "CrossPromotion: Exception : cross promotion data: "
              "interstitialGamesList.interstitialDataList[0].bundleID is not a string");
    // Conversion is all or nothing: one wrong field leaves no data object at all, so no picture
    // download starts.
    EXPECT_EQ(m.crossPromotionData, nullptr);
    EXPECT_FALSE(std::filesystem::exists(CachedData()));
    EXPECT_EQ(CountLines(kReadingInterstitial), 0);
    EXPECT_EQ(server_.Requests("/data.json"), 1);
}

// ---- Pictures ----

struct BadPicture {
    const char* name;
    // A function, so the picture bytes are made when the test runs rather than when the cases are
    // registered.
    std::function<std::string()> body;
    const char* reason;  // part of the logged message
};

class CrossPromotionBadPictureTest : public CrossPromotionLoadingTest,
                                     public ::testing::WithParamInterface<BadPicture> {};

TEST_P(CrossPromotionBadPictureTest, StopsTheListWithoutCachingIt) {
    ServeThreeApps();
    // Must come after ServeThreeApps(), which would otherwise put the good picture back.
    server_.ServePicture("bravo-p.png", GetParam().body());
    CrossPromotionManager& m = MakeManager();
    // The picture errors start directly with "Exception : ", without the "CrossPromotion: " prefix
    // that the data file errors carry.
    ASSERT_TRUE(RunUntil([] { return !LinesStartingWith("Exception : ").empty(); }));
    // A failed download is tried again after 2 s, so by now a second request for bravo would have
    // been counted.
    Step(5);
    const std::string line = LinesStartingWith("Exception : ").front();
    EXPECT_NE(line.find(GetParam().reason), std::string::npos) << line;
    EXPECT_FALSE(m.IsCrossPromotionInterstitialIsLoaded());
    // Alpha was finished before the bad entry and stays; charlie, after it, is never reached.
    EXPECT_EQ(m.interstitialStoreID, std::vector<std::string>{"com.maker.alpha"});
    EXPECT_FALSE(std::filesystem::exists(CacheFolder() / "Interstitial1.png"));
    EXPECT_EQ(server_.PictureRequests("charlie-p.png"), 0);
    EXPECT_EQ(server_.PictureRequests("bravo-p.png"), 1);
    // The banner list goes on by itself.
    EXPECT_TRUE(m.IsCrossPromotionBannerIsLoaded());
}

// The cases fail at different checks, told apart by the logged reason. TooWide is a complete PNG
// only 2 pixels high, so its width of 3000 is what breaks the limit, and NotAPicture is the kind
// of HTML page a server may send with status 200.
INSTANTIATE_TEST_SUITE_P(
    Pictures, CrossPromotionBadPictureTest,
    ::testing::Values(BadPicture{"Truncated",
                                 [] {
                                     const std::string png = TestPng(64, 64);
                                     return png.substr(0, png.size() / 2);
                                 },
                                 "decode"},
                      BadPicture{"TooWide", [] { return TestPng(3000, 2); }, "exceeds the limit"},
                      BadPicture{"NotAPicture",
                                 [] { return std::string("<html><body>Moved</body></html>"); },
                                 "not a PNG or JPEG"}),
    [](const ::testing::TestParamInfo<BadPicture>& caseInfo) { return caseInfo.param.name; });

TEST_F(CrossPromotionLoadingTest, AFailedDownloadIsRetriedAfterAGrowingDelay) {
    ServeThreeApps();
    server_.Serve("/img/alpha-p.png", {503, "busy", "text/plain"});
    CrossPromotionManager& m = MakeManager();
    // Nine failures give the eight gaps checked below. These add up to 62 + 3 * 60 = 242 s, which
    // fits in the 400 s limit.
    ASSERT_TRUE(RunUntil([] { return CountLines(kInterstitialFailed) == 9; }, 400));
    const std::vector<double> reads = TimesOf(kReadingInterstitial);
    const std::vector<double> fails = TimesOf(kInterstitialFailed);
    // The delay doubles from 2 s and is capped at 60 s: after 32 the next step would be 64.
    const double expected[] = {2, 4, 8, 16, 32, 60, 60, 60};
    // Pairs failure i with the read after it. The walk stays at alpha while its download fails, so
    // every line in both lists belongs to that picture.
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_NEAR(reads[i + 1] - fails[i], expected[i], 2 * kFrame) << "retry " << i + 1;

    // Once the picture comes, the walk goes on from the same entry.
    server_.ServePictures({kThreeApps[0]});
    // The ninth failure has just started another 60 s delay, which the limit must outlast.
    ASSERT_TRUE(RunUntil([&] { return m.IsCrossPromotionInterstitialIsLoaded(); }, 120));
    // Alpha failed nine times yet is listed once and first, so a store ID is added only when its
    // picture has arrived.
    EXPECT_EQ(m.interstitialStoreID.size(), 3u);
    EXPECT_EQ(m.interstitialStoreID.front(), "com.maker.alpha");
}

TEST_F(CrossPromotionLoadingTest, APictureOverTheSizeLimitIsAFailedDownload) {
    ServeThreeApps();
    // One byte over the limit, sent with status 200. It ends as a failed download and not as a
    // picture error: the body is refused for its size before its content, which is no picture
    // either, is reported.
    server_.ServePicture("alpha-p.png",
                         std::string(game::CrossPromotionPicture::MaxFileBytes + 1, 'x'));
    CrossPromotionManager& m = MakeManager();
    ASSERT_TRUE(RunUntilLine(kInterstitialFailed));
    EXPECT_FALSE(std::filesystem::exists(CacheFolder() / "Interstitial0.png"));
    EXPECT_TRUE(m.interstitialStoreID.empty());
}

TEST_F(CrossPromotionLoadingTest, ADamagedCachedPictureIsFetchedAgain) {
    ServeThreeApps();
    ASSERT_TRUE(RunUntil([m = &MakeManager()] { return Loaded(*m); }));
    const std::string good = ReadFile(CacheFolder() / "Banner0.png");
    // A PNG ends with a 12-byte IEND chunk, so cutting 10 bytes damages only the end marker. The
    // file still exists and starts correctly; just checking that it is there would not reveal the
    // damage.
    WriteFile(CacheFolder() / "Banner0.png", good.substr(0, good.size() - 10));

    Restart();
    CrossPromotionManager& m = MakeManager();
    ASSERT_TRUE(RunUntil([&] { return Loaded(m); }));
    // The lists fall back separately: the intact interstitials load from the cache while the
    // banners go to the server.
    EXPECT_EQ(CountLines(kAllInterstitialFromLocal), 1);
    EXPECT_EQ(CountLines(kAllBannerFromServer), 1);
    EXPECT_EQ(server_.PictureRequests("delta-p.png"), 2);
    EXPECT_EQ(CachedSize(CacheFolder() / "Banner0.png"), std::make_pair(24, 40));
}

// ---- Long lists ----

struct LongListCase {
    const char* name;
    // Selects which of the two walks is started, the server's or the cache's.
    bool fromServer;
};

class CrossPromotionLongListTest : public CrossPromotionLoadingTest,
                                   public ::testing::WithParamInterface<LongListCase> {};

// Thousands of entries that are skipped (this app, an installed one) before one to show: the walk
// takes a bounded slice of each frame instead of holding the frame until it is through.
TEST_P(CrossPromotionLongListTest, TakesASliceOfEachFrameUntilThrough) {
    // With N entries per frame, 3N + 7 skipped entries take four slices: three full ones and a
    // rest of 7 plus the entry to show.
    constexpr int kSkipped = 3 * CrossPromotionManager::WalkEntriesPerFrame + 7;
    Install("com.maker.installed");
    CrossPromotionManager& m = MakeManager("", kAccount);  // idle: this test drives the walk
    // Lets the manager start, and stay idle for want of an address, before data is handed to it.
    Step(kFrame);
    auto data = std::make_shared<game::CrossPromotionData>();
    auto& list = data->interstitialGamesList.interstitialDataList;
    // Even entries name the installed app and odd ones the running app, so both reasons for
    // skipping are used. Their picture paths can stay empty because skipped entries are never
    // fetched.
    for (int i = 0; i < kSkipped; ++i)
        list.push_back({{i % 2 ? kAppId : "com.maker.installed", "", ""}});
    list.push_back({{"com.maker.alpha", server_.Url("/img/alpha-p.png"), ""}});
    m.crossPromotionData = data;
    // The shown app follows kSkipped others, so its index, and its file number, is kSkipped.
    const std::filesystem::path shown =
        CacheFolder() / ("Interstitial" + std::to_string(kSkipped) + ".png");
    if (GetParam().fromServer) {
        server_.ServePicture("alpha-p.png", TestPng(24, 40));
        m.LoadCrossPromotionInterstitialADFromServer();
    } else {
        // The picture has to be in place before the call, which begins walking the list at once.
        WriteFile(shown, TestPng(24, 40));
        m.LoadingCrossPromotionInterstitialADImageFromLocal();
    }

    // The call itself handles the first slice, before any further frame, and must return with the
    // list unfinished.
    EXPECT_LE(m.interstitialADCounter(), CrossPromotionManager::WalkEntriesPerFrame);
    EXPECT_FALSE(m.IsCrossPromotionInterstitialIsLoaded());
    int frames = 0;
    int32_t last = m.interstitialADCounter();
    ASSERT_TRUE(RunUntil([&] {
        // RunUntil() polls once per frame, so this counts the frames, and the counter's change
        // since the last poll is one frame's slice.
        ++frames;
        EXPECT_LE(m.interstitialADCounter() - last, CrossPromotionManager::WalkEntriesPerFrame);
        last = m.interstitialADCounter();
        return m.IsCrossPromotionInterstitialIsLoaded();
    }));
    // The call above took at most N entries, leaving at least 2N + 8 of the 3N + 8, which needs
    // three more frames. Fewer would mean a slice was too large.
    EXPECT_GE(frames, 3);
    EXPECT_EQ(m.interstitialStoreID, std::vector<std::string>{"com.maker.alpha"});
    ASSERT_EQ(m.interstitialSprites.size(), 1u);
    EXPECT_EQ(m.interstitialSprites[0].file, shown.string());
}

INSTANTIATE_TEST_SUITE_P(Walks, CrossPromotionLongListTest,
                         ::testing::Values(LongListCase{"FromTheCache", false},
                                           LongListCase{"FromTheServer", true}),
                         [](const ::testing::TestParamInfo<LongListCase>& caseInfo) {
                             return caseInfo.param.name;
                         });

}  // namespace
}  // namespace crosspromotest
