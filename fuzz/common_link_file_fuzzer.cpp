// The cached cross-promotion data file (CommonLink.save) as a damaged disk or another of the
// maker's apps may leave it, read by the manager at start-up with the server unreachable.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/register_types.h"
#include "game/crosspromo/common_link_file.h"
#include "game/register_types.h"
#include "support/cross_promotion_run.h"
#include "support/files.h"
#include "support/fuzz_device.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::RegisterTypes();
    game::RegisterTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FuzzDevice device;
    device.Reset();
    const std::string file(reinterpret_cast<const char*>(data), size);
    test::WriteFile(device.data() / game::CrossPromotionManager::CachedFolder /
                        fuzz::kCrossPromotionAccount / game::CommonLinkFile::FileName,
                    file);
    fuzz::RunCrossPromotion(std::nullopt);

    // The text of a file that decodes survives the encoding this app writes (other writers may
    // number their records or lengths differently, so the bytes need not match).
    std::string text, again, error;
    if (game::CommonLinkFile::Decode(file, text, error)) {
        fuzz::Require(
            game::CommonLinkFile::Decode(game::CommonLinkFile::Encode(text), again, error) &&
                again == text,
            "a decoded text does not survive encoding");
    }
    return 0;
}
