/*
 * Draws the simulated ads, banners and consent form, and turns presses on them into calls to the
 * ad network. It keeps no state: drawing and hit testing each ask AdNetwork what is showing. Both
 * take their rectangles from LayoutFor, so for the same window size the buttons react exactly
 * where they are drawn. A full-screen ad takes precedence over the consent form, and the form over
 * banners.
 */
#include "app/render/ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/render/ui_renderer.h"
#include "platform/ad_network.h"

namespace app {
namespace {

using Align = engine::Text::Alignment;

constexpr glm::vec4 kBackdrop{0.04f, 0.05f, 0.08f, 0.94f};
constexpr glm::vec4 kPanel{0.96f, 0.96f, 0.97f, 1.f};
constexpr glm::vec4 kInk{0.1f, 0.11f, 0.14f, 1.f};
constexpr glm::vec4 kMuted{0.42f, 0.44f, 0.5f, 1.f};
constexpr glm::vec4 kAccent{0.16f, 0.47f, 0.95f, 1.f};
constexpr glm::vec4 kWhite{1.f};

engine::Rect Box(float x, float y, float w, float h) {
    return {{x, y}, {x + w, y + h}};
}

// One unit of the overlay's design, scaled so it reads the same at any window height.
float Unit(const glm::vec2& size) {
    // The tighter side decides: 1080x1920 gives 2, while 1920x1080 gives 1.125 from its height.
    // The floor of 0.25 keeps sizes above zero in a tiny window.
    return std::max(std::min(size.x / 540.f, size.y / 960.f), 0.25f);
}

// Moves all four sides inward by `d`, so `r` should be wider and higher than twice that.
engine::Rect Inset(const engine::Rect& r, float d) {
    return {r.min + d, r.max - d};
}

void DrawFullScreenAd(UiRenderer& ui, const platform::AdNetwork::ShownAd& ad,
                      const AdOverlay::Layout& l, const glm::vec2& size, float u) {
    ui.Rect({{0.f, 0.f}, size}, kBackdrop);
    ui.Rect(l.panel, kPanel);
    const std::string format = platform::AdFormatName(ad.format);
    ui.Label("Ad: " + format, Box(l.panel.min.x, l.panel.min.y + 40 * u, l.panel.width(), 60 * u),
             Align::MiddleCenter, 40 * u, kInk);
    ui.Label("Test ad, unit " + ad.adUnitId,
             Box(l.panel.min.x + 20 * u, l.panel.min.y + 110 * u, l.panel.width() - 40 * u, 60 * u),
             Align::UpperCenter, 18 * u, kMuted);
    std::string status = "Tap the ad to visit the advertiser";
    if (ad.rewardSeconds > 0.0) {
        // Rounded up, so the countdown shows a second until it has fully passed: 5 seconds with
        // 1.2 watched leaves 3.8 and shows 4. An ad without a reward time skips this and keeps the
        // invitation to tap.
        const int left = static_cast<int>(std::ceil(ad.rewardSeconds - ad.secondsWatched));
        status = ad.rewardEarned || left <= 0 ? std::string("Reward earned")
                                              : "Reward in " + std::to_string(left) + " s";
    }
    ui.Label(status, Box(l.panel.min.x, l.panel.center().y - 40 * u, l.panel.width(), 80 * u),
             Align::MiddleCenter, 32 * u, ad.rewardSeconds > 0.0 ? kAccent : kMuted);
    ui.Rect(l.close, kInk);
    ui.Label("X", l.close, Align::MiddleCenter, 30 * u, kWhite);
}

void DrawConsentForm(UiRenderer& ui, const AdOverlay::Layout& l, const glm::vec2& size, float u) {
    ui.Rect({{0.f, 0.f}, size}, kBackdrop);
    ui.Rect(l.panel, kPanel);
    ui.Label("Your privacy choices",
             Box(l.panel.min.x, l.panel.min.y + 40 * u, l.panel.width(), 60 * u),
             Align::MiddleCenter, 32 * u, kInk);
    ui.Label(
        "This game and its advertising partners ask for your consent to use data from "
        "your device to show personalised ads.",
        Inset(Box(l.panel.min.x, l.panel.min.y + 120 * u, l.panel.width(), 300 * u), 30 * u),
        Align::UpperCenter, 22 * u, kMuted);
    ui.Rect(l.accept, kAccent);
    ui.Label("Accept", l.accept, Align::MiddleCenter, 26 * u, kWhite);
    ui.Rect(l.deny, kMuted);
    ui.Label("Deny", l.deny, Align::MiddleCenter, 26 * u, kWhite);
}

void DrawBanner(UiRenderer& ui, const platform::AdNetwork::BannerState& b, float u) {
    // Banner bounds are used as pixels, unlike the panel sizes, which are scaled by `u`.
    const engine::Rect r =
        Box(static_cast<float>(b.bounds.x), static_cast<float>(b.bounds.y),
            static_cast<float>(b.bounds.width), static_cast<float>(b.bounds.height));
    ui.Rect(r, kMuted);
    // Leaves a 2 pixel border of the colour drawn beneath.
    ui.Rect(Inset(r, 2.f), kPanel);
    // Text follows the banner's height: 50 pixels give 16, and at a unit of 1 a height of 100
    // would give 32 but is capped at 28.
    const float text = std::clamp(r.height() * 0.32f, 10.f, 28.f * u);
    ui.Label("Ad: banner " + std::to_string(b.size.width) + "x" + std::to_string(b.size.height), r,
             Align::MiddleCenter, text, kInk);
}

}  // namespace

// At 1080x1920 the unit is 2, so the panel is 960x1280 and runs from (60, 320) to (1020, 1600).
// The close box fills its top right corner, 128 pixels square.
AdOverlay::Layout AdOverlay::LayoutFor(const glm::vec2& size) {
    const float u = Unit(size);
    Layout l;
    const glm::vec2 panel(std::min(size.x - 40 * u, 480 * u), std::min(size.y - 80 * u, 640 * u));
    l.panel = {(size - panel) * 0.5f, (size + panel) * 0.5f};
    l.close = Box(l.panel.max.x - 64 * u, l.panel.min.y, 64 * u, 64 * u);
    // The 90 units are three gaps of 30: left, middle and right. With the 960 wide panel each
    // button is 390 wide, Accept from 120 to 510 and Deny from 570 to 960.
    const float buttonW = (panel.x - 90 * u) * 0.5f;
    const float buttonY = l.panel.max.y - 120 * u;
    l.accept = Box(l.panel.min.x + 30 * u, buttonY, buttonW, 80 * u);
    l.deny = Box(l.panel.max.x - 30 * u - buttonW, buttonY, buttonW, 80 * u);
    return l;
}

// Banners don't count, as they leave the rest of the screen to the game.
bool AdOverlay::Covering() {
    platform::AdNetwork& network = platform::AdNetwork::Get();
    return network.shownAd().has_value() || network.consent().formShowing();
}

bool AdOverlay::TakePress(const glm::vec2& p, const glm::vec2& size) {
    platform::AdNetwork& network = platform::AdNetwork::Get();
    const Layout l = LayoutFor(size);
    if (network.shownAd()) {
        // The close box lies inside the panel, so it must be tested first or closing would count
        // as a click on the ad.
        if (l.close.Contains(p))
            network.Close();
        else if (l.panel.Contains(p))
            network.Click();
        // Taken even when the press hit only the backdrop, so nothing reaches the widgets
        // underneath. The form below does the same.
        return true;
    }
    if (network.consent().formShowing()) {
        if (l.accept.Contains(p))
            network.consent().Answer(true);
        else if (l.deny.Contains(p))
            network.consent().Answer(false);
        return true;
    }
    for (const platform::AdNetwork::BannerState& b : network.bannerViews()) {
        const engine::Rect r =
            Box(static_cast<float>(b.bounds.x), static_cast<float>(b.bounds.y),
                static_cast<float>(b.bounds.width), static_cast<float>(b.bounds.height));
        // The first visible banner under the point settles it, and the result of ClickBanner
        // decides whether the press is taken or goes on to the game.
        if (b.visible && r.Contains(p)) return network.ClickBanner(b.id);
    }
    return false;
}

void AdOverlay::Draw(UiRenderer& ui, const glm::vec2& size) {
    platform::AdNetwork& network = platform::AdNetwork::Get();
    const float u = Unit(size);
    // Banners are drawn first so that a full-screen ad or the form covers them.
    for (const platform::AdNetwork::BannerState& b : network.bannerViews()) {
        if (b.visible) DrawBanner(ui, b, u);
    }
    const Layout l = LayoutFor(size);
    if (auto ad = network.shownAd())
        DrawFullScreenAd(ui, *ad, l, size, u);
    else if (network.consent().formShowing())
        DrawConsentForm(ui, l, size, u);
}

}  // namespace app
