#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// One promoted app: its store package identifier and the addresses of its two pictures.
struct CrossPromotionEntry {
    std::string bundleID;
    std::string portraitImagePath;   // shown in upright portrait
    std::string landscapeImagePath;  // shown in every other orientation
};

struct InterstitialData : CrossPromotionEntry {};
struct BannerData : CrossPromotionEntry {};

struct InterstitialGamesList {
    std::vector<InterstitialData> interstitialDataList;
};

struct BannerGamesList {
    int32_t bannerRefreshTime = 10;  // seconds between banner pictures
    std::vector<BannerData> bannerDataList;
};

// The cross-promotion data file, read from JSON by field name. Absent fields keep their
// defaults and unknown ones are ignored; a field of the wrong type makes the whole file
// unreadable, since a half-read list would shift the entry numbers the image cache is keyed by.
struct CrossPromotionData {
    InterstitialGamesList interstitialGamesList;
    BannerGamesList bannerGamesList;

    // Throws std::runtime_error naming the first field that does not fit.
    static CrossPromotionData Parse(std::string_view json);
};

}  // namespace game
