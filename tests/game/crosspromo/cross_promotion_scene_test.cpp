/*
 * Loads the "Splash" scene against the fixture's server and checks the cross promotion manager it
 * contains. Without launch settings the manager has to stay idle; with them it downloads once, and
 * a later run has to work from what was cached. The launch settings go in before the scene loads,
 * both in the first run and after each restart, and the server's request counts tell a cached run
 * from a downloading one.
 */
#include <gtest/gtest.h>

#include "cross_promotion_fixture.h"
#include "engine/prefs.h"
#include "game/services/analytics_manager.h"
#include "platform/analytics_client.h"
#include "platform/remote_config_client.h"

namespace crosspromotest {
namespace {

const std::vector<App> kApps = {{"com.maker.alpha", "alpha-p.png", "alpha-l.png"},
                                {"com.maker.bravo", "bravo-p.png", "bravo-l.png"}};

// The shipped splash scene, loaded as the app starts it, with the other modules running beside.
class CrossPromotionSceneTest : public CrossPromotionTest {
  protected:
    void SetUp() override {
        CrossPromotionTest::SetUp();
        server_.ServeData(server_.DataFile(kApps, kApps));
        server_.ServePictures(kApps);
    }
    // The preferences are opened before the scene loads. The manager returned belongs to the
    // current run, so fetch it again after NextRun().
    CrossPromotionManager& LoadSplash() {
        engine::Prefs::Open(data_.path());
        EXPECT_TRUE(world().LoadSceneNow("Splash"));
        CrossPromotionManager* manager = CrossPromotionManager::Instance.get();
        EXPECT_NE(manager, nullptr);
        return *manager;
    }
    void NextRun() {
        Restart();
        CrossPromotionManager::SetLaunchSettings(server_.DataUrl(), kAccount);
    }
};

TEST_F(CrossPromotionSceneTest, IsIdleWithoutADataAddress) {
    CrossPromotionManager& m = LoadSplash();
    Step(3);
    ASSERT_TRUE(m.interstitialPanel);
    ASSERT_TRUE(m.interstitialADImage);
    EXPECT_FALSE(m.interstitialPanel->activeSelf());
    EXPECT_EQ(server_.Requests("/data.json"), 0);
    EXPECT_EQ(CountLines("CrossPromotion: no data address or account folder set; cross "
                         "promotion is idle"),
              1);
}

TEST_F(CrossPromotionSceneTest, DownloadsThenServesFromTheCacheInTheNextRun) {
    CrossPromotionManager::SetLaunchSettings(server_.DataUrl(), kAccount);
    // Held as a pointer so that it can be moved to the second run's manager below.
    CrossPromotionManager* m = &LoadSplash();
    ASSERT_TRUE(RunUntil([&] {
        return m->IsCrossPromotionInterstitialIsLoaded() && m->IsCrossPromotionBannerIsLoaded();
    }));
    EXPECT_TRUE(m->bannerADImage()->gameObject().activeInHierarchy());
    EXPECT_EQ(m->Call("ShowCrossPromotionInterstitialAD"), engine::Arg(true));
    EXPECT_TRUE(m->interstitialPanel->activeInHierarchy());
    EXPECT_EQ(m->interstitialADImage->sprite(),
              m->interstitialSprites.at(static_cast<size_t>(m->currentInterstitialADIndex())).file);
    m->Call("OnCrossPromotionInterstitialADClosed");
    EXPECT_FALSE(m->interstitialPanel->activeInHierarchy());
    // Counted once both formats are loaded, so equal counts at the end mean the second run asked
    // for nothing. The server still answers then, so a repeated download would raise them.
    const int requests = server_.Requests("/data.json");
    const int pictureRequests = server_.PictureRequests("alpha-p.png");  // interstitial and banner

    NextRun();
    m = &LoadSplash();
    Step(0.5);
    EXPECT_TRUE(m->IsCrossPromotionInterstitialIsLoaded());
    EXPECT_TRUE(m->IsCrossPromotionBannerIsLoaded());
    EXPECT_TRUE(m->bannerADImage()->gameObject().activeInHierarchy());
    EXPECT_EQ(server_.Requests("/data.json"), requests);
    EXPECT_EQ(server_.PictureRequests("alpha-p.png"), pictureRequests);
}

}  // namespace
}  // namespace crosspromotest
