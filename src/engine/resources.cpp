/*
 * Finds prefab templates by path and keeps loaded assets in a cache keyed by type and path, which
 * LoadAsset shares. Load asks Find first, reads the JSON file on a miss and hands a success to
 * Store. A failed load is not stored, so the next call reads the file again.
 */
#include "engine/resources.h"

#include <algorithm>
#include <vector>

#include "engine/app.h"
#include "engine/log.h"
#include "engine/prefab.h"
#include "engine/runtime.h"

namespace engine {
namespace {

auto& Cache() {
    return Runtime::Current().resources().assets;
}

std::filesystem::path TemplateFile(std::string_view path) {
    return Resources::AssetPath("Resources/" + std::string(path) + ".json");
}

}  // namespace

std::filesystem::path Resources::AssetPath(std::string_view relative) {
    return App::Get().assetsFolder() / std::filesystem::path(std::string(relative));
}

std::shared_ptr<const Prefab> Resources::Load(std::string_view path) {
    const std::string key(path);
    // The type is part of the key, so what is found here was stored as a Prefab and the cast from
    // void holds.
    if (auto cached = Find(typeid(Prefab), key))
        return std::static_pointer_cast<const Prefab>(cached);
    // Templates being read right now: one that contains itself would never end.
    std::vector<std::string>& loading = Runtime::Current().resources().loading;
    // If reading A loads B and B asks for A, the list holds A, B and the inner call returns null.
    if (std::find(loading.begin(), loading.end(), key) != loading.end()) {
        Log::Error("Template '" + key + "' contains itself");
        return nullptr;
    }
    loading.push_back(key);
    std::shared_ptr<const Prefab> prefab = Prefab::LoadFile(TemplateFile(path), key);
    loading.pop_back();
    if (prefab)
        Store(typeid(Prefab), key, prefab);
    else
        Log::Error("Resource '" + key + "' could not be loaded");
    return prefab;
}

bool Resources::Exists(std::string_view path) {
    // With an error code, a file system error gives false instead of an exception.
    std::error_code ec;
    return std::filesystem::is_regular_file(TemplateFile(path), ec);
}

void Resources::ClearCache() {
    Cache().clear();
}

std::shared_ptr<const void> Resources::Find(std::type_index type, const std::string& key) {
    auto it = Cache().find({type, key});
    return it == Cache().end() ? nullptr : it->second;
}

void Resources::Store(std::type_index type, const std::string& key,
                      std::shared_ptr<const void> value) {
    Cache()[{type, key}] = std::move(value);
}

}  // namespace engine
