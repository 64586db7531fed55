#pragma once

#include <glm/glm.hpp>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {

class SplineContainer;
template <class T>
class TypeBuilder;

// A cross-section of a ribbon: its centre, the unit vector to its right edge and its up.
struct RibbonPoint {
    glm::vec3 position{0.f};
    glm::vec3 right{1.f, 0.f, 0.f};
    glm::vec3 up{0.f, 1.f, 0.f};
    float distance = 0.f;  // along the spline from its start
};

// A solid-coloured shape for the front-end to draw. The primitives sit centred on their object,
// in its space (its scale applies); a ribbon is a flat strip along a spline, in world space, for
// roads and lanes, with optional painted edge and centre lines.
class MeshRenderer : public Component {
  public:
    enum class Shape { Box, Cylinder, Sphere, Plane, Ribbon };

    Shape shape = Shape::Box;
    // Box: edge lengths. Cylinder: diameter in x and z, height in y. Sphere: diameters. Plane: x
    // by z, facing up.
    glm::vec3 size{1.f};
    glm::vec4 color{1.f};

    Ref<SplineContainer> spline;  // a ribbon's path
    float width = 6.f;
    float ribbonStep = 1.f;  // length between cross-sections
    float elevation = 0.f;   // lift along the spline's up, so that a lane can lie on a road
    float markingWidth = 0.2f;
    glm::vec4 edgeMarkingColor{0.f};    // alpha 0: no edge lines
    glm::vec4 centerMarkingColor{0.f};  // alpha 0: no centre line
    float centerDashLength = 0.f;       // length of each dash and gap; 0 is a solid line

    // A ribbon's cross-sections along its spline in world space, at equal steps of at most
    // ribbonStep from the start to the end. False, leaving `out` empty, when it has no spline or
    // an empty one.
    bool BuildRibbon(std::vector<RibbonPoint>& out) const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<MeshRenderer>& t);
};

}  // namespace engine
