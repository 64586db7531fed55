#pragma once

#include <string>

namespace engine {
class World;
}

namespace app {

// Shows the frames that the script driver steps (the desktop window does). It only looks: the
// run, its frame time and its answers do not depend on it.
class FrameView {
  public:
    virtual ~FrameView() = default;

    // After each frame the driver stepped, `world` as it stands. False once the viewer closed
    // the view.
    virtual bool Show(engine::World& world) = 0;
    // A PNG of `world` as it stands; false after an error line in the log.
    virtual bool Screenshot(engine::World& world, const std::string& file) = 0;
};

}  // namespace app
