#pragma once

#include <memory>
#include <vector>

#include "engine/slab_memory.h"

namespace engine {

class GameObject;

// The objects a scene, a prefab or an object owns (roots or children), in their order.
using ObjectList =
    std::vector<std::unique_ptr<GameObject>, SlabAllocator<std::unique_ptr<GameObject>>>;

}  // namespace engine
