#pragma once

#include "platform/full_screen_ad.h"

namespace platform {

using AppOpenAd = PlainFullScreenAd<AdFormat::AppOpen>;

}  // namespace platform
