/*
 * Turns the argument list into an AppOptions in two passes of checks. The loop takes the arguments
 * from left to right, reads the value an option needs and checks it alone; a name it does not know
 * goes to the front-end's `extra` before it counts as an error. The combinations are checked after
 * the loop, when every option has been seen, so their order on the command line does not matter.
 * The first problem ends the parsing with one message in `error`.
 */
#include "app/app_options.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/parse_number.h"

namespace app {

// The pieces are joined into one constant string that lives as long as the program, so the caller
// does not free it.
const char* UsageText() {
    return "usage: curbside [--headless] [--script FILE|- | --autoplay N | --difficulty N]\n"
           "                [--players P] [--data-dir DIR]\n"
           "                [--assets DIR] [--dt SECONDS] [--seed N] [--remote-config SOURCE]\n"
           "                [--consent-region eea|other] [--cross-promotion-url URL]\n"
           "                [--cross-promotion-account NAME] [--seconds S]\n"
           "                [--record FILE | --replay FILE]\n"
           "  --headless          no window or sound card; a fixed frame time\n"
           "  --script FILE       runs the driver commands of FILE (- for standard input),\n"
           "                      shown in a window unless --headless or without a display\n"
           "  --autoplay N        plays N levels from the stored progress (headless)\n"
           "  --players P         with --autoplay: P imperfect players from fresh installs,\n"
           "                      each in DIR/player-<i> of --data-dir (its analytics file\n"
           "                      stays there for curbside-report); a player gives up on a\n"
           "                      level after a few failed tries\n"
           "  --difficulty N      N imperfect players take the first try of every level;\n"
           "                      prints the share won per level (headless)\n"
           "  --data-dir DIR      the folder of the stored settings and service files\n"
           "  --assets DIR        another content root (Scenes/, Resources/, Audio/...)\n"
           "  --dt SECONDS        the headless frame time (default 1/60)\n"
           "  --seed N            the seed of every random source (default 1)\n"
           "  --remote-config SOURCE  the remote configuration document: a file or an\n"
           "                      http(s):// URL (default: the bundled file)\n"
           "  --consent-region R  eea: the consent SDK asks for consent (default other)\n"
           "  --cross-promotion-url URL, --cross-promotion-account NAME\n"
           "                      the cross-promotion data address and account folder;\n"
           "                      cross promotion runs only when both are set\n"
           "  --seconds S         how long a plain headless run lasts (default 15)\n"
           "  --record FILE       writes the session (its start and every input) to FILE\n"
           "  --replay FILE       plays a recording with its own launch options and prints\n"
           "                      the state's hash at its checkpoints and end (exit 1 on a\n"
           "                      mismatch); shown in a window unless --headless; with\n"
           "                      --script, the script's `replay-to FRAME|end` plays it\n";
}

// Values are stored as they are read, so after a failure `options` may be partly filled and should
// not be used. An option given twice keeps its last value.
bool ParseCommandLine(int argc, const char* const* argv, AppOptions& options, std::string& error,
                      const ExtraOptions& extra) {
    // Starts at 1 because argv[0] is the program's name.
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const char* value = nullptr;
        // Takes the next argument whatever it looks like: `--script --headless` reads a script
        // named --headless. Moving `i` on keeps the loop from reading the value again as an
        // option.
        auto needValue = [&]() {
            if (i + 1 >= argc) {
                error = std::string(a) + " needs a value";
                return false;
            }
            value = argv[++i];
            return true;
        };
        if (a == "--headless") {
            options.headless = true;
        } else if (a == "--help" || a == "-h") {
            // Parsing goes on after --help, so a bad option behind it still fails.
            options.help = true;
        } else if (a == "--script") {
            if (!needValue()) return false;
            options.script = value;
        } else if (a == "--autoplay") {
            // Read into a local first, so a malformed or negative count does not reach the
            // options.
            int n = 0;
            if (!needValue()) return false;
            if (!ParseNumber(value, n) || n < 0) {
                error = "--autoplay needs a count of levels, not '" + std::string(value) + "'";
                return false;
            }
            // 0 is accepted and still counts as given, because the later checks ask whether the
            // optional holds a value, not whether it is above zero. `--autoplay 0` therefore also
            // turns headless on.
            options.autoplayLevels = n;
        } else if (a == "--difficulty") {
            int n = 0;
            if (!needValue()) return false;
            // Unlike the count of levels, a count of players starts at 1.
            if (!ParseNumber(value, n) || n < 1) {
                error = "--difficulty needs a count of players, not '" + std::string(value) + "'";
                return false;
            }
            options.difficultyPlayers = n;
        } else if (a == "--players") {
            int n = 0;
            if (!needValue()) return false;
            if (!ParseNumber(value, n) || n < 1) {
                error = "--players needs a count of players, not '" + std::string(value) + "'";
                return false;
            }
            options.autoplayPlayers = n;
        } else if (a == "--data-dir") {
            if (!needValue()) return false;
            options.dataDir = value;
        } else if (a == "--assets") {
            if (!needValue()) return false;
            options.assetsDir = value;
        } else if (a == "--dt") {
            double dt = 0;
            if (!needValue()) return false;
            // Written as !(dt > 0.0) and not dt <= 0.0 so that a NaN, for which every such
            // comparison is false, is refused too. 0 fails, 0.5 and 1 pass, 1.5 fails.
            if (!ParseNumber(value, dt) || !(dt > 0.0) || dt > 1.0) {
                error = "--dt needs seconds in (0, 1], not '" + std::string(value) + "'";
                return false;
            }
            options.frameTime = dt;
        } else if (a == "--seed") {
            if (!needValue()) return false;
            // Parsed straight into the 64-bit field, with no range check beyond what ParseNumber
            // accepts for that type.
            if (!ParseNumber(value, options.seed)) {
                error = "--seed needs a whole number, not '" + std::string(value) + "'";
                return false;
            }
        } else if (a == "--remote-config") {
            if (!needValue()) return false;
            options.remoteConfigSource = value;
        } else if (a == "--consent-region") {
            if (!needValue()) return false;
            // A string_view makes the comparisons below look at the text; two const char* would
            // compare addresses.
            const std::string_view region = value;
            if (region != "eea" && region != "other") {
                error = "--consent-region takes eea or other, not '" + std::string(region) + "'";
                return false;
            }
            // Sets the flag for both regions, so a later `other` undoes an earlier `eea`.
            options.consentRegionEea = region == "eea";
        } else if (a == "--cross-promotion-url") {
            if (!needValue()) return false;
            options.crossPromotionUrl = value;
        } else if (a == "--cross-promotion-account") {
            if (!needValue()) return false;
            options.crossPromotionAccount = value;
        } else if (a == "--record" || a == "--replay") {
            // Both options take one file name, and the conditional below picks which field
            // receives it.
            if (!needValue()) return false;
            (a == "--record" ? options.record : options.replay) = value;
        } else if (a == "--seconds") {
            if (!needValue()) return false;
            // The negated comparison refuses NaN as well as negative numbers. 0 passes here; there
            // is no upper limit.
            if (!ParseNumber(value, options.seconds) || !(options.seconds >= 0.0)) {
                error = "--seconds needs a number of 0 or more, not '" + std::string(value) + "'";
                return false;
            }
        } else if (extra && extra(a, [&]() -> const char* {
                       // This callback returns a bare pointer and not a failure, so a missing
                       // value ends the program here with status 2 and does not come back through
                       // `error`. `i` has not moved yet, so argv[i] still names the option.
                       if (i + 1 >= argc) {
                           std::fprintf(stderr, "%s needs a value\n", argv[i]);
                           std::exit(2);
                       }
                       // Moves the loop's own index, so the value is not read again as an option.
                       return argv[++i];
                   })) {
            continue;
        } else {
            // Also reached when no `extra` was passed, as an empty std::function tests false. A
            // bare word that belongs to no option ends here too.
            error = "unknown option " + std::string(a);
            return false;
        }
    }
    // Tests that both were given, so `--script x --autoplay 0` is refused as well.
    if (options.script && options.autoplayLevels) {
        error = "--script and --autoplay do not go together";
        return false;
    }
    // The players have no levels to play without --autoplay and no place for their folders without
    // --data-dir, so both must be there.
    if (options.autoplayPlayers && (!options.autoplayLevels || options.dataDir.empty())) {
        error = "--players goes with --autoplay N and a --data-dir for the players' folders";
        return false;
    }
    // An empty path stands for an option that was not given.
    if (!options.record.empty() && !options.replay.empty()) {
        error = "--record and --replay do not go together";
        return false;
    }
    // A recording holds a single session: `--record f --autoplay 3` passes, but adding `--players
    // 2` makes it fail.
    if ((!options.record.empty() || !options.replay.empty()) &&
        (options.difficultyPlayers || options.autoplayPlayers)) {
        error = "--record and --replay take one session, not a battery of players";
        return false;
    }
    // Only replaying is refused with --autoplay; recording an autoplay run is allowed.
    if (!options.replay.empty() && options.autoplayLevels) {
        error = "--replay plays what was recorded; it does not go with --autoplay";
        return false;
    }
    // The bot runs without a window whether or not --headless was given.
    if (options.autoplayLevels || options.difficultyPlayers) options.headless = true;
    // True does not mean that there is something to run: after --help the caller has to look at
    // options.help.
    return true;
}

}  // namespace app
