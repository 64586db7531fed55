/*
 * Presses points on the screen and checks which of them `AdOverlay` takes and what happens to the
 * ad, banner or consent form under them. Each test loads its content, lets time pass with `RunFor`
 * so that the callbacks arrive, and then aims at rectangles from `LayoutFor` or at the banner's
 * own bounds. `TakePress` returns true when the overlay keeps the press and false when it is left
 * to the game. A full-screen ad or form keeps presses even on its backdrop or text, a banner only
 * those inside it.
 */
#include "app/render/ad_overlay.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app.h"
#include "platform/ad_network_fixture.h"
#include "platform/banner_view.h"
#include "platform/consent_form.h"
#include "platform/consent_information.h"
#include "platform/rewarded_ad.h"

namespace {

using app::AdOverlay;
using platform::AdNetwork;

// Must equal the size given to `engine::App` in SetUp, so that the overlay layout and the banner
// bounds share one coordinate space.
const glm::vec2 kScreen(540.f, 960.f);

class AdOverlayTest : public platform::testing::AdNetworkFixture {
  protected:
    void SetUp() override {
        AdNetworkFixture::SetUp();
        engine::App::Get().setScreenSize(540, 960);
    }
    AdOverlay::Layout layout() const { return AdOverlay::LayoutFor(kScreen); }
};

TEST_F(AdOverlayTest, RewardedAdTakesEveryPressAndClosesOnlyFromItsCloseControl) {
    std::shared_ptr<platform::RewardedAd> ad;
    // The ad arrives through the callback during the following `RunFor`, so `ad` stays null until
    // then and is asserted before use.
    platform::RewardedAd::Load(
        std::string(platform::TestAdUnits::Rewarded), {},
        [&](std::shared_ptr<platform::RewardedAd> loaded, auto) { ad = std::move(loaded); });
    RunFor(3.0);
    ASSERT_TRUE(ad);
    bool rewarded = false, clicked = false, closed = false;
    ad->onAdClicked = [&] { clicked = true; };
    ad->onAdFullScreenContentClosed = [&] { closed = true; };
    ad->Show([&](platform::Reward) { rewarded = true; });
    RunFor(0.1);
    ASSERT_TRUE(AdOverlay::Covering());

    EXPECT_TRUE(AdOverlay::TakePress({5.f, 5.f}, kScreen));  // the backdrop: nothing happens
    // A press on the panel counts as a click on the ad but does not close it.
    EXPECT_TRUE(AdOverlay::TakePress(layout().panel.center(), kScreen));
    RunFor(0.1);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(network().shownAd().has_value());

    EXPECT_TRUE(AdOverlay::TakePress(layout().close.center(), kScreen));
    RunFor(0.1);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(rewarded);  // closed before its time
    EXPECT_FALSE(AdOverlay::Covering());
    // The same point that closed the ad now falls through to the game.
    EXPECT_FALSE(AdOverlay::TakePress(layout().close.center(), kScreen));
}

TEST_F(AdOverlayTest, RewardedAdWatchedToItsEndGrantsTheRewardThenCloses) {
    std::shared_ptr<platform::RewardedAd> ad;
    platform::RewardedAd::Load(
        std::string(platform::TestAdUnits::Rewarded), {},
        [&](std::shared_ptr<platform::RewardedAd> loaded, auto) { ad = std::move(loaded); });
    RunFor(3.0);
    ASSERT_TRUE(ad);
    bool rewarded = false;
    ad->Show([&](platform::Reward) { rewarded = true; });
    // The extra 0.2 s carries the clock safely past the reward time rather than right onto it.
    RunFor(AdNetwork::DefaultRewardSeconds + 0.2);
    ASSERT_TRUE(network().shownAd());
    EXPECT_TRUE(network().shownAd()->rewardEarned);
    EXPECT_TRUE(AdOverlay::TakePress(layout().close.center(), kScreen));
    RunFor(0.1);
    // The reward is already earned while the ad is up; the callback is checked only after the
    // close and one more run.
    EXPECT_TRUE(rewarded);
}

struct ConsentCase {
    const char* name;
    bool accept;
};

class AdOverlayConsent : public AdOverlayTest, public testing::WithParamInterface<ConsentCase> {};

TEST_P(AdOverlayConsent, FormButtonsAnswerIt) {
    // The order matters: the region makes consent required, the update then reads it, and only
    // after that does the "if required" call have a form to show.
    network().consent().SetRegion(platform::ConsentSimulator::Region::Eea);
    platform::ConsentInformation::Update({}, [](auto) {});
    RunFor(1.0);
    platform::ConsentForm::LoadAndShowConsentFormIfRequired([](auto) {});
    RunFor(1.0);
    ASSERT_TRUE(network().consent().formShowing());
    EXPECT_TRUE(AdOverlay::Covering());
    EXPECT_TRUE(AdOverlay::TakePress(layout().panel.center(), kScreen));  // the text
    EXPECT_TRUE(network().consent().formShowing());

    const engine::Rect button = GetParam().accept ? layout().accept : layout().deny;
    EXPECT_TRUE(AdOverlay::TakePress(button.center(), kScreen));
    // No `RunFor` comes between the press and this check, so the form has to close within
    // `TakePress` itself.
    EXPECT_FALSE(network().consent().formShowing());
    EXPECT_EQ(network().consent().canRequestAds(), GetParam().accept);
}

INSTANTIATE_TEST_SUITE_P(Answers, AdOverlayConsent,
                         testing::Values(ConsentCase{"Accept", true}, ConsentCase{"Deny", false}),
                         [](const testing::TestParamInfo<ConsentCase>& caseInfo) {
                             return caseInfo.param.name;
                         });

TEST_F(AdOverlayTest, VisibleBannerTakesPressesOnItOnly) {
    auto banner =
        platform::BannerView::Create(std::string(platform::TestAdUnits::Banner),
                                     platform::AdSize::Banner, platform::AdPosition::Bottom);
    bool clicked = false;
    banner->onAdClicked = [&] { clicked = true; };
    banner->LoadAd({});
    RunFor(3.0);
    ASSERT_TRUE(banner->visible());
    EXPECT_FALSE(AdOverlay::Covering());
    const platform::AdRect b = banner->bounds();
    const glm::vec2 centre(static_cast<float>(b.x) + static_cast<float>(b.width) * 0.5f,
                           static_cast<float>(b.y) + static_cast<float>(b.height) * 0.5f);
    // A point near the top, far from the banner at the bottom edge.
    EXPECT_FALSE(AdOverlay::TakePress({270.f, 100.f}, kScreen));  // the game's
    EXPECT_TRUE(AdOverlay::TakePress(centre, kScreen));
    RunFor(0.1);
    EXPECT_TRUE(clicked);

    banner->Hide();
    // Hiding takes effect at once: the same centre is given back without any time passing.
    EXPECT_FALSE(AdOverlay::TakePress(centre, kScreen));
}

}  // namespace
