/*
 * Keeps one store in a slot owned by the current runtime: Open fills it, Close saves and empties
 * it, Store opens it on demand, and IsOpen and Update leave an empty slot empty.
 */
#include "engine/prefs.h"

#include <memory>

#include "engine/app.h"
#include "engine/runtime.h"

namespace engine {
namespace {

std::unique_ptr<PrefsStore>& Current() {
    return Runtime::Current().prefs();
}

}  // namespace

PrefsStore& Prefs::Open(const std::filesystem::path& folder, FileSystem& fs) {
    // Saving first lets a reopen of the same folder load those changes.
    Close();
    Current() = std::make_unique<PrefsStore>(folder, fs);
    return *Current();
}

PrefsStore& Prefs::Store() {
    if (!Current()) return Open(App::Get().dataFolder());
    return *Current();
}

void Prefs::Close() {
    if (!Current()) return;
    Current()->Save();
    Current().reset();
}

bool Prefs::IsOpen() {
    return Current() != nullptr;
}

void Prefs::Update(double realTimeSeconds) {
    if (Current()) Current()->Update(realTimeSeconds);
}

}  // namespace engine
