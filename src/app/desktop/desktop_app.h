#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/frame_view.h"

namespace engine {
class World;
}

namespace app {

class HostInput;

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
    // The help lines of these options.
    static const char* Usage();
};

// A window that shows one world and feeds it the player's input through its HostInput: the mouse
// and touch fingers, window focus and the window's size.
// While open, the world's sound goes to the sound card, haptics to a controller's rumble and web
// links to the desktop's browser.
//
// Opened as a view (OpenView), it only shows the worlds handed to Show and Screenshot (the
// script driver's): their input, sound, haptics and links stay with the headless recorders, so
// a script answers as it does headless. Its screen size is still the window's.
class DesktopWindow : public FrameView {
  public:
    // The window, or null after one line on standard error that says why (no display, or no
    // OpenGL 3.3 / ES 3.0).
    static std::unique_ptr<DesktopWindow> Open(const DesktopOptions& options, HostInput& input);
    // A view, or null after one line on standard error that says why and that the script runs
    // headless.
    static std::unique_ptr<DesktopWindow> OpenView(const DesktopOptions& options);
    ~DesktopWindow() override;  // the played world gets back its headless sound and haptics
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;

    // Takes the window's events since the last call; false once the player closed it.
    bool HandleEvents();
    // Draws the played world as it stands and shows it.
    void Present();
    // Draws the played world as it stands into a PNG file (the window's size); false after an
    // error line.
    bool Screenshot(const std::string& file);

    // A view's: takes the events (only a close counts), then draws `world` and shows it.
    bool Show(engine::World& world) override;
    bool Screenshot(engine::World& world, const std::string& file) override;

  private:
    struct State;
    static std::unique_ptr<DesktopWindow> Start(const DesktopOptions& options, HostInput* input);
    explicit DesktopWindow(std::unique_ptr<State> state);
    void Draw(engine::World& world);
    std::unique_ptr<State> s_;
};

// Opens the window and plays the input's world (its first scene already loaded) until the window
// closes or the frames are done; quitting the world is left to the caller. Prints the run's
// figures. Returns 1 when no window could be opened.
int RunDesktop(const DesktopOptions& options, HostInput& input);

}  // namespace app
