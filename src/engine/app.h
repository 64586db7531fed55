#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/recent_record.h"

namespace engine {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2
};

enum class ScreenOrientation {
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4
};

// The application services of a run: identity, data folder, links, reachability, orientation and
// focus/quit notifications. The front-ends and tests set these; game code reads them. Each runtime
// has its own; App::Get() is the current runtime's.
class App {
  public:
    static App& Get();

    // What belongs to the device rather than to a run: a relaunch of the app (a new runtime)
    // finds these as the previous run left them.
    struct Device {
        std::string applicationIdentifier;
        std::filesystem::path dataFolder;
        std::filesystem::path assetsFolder;
        std::function<void(const std::string&)> linkOpener;
        NetworkReachability reachability;
        ScreenOrientation orientation;
        int screenWidth, screenHeight;
        bool focused;
    };
    Device device() const;
    void setDevice(Device device);

    const std::string& applicationIdentifier() const { return applicationIdentifier_; }
    void setApplicationIdentifier(std::string id) { applicationIdentifier_ = std::move(id); }

    // The folder for persistent files; created on first use. Default: $XDG_DATA_HOME/curbside
    // (or ~/.local/share/curbside).
    const std::filesystem::path& dataFolder();
    void setDataFolder(std::filesystem::path folder);
    static std::filesystem::path DefaultDataFolder();

    // Content root holding Scenes/, Resources/, Audio/ and the rest.
    const std::filesystem::path& assetsFolder() const { return assetsFolder_; }
    void setAssetsFolder(std::filesystem::path folder) { assetsFolder_ = std::move(folder); }

    // Opening a link is recorded (the latest ones) and logged; it never reaches a shell.
    void OpenURL(const std::string& url);
    const std::vector<std::string>& openedLinks() const { return openedLinks_.all(); }
    // Links opened since the previous call (for the script driver's state line).
    std::vector<std::string> TakeOpenedLinks();
    // A front-end may hand links to the desktop (xdg-open via posix_spawn, no shell).
    void setLinkOpener(std::function<void(const std::string&)> opener) {
        linkOpener_ = std::move(opener);
    }

    NetworkReachability internetReachability() const { return reachability_; }
    void setInternetReachability(NetworkReachability r) { reachability_ = r; }
    bool online() const { return reachability_ != NetworkReachability::NotReachable; }

    ScreenOrientation orientation() const { return orientation_; }
    void setOrientation(ScreenOrientation o) { orientation_ = o; }

    // Screen size in pixels (the UI canvas scales from its reference resolution to this).
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    void setScreenSize(int w, int h) {
        screenWidth_ = w;
        screenHeight_ = h;
    }

    bool hasFocus() const { return focused_; }

    // Listeners outside the component world (the prefs store saves on focus loss and quit).
    // Components get OnApplicationFocus through the world instead.
    int AddFocusListener(std::function<void(bool)> listener);
    int AddQuitListener(std::function<void()> listener);
    void RemoveListener(int id);

    // Raised by the front-end (or a test); the world forwards focus changes to components.
    void NotifyFocus(bool focused);
    void NotifyQuit();

  private:
    friend class Runtime;
    App();

    struct FocusListener {
        int id;
        std::function<void(bool)> fn;
    };
    struct QuitListener {
        int id;
        std::function<void()> fn;
    };

    std::string applicationIdentifier_;
    std::filesystem::path dataFolder_;
    bool dataFolderReady_ = false;
    std::filesystem::path assetsFolder_;
    RecentRecord<std::string> openedLinks_;
    std::function<void(const std::string&)> linkOpener_;
    NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
    ScreenOrientation orientation_ = ScreenOrientation::Portrait;
    int screenWidth_ = 1080;
    int screenHeight_ = 1920;
    bool focused_ = true;
    int nextListenerId_ = 1;
    std::vector<FocusListener> focusListeners_;
    std::vector<QuitListener> quitListeners_;
};

}  // namespace engine
