#pragma once

// Small value types of the simulated ad network SDK and its consent SDK.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class AdFormat { Banner, Interstitial, Rewarded, AppOpen };
const char* AdFormatName(AdFormat format);

// Unit identifiers that the simulated network always fills (when online), one per format. The
// rectangle banner has its own banner-format unit so that both banner slots can run side by side.
struct TestAdUnits {
    static constexpr std::string_view Banner = "sim-test/banner";
    static constexpr std::string_view RectangleBanner = "sim-test/banner-rectangle";
    static constexpr std::string_view Interstitial = "sim-test/interstitial";
    static constexpr std::string_view Rewarded = "sim-test/rewarded";
    static constexpr std::string_view AppOpen = "sim-test/app-open";

    // The format of a test unit, or none for any other identifier.
    static std::optional<AdFormat> FormatOf(std::string_view adUnitId);
};

// Error codes of the simulated network (load and show share one numbering).
enum AdErrorCode : int {
    kAdErrorInternal = 0,
    kAdErrorInvalidRequest = 1,
    kAdErrorNetwork = 2,
    kAdErrorNoFill = 3,
    kAdErrorAlreadyShown = 4,
    kAdErrorAnotherAdShowing = 5,
};

// A request with no targeting: the simulated network serves every request alike, and the game
// asks for a new, empty one per load.
struct AdRequest {};

// Describes one answer of the network; empty (ToString() == "") when there was none.
struct ResponseInfo {
    std::string responseId;
    std::string adUnitId;
    std::string adapterClassName;
    int64_t latencyMillis = 0;

    bool empty() const { return responseId.empty(); }
    std::string ToString() const;
};

struct AdError {
    int code = kAdErrorInternal;
    std::string domain = "platform.ads";
    std::string message;

    std::string ToString() const;  // "Code: 3, Message: No fill."
};

struct LoadAdError : AdError {
    ResponseInfo responseInfo;
};

enum FormErrorCode : int {
    kFormErrorInternal = 1,
    kFormErrorNetwork = 2,
    kFormErrorInvalidOperation = 3,
};

// Error of the consent SDK (update or form).
struct FormError {
    int code = 0;
    std::string message;
};

struct AdValue {
    enum class Precision { Unknown, Estimated, PublisherProvided, Precise };
    int64_t value = 0;  // micros of the currency unit
    std::string currencyCode = "USD";
    Precision precision = Precision::Unknown;
};

struct Reward {
    std::string type;
    double amount = 0.0;
};

// Sizes are in screen pixels.
struct AdSize {
    enum class Type { Standard, AnchoredAdaptive };
    static constexpr int FullWidth = -1;
    static const AdSize Banner;           // 320 x 50
    static const AdSize MediumRectangle;  // 300 x 250

    int width = 0;
    int height = 0;
    Type type = Type::Standard;

    // The anchored adaptive banner for the current orientation; `width` FullWidth takes the
    // screen's width. Its height is 15 % of the screen's height, kept within 50..90.
    static AdSize CurrentOrientationAnchoredAdaptive(int width);

    bool operator==(const AdSize&) const = default;
};

inline const AdSize AdSize::Banner{320, 50, AdSize::Type::Standard};
inline const AdSize AdSize::MediumRectangle{300, 250, AdSize::Type::Standard};

// Screen slot of a banner view; Custom takes an explicit x, y.
enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center, Custom };
const char* AdPositionName(AdPosition position);

// A rectangle on the screen, top-left origin, in pixels.
struct AdRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const AdRect&) const = default;
};

// The screen as laid out for the current orientation (width is the long side in landscape).
AdRect CurrentScreenRect();

struct AdapterStatus {
    enum class State { NotReady, Ready };
    State initializationState = State::NotReady;
    std::string description;
    int64_t latencyMillis = 0;
};

struct InitializationStatus {
    std::map<std::string, AdapterStatus> adapterStatusMap;

    const AdapterStatus* GetAdapterStatusForClassName(const std::string& className) const;
};

// SDK-wide request settings; the game applies one with nothing set.
struct RequestConfiguration {
    std::optional<bool> tagForChildDirectedTreatment;
    std::optional<bool> tagForUnderAgeOfConsent;

    bool operator==(const RequestConfiguration&) const = default;
};

enum class ConsentStatus { Unknown, NotRequired, Required, Obtained };
const char* ConsentStatusName(ConsentStatus status);

struct ConsentRequestParameters {
    // Users tagged under the age of consent are never shown the form.
    bool tagForUnderAgeOfConsent = false;
};

}  // namespace platform
