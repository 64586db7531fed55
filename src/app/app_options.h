#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace app {

// What the command line asks for. Shared by the front-ends, the script driver and the bot.
struct AppOptions {
    bool headless = false;
    // --script FILE ("-" for standard input).
    std::optional<std::string> script;
    // --autoplay N.
    std::optional<int> autoplayLevels;
    // --difficulty N: the first-try battery of N imperfect players per level.
    std::optional<int> difficultyPlayers;
    // --players P with --autoplay N: P imperfect players from fresh installs, each in its own
    // folder under --data-dir, giving up on a level after a few failed tries.
    std::optional<int> autoplayPlayers;
    std::filesystem::path dataDir;    // empty: the default data folder
    std::filesystem::path assetsDir;  // empty: the bundled assets
    double frameTime = 1.0 / 60.0;    // --dt, seconds of one headless frame
    uint64_t seed = 1;
    // --remote-config SOURCE: a file path or an http(s):// URL; empty: the bundled file.
    std::string remoteConfigSource;
    // --consent-region eea: the user lives where the consent SDK asks for consent (its form shows
    // once advertising starts); "other" (the default) does not.
    bool consentRegionEea = false;
    // --cross-promotion-url URL and --cross-promotion-account NAME: the cross-promotion data
    // address and account folder (cross promotion starts only when both are set).
    std::string crossPromotionUrl;
    std::string crossPromotionAccount;
    // --record FILE: the session written as a recording (window, script, bot or plain run).
    std::filesystem::path record;
    // --replay FILE: a recording played back (with --script, driven by the script).
    std::filesystem::path replay;
    // --seconds S: how long a plain headless run lasts.
    double seconds = 15.0;
    bool help = false;
};

// Takes an option that the common ones are not (a front-end's own), getting its value through
// `value` (which ends the program with a message when the value is missing). False when `arg`
// is not one of its options.
using ExtraOptions =
    std::function<bool(std::string_view arg, const std::function<const char*()>& value)>;

// Reads argv. False with a message in `error` for an unknown option, a missing or malformed
// value, or a combination that makes no sense.
bool ParseCommandLine(int argc, const char* const* argv, AppOptions& options, std::string& error,
                      const ExtraOptions& extra = {});

const char* UsageText();

}  // namespace app
