/*
 * Fills the type registry with the engine's own components through one explicit call per type.
 * Register sets the name that content uses and, for a type with a Describe function, runs it to
 * build the table of fields and operations that loading later reads from.
 */
#include "engine/register_types.h"

#include "engine/audio/audio_source.h"
#include "engine/effects/animation_controller.h"
#include "engine/effects/particle_effect.h"
#include "engine/physics/collider.h"
#include "engine/reflection.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "engine/spline/spline_animator.h"
#include "engine/spline/spline_container.h"
#include "engine/tween/tween_animation.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/hold_area.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/widget_group.h"

namespace engine {

// Safe to repeat because Register clears a type's fields and operations before describing it
// again, so they don't pile up.
void RegisterTypes() {
    // None of these has Update or LateUpdate, so their order is only the order of the type table.
    TypeRegistry::Register<Collider>("Collider");
    // The string is what content files name, so it can stay as it is when a C++ class is renamed.
    TypeRegistry::Register<Button>("Button");
    TypeRegistry::Register<Canvas>("Canvas");
    TypeRegistry::Register<HoldArea>("HoldArea");
    TypeRegistry::Register<Image>("Image");
    TypeRegistry::Register<RectTransform>("RectTransform");
    TypeRegistry::Register<Slider>("Slider");
    TypeRegistry::Register<Text>("Text");
    TypeRegistry::Register<WidgetGroup>("WidgetGroup");
    TypeRegistry::Register<AudioSource>("AudioSource");
    TypeRegistry::Register<AnimationController>("AnimationController");
    TypeRegistry::Register<ParticleEffect>("ParticleEffect");
    TypeRegistry::Register<Camera>("Camera");
    TypeRegistry::Register<Light>("Light");
    TypeRegistry::Register<MeshRenderer>("MeshRenderer");
    TypeRegistry::Register<SplineAnimator>("SplineAnimator");
    TypeRegistry::Register<SplineContainer>("SplineContainer");
    TypeRegistry::Register<TweenAnimation>("TweenAnimation");
}

}  // namespace engine
