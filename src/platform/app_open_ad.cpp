/*
 * Loads and shows app-open ads through the shared full-screen code, passing no reward callback.
 */
#include "platform/app_open_ad.h"

namespace platform {

void AppOpenAd::Load(const std::string& adUnitId, const AdRequest&, LoadCallback callback) {
    LoadAs<AppOpenAd>(AdFormat::AppOpen, adUnitId, std::move(callback));
}

void AppOpenAd::Show() {
    ShowWith(nullptr);
}

}  // namespace platform
