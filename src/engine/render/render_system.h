#pragma once

#include <vector>

#include "engine/enabled_list.h"

namespace engine {

class Camera;
class Light;
class MeshRenderer;

// What a front-end draws: the world's enabled mesh renderers, cameras and lights, in the order
// they were enabled. Holds data only; drawing belongs to the front-end.
class RenderSystem {
  public:
    const std::vector<MeshRenderer*>& meshes() const { return meshes_.items(); }
    const std::vector<Camera*>& cameras() const { return cameras_.items(); }
    const std::vector<Light*>& lights() const { return lights_.items(); }
    // The first enabled camera tagged "MainCamera", else the first enabled one, else null.
    Camera* mainCamera() const;

    // Called by the components as they are enabled and disabled.
    void Add(MeshRenderer& mesh) { meshes_.Add(mesh); }
    void Remove(MeshRenderer& mesh) { meshes_.Remove(mesh); }
    void Add(Camera& camera) { cameras_.Add(camera); }
    void Remove(Camera& camera) { cameras_.Remove(camera); }
    void Add(Light& light) { lights_.Add(light); }
    void Remove(Light& light) { lights_.Remove(light); }

  private:
    EnabledList<MeshRenderer> meshes_;
    EnabledList<Camera> cameras_;
    EnabledList<Light> lights_;
};

}  // namespace engine
