#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace engine {
class World;
}

namespace app {

// How the desktop front-end runs: window size and mode, and for tests a bounded run that ends
// with a picture of the window.
struct DesktopOptions {
    int width = 540;  // portrait, like the phone
    int height = 960;
    bool fullscreen = false;
    // Stop after this many frames of 1/60 s each (a repeatable run for tests); -1 plays on the
    // clock until the window closes.
    long frames = -1;
    std::string screenshot;  // PNG written after the last frame

    // Takes one desktop option (and its value through `value`, which ends the program when the
    // value is missing). False when `arg` is not a desktop option.
    bool Parse(std::string_view arg, const std::function<const char*()>& value);
    static const char* Usage();
};

// Opens the window and plays `world` (its first scene already loaded) until the window closes
// or the frames are done; quitting the world is left to the caller. Without a display it says so
// in one line and returns 1.
int RunDesktop(const DesktopOptions& options, engine::World& world);

}  // namespace app
