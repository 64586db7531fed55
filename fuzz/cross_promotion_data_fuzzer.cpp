// The cross-promotion data file as the maker's server (or anyone on its path) sends it, through
// the manager's whole pipeline: conversion, the cached copy, the picture walks and the shows.
// The cached copy must read back as the text that was sent.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/file_system.h"
#include "engine/register_types.h"
#include "game/crosspromo/common_link_file.h"
#include "game/register_types.h"
#include "support/cross_promotion_run.h"
#include "support/fuzz_device.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::RegisterTypes();
    game::RegisterTypes();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static fuzz::FuzzDevice device;
    device.Reset();
    const std::string sent(reinterpret_cast<const char*>(data), size);
    fuzz::RunCrossPromotion(sent);

    const std::filesystem::path cached = device.data() / game::CrossPromotionManager::CachedFolder /
                                         fuzz::kCrossPromotionAccount /
                                         game::CommonLinkFile::FileName;
    std::string file, text, error;
    if (engine::FileSystem::Default().ReadFile(cached, file)) {
        fuzz::Require(game::CommonLinkFile::Decode(file, text, error),
                      "the cached copy is damaged");
        fuzz::Require(text == sent, "the cached copy differs from the data sent");
    }
    return 0;
}
