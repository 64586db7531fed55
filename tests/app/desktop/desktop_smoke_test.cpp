// The desktop build as a player gets it: a real window in a virtual display (Xvfb with Mesa's
// software renderer), a short run, and a look at the picture it leaves.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop/virtual_display.h"
#include "engine/net/picture.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using desktop_test::HaveVirtualDisplay;
using desktop_test::Shell;

struct Rgb {
    int r, g, b;
};

// A region of the picture in fractions of its size (y down) and what share of its pixels must
// match.
struct ColourRule {
    const char* what;
    float x0, y0, x1, y1;
    std::function<bool(const Rgb&)> match;
    double minShare;
};

struct SmokeCase {
    const char* name;
    bool streetFixture;  // the small street scene, else the game from its splash scene
    int frames;
    std::vector<ColourRule> rules;
    // Driver commands played in the window instead of a run of `frames` (none when empty); a
    // last command writes the picture.
    std::string script = {};
};

bool Near(const Rgb& c, int r, int g, int b, int tolerance = 6) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance &&
           std::abs(c.b - b) <= tolerance;
}
bool White(const Rgb& c) {
    return c.r > 215 && c.g > 215 && c.b > 215;
}
// The asphalt, lit or in fog: a neutral grey with a touch of blue.
bool Asphalt(const Rgb& c) {
    return c.r > 35 && c.r < 150 && std::abs(c.r - c.g) <= 8 && c.b >= c.g && c.b - c.r < 30;
}
bool Magenta(const Rgb& c) {
    return Near(c, 255, 0, 255, 20);
}
bool CarRed(const Rgb& c) {
    return c.r > 150 && c.g < 90 && c.b < 90;
}
bool LevelLabelYellow(const Rgb& c) {
    return c.r > 200 && c.g > 160 && c.b < 110;
}

// A fresh install through the consent dialogue (which stays up until answered) and the start-up
// ad into level 1.
const std::string kToLevelOneScript =
    "wait-for ConsentDialogue/Panel/AgeSlider\n"
    "slide AgeSlider 18\n"
    "click ConsentButton\n"
    "wait 3\n"
    "ad close\n"
    "wait-for Canvas/MainScreen/HoldArea\n";
// The same, then level 1 driven for a while and stopped.
const std::string kLevelOneScript = kToLevelOneScript +
                                    "step 1\n"
                                    "press\n"
                                    "wait 2\n"
                                    "release\n"
                                    "wait 1\n";

class DesktopSmoke : public testing::TestWithParam<SmokeCase> {
  protected:
    std::string Curbside(const std::string& args) const {
        return "'" + std::string(CURBSIDE_EXE) + "' " + args + " --data-dir '" +
               (folder_ / "data").string() + "'";
    }
    test::TempFolder folder_;
};

TEST_P(DesktopSmoke, DrawsWhatThePlayerShouldSee) {
    if (!HaveVirtualDisplay()) {
        if (std::getenv("CI")) FAIL() << "xvfb-run is missing (scripts/install-deps.sh adds it)";
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    const SmokeCase& c = GetParam();
    std::string assets;
    if (c.streetFixture) {
        // The fixture's scenes and pictures with the game's bundled font.
        const fs::path root = folder_ / "assets";
        const fs::path fixture = fs::path(CURBSIDE_TEST_SOURCE_DIR) / "app/desktop/fixture";
        fs::create_directories(root);
        fs::create_directory_symlink(fixture / "Scenes", root / "Scenes");
        fs::create_directory_symlink(fixture / "Sprites", root / "Sprites");
        fs::create_directory_symlink(fs::path(CURBSIDE_DEFAULT_ASSETS_DIR) / "Fonts",
                                     root / "Fonts");
        assets = " --assets '" + root.string() + "'";
    }
    const fs::path shot = folder_ / "shot.png";
    std::string args =
        "--frames " + std::to_string(c.frames) + " --screenshot '" + shot.string() + "'";
    if (!c.script.empty()) {
        const fs::path script = folder_ / "script.txt";
        std::ofstream(script) << c.script << "screenshot \"" << shot.string() << "\"\n";
        args = "--script '" + script.string() + "'";
    }
    const desktop_test::Run run = desktop_test::InVirtualDisplay(Curbside(args + assets));
    // A script answers every command with ok true, and its status says whether all were.
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(c.script.empty() ? "first frame" : "\"command\":\"screenshot\""),
              std::string::npos)
        << run.output;

    std::ifstream in(shot, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string error;
    const std::optional<engine::Picture> image = engine::Picture::Decode(bytes.str(), error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->width(), 540);
    ASSERT_EQ(image->height(), 960);
    auto pixel = [&](int x, int y) {
        const uint8_t* p = image->pixels().data() + static_cast<size_t>((y * 540 + x) * 4);
        return Rgb{p[0], p[1], p[2]};
    };

    // Not blank: many distinct colours (in steps of 8 per channel).
    std::vector<bool> seen(32 * 32 * 32);
    int distinct = 0;
    for (int y = 0; y < 960; y += 2) {
        for (int x = 0; x < 540; x += 2) {
            const Rgb p = pixel(x, y);
            const size_t key =
                static_cast<size_t>((p.r >> 3) * 1024 + (p.g >> 3) * 32 + (p.b >> 3));
            if (!seen[key]) seen[key] = true, ++distinct;
        }
    }
    EXPECT_GE(distinct, 12);

    for (const ColourRule& rule : c.rules) {
        int matched = 0, total = 0;
        for (int y = static_cast<int>(rule.y0 * 960); y < static_cast<int>(rule.y1 * 960); ++y) {
            for (int x = static_cast<int>(rule.x0 * 540); x < static_cast<int>(rule.x1 * 540);
                 ++x) {
                ++total;
                matched += rule.match(pixel(x, y)) ? 1 : 0;
            }
        }
        EXPECT_GE(static_cast<double>(matched) / std::max(total, 1), rule.minShare)
            << rule.what << ": " << matched << " of " << total;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, DesktopSmoke,
    testing::Values(
        SmokeCase{"Splash",
                  false,
                  10,
                  {{"background", 0.f, 0.f, 1.f, 0.25f,
                    [](const Rgb& c) { return Near(c, 33, 38, 56); }, 0.95},
                   {"yellow title", 0.2f, 0.35f, 0.8f, 0.45f,
                    [](const Rgb& c) { return Near(c, 255, 212, 51, 30); }, 0.03},
                   {"loading label text", 0.3f, 0.74f, 0.7f, 0.775f, White, 0.03}}},
        SmokeCase{"Street",
                  true,
                  30,
                  {{"road", 0.1f, 0.45f, 0.9f, 0.7f, Asphalt, 0.2},
                   {"red car", 0.4f, 0.5f, 0.6f, 0.62f, CarRed, 0.5},
                   {"level label text", 0.31f, 0.035f, 0.69f, 0.09f, White, 0.015},
                   {"level label badge", 0.31f, 0.035f, 0.69f, 0.09f,
                    [](const Rgb& c) { return c.r < 60 && c.g < 60 && c.b < 70; }, 0.4},
                   // A 2:1 picture in a square box: its halves, and nothing of it above.
                   {"picture's left half", 0.06f, 0.84f, 0.2f, 0.91f, Magenta, 0.9},
                   {"picture's right half", 0.25f, 0.84f, 0.39f, 0.91f,
                    [](const Rgb& c) { return Near(c, 0, 255, 255, 20); }, 0.9},
                   {"above the picture", 0.06f, 0.78f, 0.2f, 0.81f,
                    [](const Rgb& c) { return !Magenta(c); }, 1.0}}},
        // Level 1 waiting for the first press, a little over a second after it loaded.
        SmokeCase{"GameLevel1",
                  false,
                  0,
                  {{"road", 0.3f, 0.35f, 0.7f, 0.5f, Asphalt, 0.3},
                   {"car", 0.45f, 0.6f, 0.55f, 0.7f, CarRed, 0.08},
                   {"level label text", 0.24f, 0.22f, 0.76f, 0.285f, LevelLabelYellow, 0.02}},
                  kToLevelOneScript + "wait 1.3\n"},
        // The script driver in the window.
        SmokeCase{"ScriptOnLevel1",
                  false,
                  0,
                  {{"road", 0.5f, 0.62f, 0.9f, 0.85f, Asphalt, 0.6},
                   {"car", 0.4f, 0.58f, 0.6f, 0.7f, CarRed, 0.15},
                   {"level label text", 0.24f, 0.1f, 0.76f, 0.17f, LevelLabelYellow, 0.015}},
                  kLevelOneScript}),
    [](const testing::TestParamInfo<SmokeCase>& caseInfo) { return caseInfo.param.name; });

TEST(DesktopWithoutDisplay, SaysSoInOneLineAndPointsToHeadless) {
    test::TempFolder folder;
    const desktop_test::Run run =
        Shell("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= '" + std::string(CURBSIDE_EXE) +
              "' --frames 1 --data-dir '" + (folder / "data").string() + "'");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("no display"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("--headless"), std::string::npos) << run.output;
}

// The window only shows the frames: the same script answers the same state as headless.
TEST(DesktopScript, AnswersTheStateThatItDoesHeadless) {
    if (!HaveVirtualDisplay()) {
        if (std::getenv("CI")) FAIL() << "xvfb-run is missing (scripts/install-deps.sh adds it)";
        GTEST_SKIP() << "xvfb-run is not installed";
    }
    test::TempFolder folder;
    const fs::path script = folder / "script.txt";
    std::ofstream(script) << kLevelOneScript << "state\n";
    auto stateHash = [&](bool window) {
        const std::string command = "'" + std::string(CURBSIDE_EXE) + "'" +
                                    (window ? "" : " --headless") + " --script '" +
                                    script.string() + "' --data-dir '" +
                                    (folder / (window ? "window" : "headless")).string() + "'";
        const desktop_test::Run run =
            window ? desktop_test::InVirtualDisplay(command) : Shell(command);
        EXPECT_EQ(run.status, 0) << run.output;
        const size_t at = run.output.rfind("\"hash\":\"");
        return at == std::string::npos ? run.output : run.output.substr(at, 26);
    };
    EXPECT_EQ(stateHash(false), stateHash(true));
}

TEST(DesktopWithoutDisplay, AScriptRunsHeadlessAndSaysSo) {
    test::TempFolder folder;
    const fs::path script = folder / "script.txt";
    std::ofstream(script) << "step 1\nscreenshot shot.png\nstep 1\n";
    const desktop_test::Run run = Shell(
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER= '" + std::string(CURBSIDE_EXE) +
        "' --script '" + script.string() + "' --data-dir '" + (folder / "data").string() + "'");
    EXPECT_EQ(run.status, 1) << "the screenshot failed: " << run.output;
    EXPECT_NE(run.output.find("no display"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("the script runs headless\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\"error\":\"line 2: screenshot needs a window"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("\"frame\":2"), std::string::npos) << "went on: " << run.output;
}

}  // namespace
