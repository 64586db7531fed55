/*
 * Implements the helpers of the SDK value types: printable names for enums, text forms of
 * responses and errors, lookups, and the screen geometry that banner sizes depend on.
 * CurrentScreenRect derives the screen from the app's size and orientation, and the adaptive
 * banner size is computed from that rectangle. The other functions work purely on their arguments
 * or their own object.
 */
#include "platform/ad_sdk_types.h"

#include <algorithm>
#include <cmath>

#include "engine/app.h"

namespace platform {

const char* AdFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::AppOpen:
            return "app_open";
    }
    // Reached just for a value outside the enumerators; the switch has no default label, so
    // compilers can warn when a new format is not handled.
    return "unknown";
}

// Matches the whole identifier, case included. Two identifiers map to the banner format.
std::optional<AdFormat> TestAdUnits::FormatOf(std::string_view adUnitId) {
    if (adUnitId == Banner || adUnitId == RectangleBanner) return AdFormat::Banner;
    if (adUnitId == Interstitial) return AdFormat::Interstitial;
    if (adUnitId == Rewarded) return AdFormat::Rewarded;
    if (adUnitId == AppOpen) return AdFormat::AppOpen;
    return std::nullopt;
}

std::string ResponseInfo::ToString() const {
    // The response identifier alone decides emptiness, so other fields that are set do not show
    // without it.
    if (empty()) return "";
    return "{ \"ResponseId\": \"" + responseId + "\", \"AdUnitId\": \"" + adUnitId +
           "\", \"Adapter\": \"" + adapterClassName +
           "\", \"LatencyMillis\": " + std::to_string(latencyMillis) + " }";
}

std::string AdError::ToString() const {
    return "Code: " + std::to_string(code) + ", Message: " + message;
}

// The app's width and height may come in either order, because the orientation decides which side
// is the width. A 1080 x 1920 screen in LandscapeLeft gives 1920 x 1080.
AdRect CurrentScreenRect() {
    const engine::App& app = engine::App::Get();
    const int shortSide = std::min(app.screenWidth(), app.screenHeight());
    const int longSide = std::max(app.screenWidth(), app.screenHeight());
    const bool landscape = app.orientation() == engine::ScreenOrientation::LandscapeLeft ||
                           app.orientation() == engine::ScreenOrientation::LandscapeRight;
    return landscape ? AdRect{0, 0, longSide, shortSide} : AdRect{0, 0, shortSide, longSide};
}

AdSize AdSize::CurrentOrientationAnchoredAdaptive(int width) {
    const AdRect screen = CurrentScreenRect();
    const int w = width == FullWidth ? screen.width : width;
    // A screen height of 400 gives 60; 300 gives 45, raised to 50; 1080 gives 162, cut to 90. The
    // width is not clamped.
    const int h = std::clamp(static_cast<int>(std::lround(screen.height * 0.15)), 50, 90);
    return AdSize{w, h, Type::AnchoredAdaptive};
}

const char* AdPositionName(AdPosition position) {
    switch (position) {
        case AdPosition::Top:
            return "top";
        case AdPosition::Bottom:
            return "bottom";
        case AdPosition::TopLeft:
            return "top_left";
        case AdPosition::TopRight:
            return "top_right";
        case AdPosition::BottomLeft:
            return "bottom_left";
        case AdPosition::BottomRight:
            return "bottom_right";
        case AdPosition::Center:
            return "center";
        case AdPosition::Custom:
            return "custom";
    }
    return "unknown";
}

// Returns a pointer into the map, or null for an unknown class name. It is valid while this status
// object lives and the entry stays, so do not call this on a temporary and keep the result.
const AdapterStatus* InitializationStatus::GetAdapterStatusForClassName(
    const std::string& className) const {
    auto it = adapterStatusMap.find(className);
    return it == adapterStatusMap.end() ? nullptr : &it->second;
}

const char* ConsentStatusName(ConsentStatus status) {
    switch (status) {
        case ConsentStatus::Unknown:
            return "unknown";
        case ConsentStatus::NotRequired:
            return "not_required";
        case ConsentStatus::Required:
            return "required";
        case ConsentStatus::Obtained:
            return "obtained";
    }
    return "unknown";
}

}  // namespace platform
