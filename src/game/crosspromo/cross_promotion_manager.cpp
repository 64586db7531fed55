/*
 * Loads a list of promoted apps and their pictures, then shows them as an interstitial or a
 * banner. Start tries the cached data file first and falls back to the server; either route ends
 * in one picture walk per format, run as a routine spread over frames. The walk fills a picture
 * list and a store id list that run in parallel, then sets the format's ready flag, which the show
 * methods test. A finished banner walk also tries to show the banner at once. Showing draws a
 * random index, which a later tap uses to pick the store id.
 */
#include "game/crosspromo/cross_promotion_manager.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>

#include "engine/app.h"
#include "engine/audio/audio_system.h"
#include "engine/file_system.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/net/http_operation.h"
#include "engine/random.h"
#include "engine/reflection.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/world.h"
#include "game/ads/ads_manager.h"
#include "game/crosspromo/common_link_file.h"
#include "game/crosspromo/cross_promotion_ads_provider.h"
#include "game/crosspromo/cross_promotion_picture.h"
#include "platform/package_query.h"

namespace game {
namespace {

using engine::Log;
using Format = CrossPromotionManager::Format;

// The log lines and file name of one format; "{0}" stands for the entry number.
struct FormatTexts {
    // Part of the cached picture's file name, not only a text: after a change, pictures already
    // cached are no longer found and the walk downloads them again.
    const char* filePrefix;
    const char* allFromServer;
    const char* readingFromServer;
    const char* serverFailed;
    const char* loadedFromServer;
    const char* allFromLocal;
    const char* readingFromLocal;
    const char* loadedFromLocal;
};

// Filled by position. The members all have the same type, so two texts in the wrong order would
// still compile; keep the order of FormatTexts here and in the banner's table.
constexpr FormatTexts kInterstitialTexts{
    "Interstitial",
    "CrossPromotion: All Interstitial AD Images Loaded From Server!",
    "CrossPromotion: Reading Interstitial AD Image from Server...",
    "CrossPromotion: Unable to load Interstitial image from server!",
    "Image {0} Loaded Successfully.",
    "CrossPromotion: All Interstitial AD Images Loaded From Local!",
    "CrossPromotion: Reading Interstitial AD Image from local...",
    "CrossPromotion: Interstitial Image {0} Loaded Successfully.",
};

constexpr FormatTexts kBannerTexts{
    "Banner",
    "CrossPromotion: All Banner AD Images Loaded From Server!",
    "CrossPromotion: Reading Banner AD Image from Server...",
    "CrossPromotion: Unable to load banner image from server!",
    "CrossPromotion: Banner Image {0} Loaded Successfully.",
    "CrossPromotion: All Banner AD Images Loaded From Local!",
    "CrossPromotion: Reading banner AD Image from local...",
    "CrossPromotion: Banner Image {0} Loaded Successfully.",
};

const FormatTexts& TextsOf(Format format) {
    return format == Format::Interstitial ? kInterstitialTexts : kBannerTexts;
}

// Replaces the first "{0}" only and returns a pattern without one unchanged. With n = 4, "Image
// {0} Loaded Successfully." becomes "Image 4 Loaded Successfully."
std::string WithNumber(std::string pattern, int32_t n) {
    const size_t at = pattern.find("{0}");
    if (at != std::string::npos) pattern.replace(at, 3, std::to_string(n));
    return pattern;
}

void LogException(const std::exception& e) {
    Log::Warning(std::string("CrossPromotion: Exception : ") + e.what());
}

// Turns a failed file operation into an exception, so that a chain of file steps stops at the
// first failure and needs a single catch.
void Check(const engine::FileResult& result) {
    if (!result) throw std::runtime_error(result.error);
}

constexpr int kBannerSortOrder = 80;  // under the connectivity panel and the interstitial

// Entry `index` of a format's list, or null past its end.
const CrossPromotionEntry* EntryAt(const CrossPromotionData& data, Format format, int32_t index) {
    // Generic because the two lists hold different types; both derive from CrossPromotionEntry, so
    // either gives a base pointer. It points into the data, so the caller must keep that data
    // alive while using it.
    auto at = [index](const auto& list) -> const CrossPromotionEntry* {
        if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
        return &list[static_cast<size_t>(index)];
    };
    return format == Format::Interstitial ? at(data.interstitialGamesList.interstitialDataList)
                                          : at(data.bannerGamesList.bannerDataList);
}

// The part of one frame that a picture walk may take.
class FrameSlice {
  public:
    FrameSlice() { Begin(); }
    // Needed after each wait in a walk: the routine then resumes later, and without a new start
    // the time spent waiting would count as work.
    void Begin() {
        entries_ = 0;
        start_ = Clock::now();
    }
    // Below 16 counted entries this is false whatever the clock says. From 16 on, more than 2 ms
    // since Begin ends the slice, and at 1024 it ends without the clock being read.
    bool Spent() const {
        return entries_ >= CrossPromotionManager::WalkEntriesPerFrame ||
               (entries_ >= CrossPromotionManager::WalkEntriesAtOnce &&
                std::chrono::duration<double>(Clock::now() - start_).count() >
                    CrossPromotionManager::WalkSecondsPerFrame);
    }
    void Count() { ++entries_; }

  private:
    using Clock = std::chrono::steady_clock;
    int entries_ = 0;
    Clock::time_point start_;
};

}  // namespace

// Start copies these values into the manager, so a call made after a manager's Start does not
// change that manager.
void CrossPromotionManager::SetLaunchSettings(std::string plistLink, std::string accountName) {
    launchPlistLink_ = std::move(plistLink);
    launchAccountName_ = std::move(accountName);
}

// "TryLoadDataFromServer" and "RefreshCrossPromotionBannerAD" are also the strings given to Invoke
// and CancelInvoke further down; a rename has to change both places.
void CrossPromotionManager::Describe(engine::TypeBuilder<CrossPromotionManager>& t) {
    t.Field("interstitialPanel", &CrossPromotionManager::interstitialPanel)
        .Field("interstitialADImage", &CrossPromotionManager::interstitialADImage)
        .Field("_plistLink", &CrossPromotionManager::_plistLink)
        .Field("_accountName", &CrossPromotionManager::_accountName)
        .Field("requestTimeoutSeconds", &CrossPromotionManager::requestTimeoutSeconds)
        .Op("Initialize", &CrossPromotionManager::Initialize)
        .Op("ShowCrossPromotionInterstitialAD",
            static_cast<bool (CrossPromotionManager::*)()>(
                &CrossPromotionManager::ShowCrossPromotionInterstitialAD))
        .Op("OnCrossPromotionInterstitialADClicked",
            &CrossPromotionManager::OnCrossPromotionInterstitialADClicked)
        .Op("OnCrossPromotionInterstitialADClosed",
            &CrossPromotionManager::OnCrossPromotionInterstitialADClosed)
        .Op("IsCrossPromotionInterstitialIsLoaded",
            &CrossPromotionManager::IsCrossPromotionInterstitialIsLoaded)
        .Op("ShowCrossPromotionBannerAD", &CrossPromotionManager::ShowCrossPromotionBannerAD)
        .Op("OnCrossPromotionBannerClicked", &CrossPromotionManager::OnCrossPromotionBannerClicked)
        .Op("IsCrossPromotionBannerIsLoaded",
            &CrossPromotionManager::IsCrossPromotionBannerIsLoaded)
        .Op("HideCrossPromotionBanner", &CrossPromotionManager::HideCrossPromotionBanner)
        .Op("LoadDataFileFromLocal", &CrossPromotionManager::LoadDataFileFromLocal)
        .Op("TryLoadDataFromServer", &CrossPromotionManager::TryLoadDataFromServer)
        .Op("LoadCrossPromotionInterstitialADFromServer",
            &CrossPromotionManager::LoadCrossPromotionInterstitialADFromServer)
        .Op("LoadCrossPromotionBannerADFromServer",
            &CrossPromotionManager::LoadCrossPromotionBannerADFromServer)
        .Op("RefreshCrossPromotionBannerAD", &CrossPromotionManager::RefreshCrossPromotionBannerAD);
}

// ---- Creation ----

void CrossPromotionManager::Awake() {
    Instance = this;
    engine::GameObject::DontDestroyOnLoad(&gameObject());
    // Built here and not in Start, because a short cached list can finish its walk inside Start
    // and show the banner straight away, which needs the widget.
    CreateBannerWidget();
}

void CrossPromotionManager::Start() {
    // The two values are replaced independently: a launch setting for one leaves the scene's value
    // for the other.
    if (!launchPlistLink_->empty()) _plistLink = launchPlistLink_;
    if (!launchAccountName_->empty()) _accountName = launchAccountName_;
    // Both are needed: one is where the data is fetched from, the other names the cache folder.
    // Without either, no provider is registered and nothing is loaded.
    if (_plistLink.empty() || _accountName.empty()) {
        Log::Info("CrossPromotion: no data address or account folder set; cross promotion is idle");
        return;
    }
    StartRoutine(RegisterWithAdsManager());
    LoadDataFileFromLocal();
}

void CrossPromotionManager::Update() {
    // Another network's banner takes the place the moment it arrives, not at the next refresh,
    // which may never come.
    if (_isCrossPromotionBannerAlreadyShowing && OtherBannerAvailable()) HideCrossPromotionBanner();
}

// A manager destroyed while its interstitial is up would leave the world muted. If it has not
// muted the sound, the call does nothing.
void CrossPromotionManager::OnDestroy() {
    // Objects go before the systems when the world ends, so the audio system is still there.
    MuteAudio(false);
}

engine::Routine CrossPromotionManager::RegisterWithAdsManager() {
    co_await engine::WaitUntil{
        [] { return AdsManager::Instance && AdsManager::Instance->isAllAdsProviderAdded(); }};
    // Fetched again after the wait, since the condition only tested the instance and kept no
    // pointer to it.
    AdsManager* ads = AdsManager::Instance.get();
    // A provider already on the ad manager's object means that registration has been done, for
    // instance by an earlier manager, and a second one would be asked for the same ads.
    if (!ads || ads->gameObject().GetComponent<CrossPromotionAdsProvider>()) co_return;
    ads->AddAdsProvider(*ads->gameObject().AddComponent<CrossPromotionAdsProvider>());
}

void CrossPromotionManager::CreateBannerWidget() {
    // A child of this object, so the banner stays with the manager across scene loads.
    engine::GameObject* canvasObject =
        engine::GameObject::Create("CrossPromotionBannerCanvas", &transform());
    canvasObject->AddComponent<engine::Canvas>()->setSortOrder(kBannerSortOrder);
    engine::GameObject* banner =
        engine::GameObject::Create("CrossPromotionBanner", &canvasObject->transform());
    banner->AddComponent<engine::RectTransform>();
    _bannerADImage = banner->AddComponent<engine::Image>();
    banner->AddComponent<engine::Button>()->onClick.AddListener(
        [self = engine::Ref<CrossPromotionManager>(this)] {
            // The listener holds a Ref and not a bare pointer, so a tap that arrives after the
            // manager is gone does nothing.
            if (self) self->OnCrossPromotionBannerClicked();
        });
    banner->SetActive(false);
}

void CrossPromotionManager::PlaceBannerWidget() {
    auto* rect = _bannerADImage->gameObject().GetComponent<engine::RectTransform>();
    const AdsManager* ads = AdsManager::Instance.get();
    // 1 is the top edge and 0 the bottom one, which is also used when there is no ad manager.
    // Anchors and pivot share the value, so the banner lies against the edge and extends inwards
    // from it.
    const float edge = ads && ads->bannerPlacement == AdsManager::BannerPlacement::Top ? 1.f : 0.f;
    rect->setAnchorMin({0.f, edge});
    rect->setAnchorMax({1.f, edge});
    rect->setPivot({0.5f, edge});
    rect->setAnchoredPosition({0.f, 0.f});
    // The anchors already span the full width, so the 0 adds nothing to it; the height is fixed,
    // because both anchors have the same y.
    rect->setSizeDelta({0.f, BannerHeight});
}

// ---- Data file ----

std::filesystem::path CrossPromotionManager::CacheFolder() const {
    return engine::App::Get().dataFolder() / CachedFolder / _accountName;
}

// The index is the entry's position in the data file, not in the sprite list: banner entry 3 is
// Banner3.png even if entries before it were skipped.
std::filesystem::path CrossPromotionManager::ImagePath(Format format, int32_t index) const {
    return CacheFolder() / (TextsOf(format).filePrefix + std::to_string(index) + ".png");
}

void CrossPromotionManager::LoadDataFileFromLocal() {
    try {
        _crossPromotionCommonLinkPath = (CacheFolder() / CommonLinkFile::FileName).string();
        std::string file, text, error;
        const engine::FileResult read =
            engine::FileSystem::Default().ReadFile(_crossPromotionCommonLinkPath, file);
        // Decode is not reached after a failed read, so the read's own error is the one that gets
        // logged.
        if (!read) error = read.error;
        std::shared_ptr<CrossPromotionData> data;
        if (read && CommonLinkFile::Decode(file, text, error)) {
            // A cached text that does not convert is as damaged as an unreadable file.
            data = JsonConverter(text);
            if (!data)
                error = "the cached data " + _crossPromotionCommonLinkPath + " does not convert";
        }
        // An unreadable file, a failed decode and a text that does not convert all end here with
        // no data. This is also the normal path of a first run, when nothing is cached yet.
        if (!data) {
            Log::Warning(
                "CrossPromotion: <color=Red>Error while opening CommonLink.plist file "
                "locally!</color>");
            Log::Info("CrossPromotion: " + error);
            TryLoadDataFromServer();
            return;
        }
        crossPromotionData = std::move(data);
        LoadingCrossPromotionInterstitialADImageFromLocal();
        LoadingCrossPromotionBannerADImageFromLocal();
    } catch (const std::exception& e) {
        LogException(e);
    }
}

void CrossPromotionManager::TryLoadDataFromServer() {
    // At most one data fetch is in flight. The delayed retry gets past this test because the
    // routine that scheduled it has ended by then.
    if (_dataRoutine.running()) return;
    _dataRoutine = StartRoutine(LoadDataFileFromServer());
}

engine::Routine CrossPromotionManager::LoadDataFileFromServer() {
    Log::Info("CrossPromotion: Loading Data from server...");
    engine::HttpRequest request;
    request.url = _plistLink;
    request.totalTimeoutSeconds = requestTimeoutSeconds;
    // The connect and low-speed limits are only ever lowered, so neither is longer than the total
    // time allowed for the request.
    request.connectTimeoutSeconds = std::min(request.connectTimeoutSeconds, requestTimeoutSeconds);
    request.lowSpeedSeconds = std::min(request.lowSpeedSeconds, requestTimeoutSeconds);
    request.maxBodyBytes = MaxDataFileBytes;
    engine::HttpOperation fetch(std::move(request));
    const engine::HttpResponse response = co_await fetch;
    if (!response.ok()) {
        Log::Warning("CrossPromotion: Unable to Load Cross promotion! Check your URL!");
        Log::Info("CrossPromotion: " + response.error);
        // Counts failures before comparing: the first nine each schedule another fetch two seconds
        // later, and the tenth does not, which makes ten fetches at most.
        if (++_loadingTries < MaxDataFetches) Invoke("TryLoadDataFromServer", DataRetrySeconds);
        co_return;
    }
    try {
        Log::Info("The Web request string: " + response.body);
        // A document that does not convert is neither used nor cached, so the next run asks the
        // server again instead of reading it back for ever.
        std::shared_ptr<CrossPromotionData> data = JsonConverter(response.body);
        if (!data) {
            Log::Info("CrossPromotion: the data file " + _plistLink + " does not convert");
            co_return;
        }
        // Replaces only the pointer. A walk still running on the older data holds its own
        // reference and finishes with that list.
        crossPromotionData = std::move(data);
        Log::Info("CrossPromotion: Data loaded in object....");
        engine::FileSystem& files = engine::FileSystem::Default();
        // A failure here or in the write below throws to the catch, so the picture walks are not
        // started from this point although the data is already in memory.
        Check(files.CreateDirectories(CacheFolder()));
        Check(files.WriteFileSynced(CacheFolder() / CommonLinkFile::FileName,
                                    CommonLinkFile::Encode(response.body)));
        Log::Info("Cross promotion data loaded from server successfully...");
        if (!crossPromotionData->interstitialGamesList.interstitialDataList.empty()) {
            Log::Info("CrossPromotion: Interstitial Data found! Loading started..");
            LoadCrossPromotionInterstitialADFromServer();
        }
        if (!crossPromotionData->bannerGamesList.bannerDataList.empty()) {
            Log::Info("CrossPromotion: Banner Data found! Loading started..");
            LoadCrossPromotionBannerADFromServer();
        }
    } catch (const std::exception& e) {
        LogException(e);
    }
}

// Reports a bad document as null instead of an exception, after logging the reason. The cache
// route answers null by asking the server, the server route by giving up.
std::shared_ptr<CrossPromotionData> CrossPromotionManager::JsonConverter(const std::string& text) {
    try {
        return std::make_shared<CrossPromotionData>(CrossPromotionData::Parse(text));
    } catch (const std::exception& e) {
        LogException(e);
        return nullptr;
    }
}

// ---- Pictures ----

CrossPromotionManager::Walk CrossPromotionManager::WalkOf(Format format) {
    // The result holds references to the manager's own fields, so writes through a const Walk
    // still change the manager. The values are matched by position and must follow the order of
    // Walk's members.
    if (format == Format::Interstitial) {
        return {format,
                _interstitialADCounter,
                _isCrossPromotionInterstitialReady,
                interstitialSprites,
                interstitialStoreID,
                _interstitialRoutine};
    }
    return {format,        _bannerADCounter, _isCrossPromotionBannerReady,
            bannerSprites, bannerStoreID,    _bannerRoutine};
}

bool CrossPromotionManager::Skipped(const CrossPromotionEntry& entry) {
    return IsAppInstalled(entry.bundleID) ||
           entry.bundleID == engine::App::Get().applicationIdentifier();
}

bool CrossPromotionManager::IsAppInstalled(const std::string& bundleID) {
    try {
        return platform::PackageQuery::DefaultInstance().IsAppInstalled(bundleID);
    } catch (const std::exception& e) {
        Log::Warning(std::string("CrossPromotion: Exception : ") + e.what() + " , ID:" + bundleID);
        // A failed query counts as not installed, so the app is still promoted and the walk goes
        // on.
        return false;
    }
}

void CrossPromotionManager::Finish(const Walk& walk, bool fromServer) {
    const FormatTexts& texts = TextsOf(walk.format);
    Log::Info(fromServer ? texts.allFromServer : texts.allFromLocal);
    // Set before the banner rule runs, because ShowCrossPromotionBannerAD refuses while the flag
    // is false. It is set even if every entry was skipped, so code that shows a picture must also
    // check for an empty list.
    walk.ready = true;
    if (walk.format == Format::Banner) ApplyBannerArrivalRule();
}

void CrossPromotionManager::LoadCrossPromotionInterstitialADFromServer() {
    StartImageWalk(Format::Interstitial, true);
}

void CrossPromotionManager::LoadCrossPromotionBannerADFromServer() {
    StartImageWalk(Format::Banner, true);
}

void CrossPromotionManager::LoadingCrossPromotionInterstitialADImageFromLocal() {
    StartImageWalk(Format::Interstitial, false);
}

void CrossPromotionManager::LoadingCrossPromotionBannerADImageFromLocal() {
    StartImageWalk(Format::Banner, false);
}

// A walk starts at the format's counter, which outlives the routine. After a walk that stopped on
// an error, the next one resumes at the entry that failed; after a complete one, it finds no entry
// and finishes again at once.
void CrossPromotionManager::StartImageWalk(Format format, bool fromServer) {
    const Walk walk = WalkOf(format);
    if (walk.routine.running()) return;  // one entry at a time per list
    // The first slice runs at once, so a short list from the cache is ready when this returns.
    walk.routine = StartRoutine(ImageWalk(format, fromServer));
}

engine::Routine CrossPromotionManager::ImageWalk(Format format, bool fromServer) {
    const Walk walk = WalkOf(format);
    const FormatTexts& texts = TextsOf(format);
    // Held for the whole walk, so a data load meanwhile cannot take the list away under it.
    const std::shared_ptr<const CrossPromotionData> data = crossPromotionData;
    if (!data) {
        LogException(std::runtime_error("no cross promotion data loaded"));
        co_return;
    }
    double retrySeconds = FirstImageRetrySeconds;
    FrameSlice slice;
    for (;;) {
        // Tested at the top so that skipped entries, which jump back here with continue, also give
        // way to the next frame.
        if (slice.Spent()) {
            co_await engine::NextFrame{};
            slice.Begin();
        }
        slice.Count();
        // The counter moves only once an entry is skipped or its picture is stored, so a retry
        // comes back to the same entry.
        const int32_t index = walk.counter;
        const CrossPromotionEntry* entry = EntryAt(*data, format, index);
        if (!entry) {
            Finish(walk, fromServer);
            co_return;
        }
        // Skipped entries leave no trace in the sprite and id lists. With entries 0, 1 and 2 and
        // an installed app at 1, sprite 1 is the picture of entry 2, so a sprite index must not be
        // used as an entry number.
        if (Skipped(*entry)) {
            ++walk.counter;
            continue;
        }
        const std::filesystem::path path = ImagePath(format, index);
        if (!fromServer) {
            try {
                Log::Info(texts.readingFromLocal);
                std::string bytes, error;
                int width = 0, height = 0;
                Check(engine::FileSystem::Default().ReadFile(path, bytes));
                // Checks the cached file and gets its size; the server branch also asks for the
                // png, which it has to write.
                if (!CrossPromotionPicture::Decode(bytes, width, height, nullptr, error))
                    throw std::runtime_error(path.string() + ": " + error);
                // The id and the sprite are added together, since both lists are read with the
                // same index when a picture is shown and tapped.
                walk.storeIds.push_back(entry->bundleID);
                walk.sprites.push_back({path.string(), width, height});
                Log::Info(WithNumber(texts.loadedFromLocal, index));
                ++walk.counter;
            } catch (const std::exception& e) {
                LogException(e);
                // A run that ended during the first download leaves pictures missing; fetching
                // the rest keeps the cached data from leaving this list empty in every later run.
                fromServer = true;
            }
            // After a failure the counter has not moved, so the next pass takes the same entry
            // from the server, and the entries after it too.
            continue;
        }
        Log::Info(texts.readingFromServer);
        engine::HttpRequest request;
        // Read again for each attempt, so a retry after the device has been turned asks for the
        // picture of the new orientation.
        request.url = engine::App::Get().orientation() == engine::ScreenOrientation::Portrait
                          ? entry->portraitImagePath
                          : entry->landscapeImagePath;
        request.totalTimeoutSeconds = requestTimeoutSeconds;
        request.connectTimeoutSeconds =
            std::min(request.connectTimeoutSeconds, requestTimeoutSeconds);
        request.lowSpeedSeconds = std::min(request.lowSpeedSeconds, requestTimeoutSeconds);
        request.maxBodyBytes = CrossPromotionPicture::MaxFileBytes;
        engine::HttpOperation download(std::move(request));
        const engine::HttpResponse response = co_await download;
        slice.Begin();
        if (!response.ok()) {
            Log::Warning(texts.serverFailed);
            Log::Info("CrossPromotion: " + response.error + "; next try in " +
                      std::to_string(static_cast<int>(retrySeconds)) + " s");
            co_await engine::WaitSeconds{retrySeconds};
            slice.Begin();
            // Doubled after the wait, so the delays run 2, 4, 8, 16, 32 and then 60 seconds, where
            // they stay. There is no limit on the number of tries.
            retrySeconds = std::min(retrySeconds * 2, LastImageRetrySeconds);
            continue;
        }
        // A response that arrives ends the run of failures, so the next entry starts again with
        // the short delay.
        retrySeconds = FirstImageRetrySeconds;
        try {
            std::string png, error;
            int width = 0, height = 0;
            if (!CrossPromotionPicture::Decode(response.body, width, height, &png, error))
                throw std::runtime_error(error);
            engine::FileSystem& files = engine::FileSystem::Default();
            Check(files.CreateDirectories(path.parent_path()));
            // Written before the sprite is listed, because a sprite is shown from its file and
            // must not name one that is not there.
            Check(files.WriteFileSynced(path, png));
            walk.storeIds.push_back(entry->bundleID);
            walk.sprites.push_back({path.string(), width, height});
            Log::Info(WithNumber(texts.loadedFromServer, index));
            ++walk.counter;
        } catch (const std::exception& e) {
            Log::Warning(std::string("Exception : ") + e.what());
            // An undecodable picture or a failed write ends the walk without a retry. The ready
            // flag is not set, and the counter stays on this entry for the next walk.
            co_return;
        }
    }
}

// ---- Interstitial ----

bool CrossPromotionManager::ShowCrossPromotionInterstitialAD() {
    return ShowCrossPromotionInterstitialAD({}, {}, {});
}

bool CrossPromotionManager::ShowCrossPromotionInterstitialAD(AdCallback onComplete,
                                                             AdCallback onSkipped,
                                                             AdCallback onFailed) {
    // On this return and the empty-list one below, the callbacks are neither stored nor called;
    // the caller learns of it from the false alone.
    if (!_isCrossPromotionInterstitialReady) {
        Log::Info("CrossPromotion: CrossPromotion Interstitial is not ready yet!");
        return false;
    }
    try {
        if (interstitialSprites.empty()) {
            Log::Info("CrossPromotion: every promoted app is installed; no interstitial to show");
            return false;
        }
        // Checked before anything changes, so a failed show leaves the sound on.
        engine::GameObject* panel = interstitialPanel.get();
        engine::Image* image = interstitialADImage.get();
        if (!panel || !image)
            throw std::runtime_error("the interstitial panel or image is not set");
        _onCompleteInterstitialAdCallBack = std::move(onComplete);
        _onSkippedInterstitialAdCallBack = std::move(onSkipped);
        _onFailedInterstitialAdCallBack = std::move(onFailed);
        MuteAudio(true);
        // Remembered for the tap, which looks up the store id at the same index.
        _currentInterstitialADIndex =
            engine::Random::Default().Range(0, static_cast<int>(interstitialSprites.size()));
        panel->SetActive(true);
        image->setPreserveAspect(true);
        image->setSprite(
            interstitialSprites[static_cast<size_t>(_currentInterstitialADIndex)].file);
        if (AdsManager* ads = AdsManager::Instance.get()) ads->HideBanner();
        return true;
    } catch (const std::exception& e) {
        LogException(e);
        return false;
    }
}

void CrossPromotionManager::EndInterstitial() {
    // Taken out of the field before it is called, so a callback that shows the next interstitial
    // can store its own callbacks without having them cleared here.
    const AdCallback onComplete = std::exchange(_onCompleteInterstitialAdCallBack, {});
    _onSkippedInterstitialAdCallBack = {};
    _onFailedInterstitialAdCallBack = {};
    // The game is back before the caller's code runs, whatever that code does.
    MuteAudio(false);
    if (engine::GameObject* panel = interstitialPanel.get()) panel->SetActive(false);
    _isCrossPromotionBannerAlreadyShowing = false;
    NotifyAdCallback(onComplete, CallbackText);
}

void CrossPromotionManager::OnCrossPromotionInterstitialADClicked() {
    try {
        // The store page is opened before EndInterstitial, whose callback may show another
        // interstitial and so change the current index.
        engine::App::Get().OpenURL(StoreLinkPrefix + interstitialStoreID.at(static_cast<size_t>(
                                                         _currentInterstitialADIndex)));
        EndInterstitial();
        if (OtherBannerAvailable()) ShowAdsManagerBanner();
    } catch (const std::exception& e) {
        LogException(e);
    }
}

void CrossPromotionManager::OnCrossPromotionInterstitialADClosed() {
    try {
        EndInterstitial();
        Log::Info("CrossPromotion: Closing interstitial AD CP");
        if (OtherBannerAvailable()) {
            Log::Info("Showing already loaded banner");
            ShowAdsManagerBanner();
        }
    } catch (const std::exception& e) {
        LogException(e);
    }
}

void CrossPromotionManager::MuteAudio(bool muted) {
    // Keeps Mute and Unmute strictly in pairs, so ending an interstitial twice or destroying an
    // idle manager sends no extra Unmute.
    if (muted == _audioMuted) return;
    auto& audio = engine::World::Current().GetSystem<engine::AudioSystem>();
    if (muted)
        audio.Mute();
    else
        audio.Unmute();
    _audioMuted = muted;
}

// Cross promotion's own provider is passed so that it can be left out; if it counted, the banner
// would hide itself as soon as it was ready. Without an ad manager the answer is false.
bool CrossPromotionManager::OtherBannerAvailable() const {
    AdsManager* ads = AdsManager::Instance.get();
    return ads &&
           ads->CheckBannerIsAvailable(ads->gameObject().GetComponent<CrossPromotionAdsProvider>());
}

void CrossPromotionManager::ShowAdsManagerBanner() {
    if (AdsManager* ads = AdsManager::Instance.get()) ads->ShowBanner();
}

// ---- Banner ----

bool CrossPromotionManager::ShowCrossPromotionBannerAD() {
    // A banner that is already up is refused, so repeated calls neither change its picture early
    // nor restart its timer.
    if (!_isCrossPromotionBannerReady || _isCrossPromotionBannerAlreadyShowing) return false;
    try {
        RefreshCrossPromotionBannerAD();
        // True means that the refresh ran without an exception; it may still have stepped aside
        // for another network's banner.
        return true;
    } catch (const std::exception&) {
        return false;  // logged by the refresh
    }
}

// Serves both for the first showing and for each later picture, by scheduling itself again. The
// draw is random, so the same picture can come up twice in a row.
void CrossPromotionManager::RefreshCrossPromotionBannerAD() {
    try {
        if (OtherBannerAvailable()) {
            HideCrossPromotionBanner();
            return;
        }
        if (!_isCrossPromotionBannerReady || bannerSprites.empty()) return;
        engine::Image* image = _bannerADImage.get();
        if (!image) throw std::runtime_error("the banner widget is gone");
        // Hidden while the picture and the position change, and shown again when both are set.
        image->gameObject().SetActive(false);
        _currentBannerADIndex =
            engine::Random::Default().Range(0, static_cast<int>(bannerSprites.size()));
        image->setSprite(bannerSprites[static_cast<size_t>(_currentBannerADIndex)].file);
        // Placed on each refresh and not once at creation, so a changed banner edge in the ad
        // manager is followed from the next picture on.
        PlaceBannerWidget();
        image->gameObject().SetActive(true);
        _isCrossPromotionBannerAlreadyShowing = true;
        // The next picture; each refresh also steps aside once another network's banner loads.
        const int32_t period =
            crossPromotionData ? crossPromotionData->bannerGamesList.bannerRefreshTime : 0;
        // Drops a call that is still pending, so only one timer runs however the refresh was
        // started. With the default of 10 the picture changes every ten seconds; a period of 0 or
        // less leaves the current one up.
        CancelInvoke("RefreshCrossPromotionBannerAD");
        if (period > 0) Invoke("RefreshCrossPromotionBannerAD", period);
    } catch (const std::exception& e) {
        LogException(e);
        // Thrown on so that ShowCrossPromotionBannerAD can return false.
        throw;
    }
}

void CrossPromotionManager::HideCrossPromotionBanner() {
    try {
        // Without this, a refresh still pending could bring the banner back after it was hidden.
        // Calling this with no banner up is harmless.
        CancelInvoke("RefreshCrossPromotionBannerAD");
        if (engine::Image* image = _bannerADImage.get()) image->gameObject().SetActive(false);
        _isCrossPromotionBannerAlreadyShowing = false;
    } catch (const std::exception& e) {
        LogException(e);
    }
}

void CrossPromotionManager::OnCrossPromotionBannerClicked() {
    try {
        // The index was drawn for bannerSprites and fits here because both lists grow together;
        // at() throws if it is out of range, and the catch logs that.
        const std::string& id = bannerStoreID.at(static_cast<size_t>(_currentBannerADIndex));
        Log::Info(id);
        engine::App::Get().OpenURL(StoreLinkPrefix + id);
    } catch (const std::exception& e) {
        LogException(e);
    }
}

// Runs when the banner walk finishes. Another network's banner that is already loaded keeps its
// place; otherwise cross promotion shows its own without waiting to be asked.
void CrossPromotionManager::ApplyBannerArrivalRule() {
    if (OtherBannerAvailable()) {
        Log::Info("CrossPromotion: Banner from other network is already loaded...");
    } else {
        ShowCrossPromotionBannerAD();
    }
}

}  // namespace game
