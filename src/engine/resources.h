#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

namespace engine {

class Prefab;

// Content by resource path. Templates live in Resources/<path>.json under the assets folder;
// other assets (clips, pictures, fonts) by their path from the assets folder. Loaded once and
// cached in the current runtime.
class Resources {
  public:
    static std::filesystem::path AssetPath(std::string_view relative);
    // "Levels/Level3" -> the template, or null after an error line.
    static std::shared_ptr<const Prefab> Load(std::string_view path);
    static bool Exists(std::string_view path);

    // Any asset type with `static std::shared_ptr<T> LoadFromFile(const std::filesystem::path&)`.
    template <class T>
    static std::shared_ptr<const T> LoadAsset(std::string_view relativePath) {
        const std::string key = std::string(relativePath);
        if (auto cached = Find(typeid(T), key)) return std::static_pointer_cast<const T>(cached);
        std::shared_ptr<const T> loaded = T::LoadFromFile(AssetPath(relativePath));
        if (loaded) Store(typeid(T), key, loaded);
        return loaded;
    }

    static void ClearCache();

  private:
    static std::shared_ptr<const void> Find(std::type_index type, const std::string& key);
    static void Store(std::type_index type, const std::string& key,
                      std::shared_ptr<const void> value);
};

}  // namespace engine
