#pragma once

#include <memory>
#include <string>

namespace engine {

class Prefab;

// A design-time reference to a template by resource path ("Levels/Level3"), loaded on first use
// through the resource cache.
class PrefabRef {
  public:
    PrefabRef() = default;
    explicit PrefabRef(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    bool empty() const { return path_.empty(); }
    // The loaded template, or null (after an error line) when it cannot be loaded.
    std::shared_ptr<const Prefab> get() const;

  private:
    std::string path_;
    mutable std::shared_ptr<const Prefab> cached_;
};

}  // namespace engine
