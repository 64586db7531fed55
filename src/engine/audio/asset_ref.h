#pragma once

#include <memory>
#include <string>

#include "engine/resources.h"

namespace engine {

// A design-time reference to an asset by its path from the assets folder ("Audio/Brake.wav"),
// loaded through the resource cache on first use. A failed load is not retried, so its error
// line appears once. Code may also hand it an asset made in memory.
template <class T>
class AssetRef {
  public:
    AssetRef() = default;
    explicit AssetRef(std::string path) : path_(std::move(path)) {}
    AssetRef(std::shared_ptr<const T> asset) : asset_(std::move(asset)), tried_(true) {}

    const std::string& path() const { return path_; }
    bool empty() const { return path_.empty() && !asset_; }

    // The asset, or null when none is set or it cannot be loaded.
    const std::shared_ptr<const T>& shared() const {
        if (!tried_) {
            tried_ = true;
            if (!path_.empty()) asset_ = Resources::LoadAsset<T>(path_);
        }
        return asset_;
    }
    const T* get() const { return shared().get(); }
    const T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

  private:
    std::string path_;
    mutable std::shared_ptr<const T> asset_;
    mutable bool tried_ = false;
};

}  // namespace engine
