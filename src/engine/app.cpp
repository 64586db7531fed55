/*
 * Holds one run's application state and passes link, focus and quit events on to whoever
 * registered for them. Settings are plain stored values, except the data folder, which is created
 * when first asked for. Links go to the log, the record and then the optional opener. Listeners of
 * both kinds draw their ids from one counter.
 */
#include "engine/app.h"

#include <cstdlib>
#include <system_error>

#include "engine/log.h"
#include "engine/runtime.h"

namespace engine {

App& App::Get() {
    return Runtime::Current().app();
}

App::App()
    : applicationIdentifier_("com.curbside.game"),
      dataFolder_(DefaultDataFolder()),
      assetsFolder_(CURBSIDE_DEFAULT_ASSETS_DIR) {}

App::Device App::device() const {
    // Filled by position, so this order must match the fields of Device.
    return {applicationIdentifier_, dataFolder_,  assetsFolder_, linkOpener_, reachability_,
            orientation_,           screenWidth_, screenHeight_, focused_};
}

void App::setDevice(Device device) {
    applicationIdentifier_ = std::move(device.applicationIdentifier);
    // Goes through the setter so that the new folder is created on its next use.
    setDataFolder(std::move(device.dataFolder));
    assetsFolder_ = std::move(device.assetsFolder);
    linkOpener_ = std::move(device.linkOpener);
    reachability_ = device.reachability;
    orientation_ = device.orientation;
    screenWidth_ = device.screenWidth;
    screenHeight_ = device.screenHeight;
    focused_ = device.focused;
}

std::filesystem::path App::DefaultDataFolder() {
    // A variable that is set but empty counts as unset.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "curbside";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "curbside";
    }
    return std::filesystem::temp_directory_path() / "curbside";
}

const std::filesystem::path& App::dataFolder() {
    if (!dataFolderReady_) {
        std::error_code ec;
        std::filesystem::create_directories(dataFolder_, ec);
        if (ec)
            Log::Error("Cannot create data folder " + dataFolder_.string() + ": " + ec.message());
        // Set even after a failure, so the error is logged once per folder and the path is still
        // returned.
        dataFolderReady_ = true;
    }
    return dataFolder_;
}

void App::setDataFolder(std::filesystem::path folder) {
    dataFolder_ = std::move(folder);
    dataFolderReady_ = false;
}

void App::OpenURL(const std::string& url) {
    Log::Info("Open link: " + url);
    openedLinks_.Add(url);
    if (linkOpener_) linkOpener_(url);
}

std::vector<std::string> App::TakeOpenedLinks() {
    return openedLinks_.TakeNew();
}

int App::AddFocusListener(std::function<void(bool)> listener) {
    focusListeners_.push_back({nextListenerId_, std::move(listener)});
    return nextListenerId_++;
}

int App::AddQuitListener(std::function<void()> listener) {
    quitListeners_.push_back({nextListenerId_, std::move(listener)});
    return nextListenerId_++;
}

void App::RemoveListener(int id) {
    // An id belongs to one list only, so erasing from both is harmless, as is an unknown id.
    std::erase_if(focusListeners_, [id](const FocusListener& l) { return l.id == id; });
    std::erase_if(quitListeners_, [id](const QuitListener& l) { return l.id == id; });
}

void App::NotifyFocus(bool focused) {
    // Stored before the calls, so a listener that asks hasFocus() sees the new value.
    focused_ = focused;
    auto listeners = focusListeners_;  // a listener may remove itself
    for (auto& l : listeners)
        l.fn(focused);
}

void App::NotifyQuit() {
    // Iterating a copy lets a listener add or remove others; that takes effect from the next
    // notification.
    auto listeners = quitListeners_;
    for (auto& l : listeners)
        l.fn();
}

}  // namespace engine
