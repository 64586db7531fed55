#pragma once

#include <glm/glm.hpp>

#include "engine/component.h"

namespace engine {

template <class T>
class TypeBuilder;

// The root of a widget tree. It fills the screen, laid out in units of its reference resolution
// scaled to the screen: `matchWidthOrHeight` 0 keeps the reference width, 1 the reference height,
// and values between blend the two (geometrically, so 0.5 treats growth and shrinkage alike).
// Canvases draw and take pointers in their sort order; widgets of a higher order are on top.
class Canvas : public Component {
  public:
    const glm::vec2& referenceResolution() const { return referenceResolution_; }
    void setReferenceResolution(const glm::vec2& r) { referenceResolution_ = r; }
    float matchWidthOrHeight() const { return matchWidthOrHeight_; }
    void setMatchWidthOrHeight(float m) { matchWidthOrHeight_ = m; }
    int sortOrder() const { return sortOrder_; }
    void setSortOrder(int order) { sortOrder_ = order; }

    // Screen pixels per canvas unit, for the current screen size.
    float scaleFactor() const;
    // The screen's size in canvas units.
    glm::vec2 size() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<Canvas>& t);

  private:
    glm::vec2 referenceResolution_{1080.f, 1920.f};
    float matchWidthOrHeight_ = 0.5f;
    int sortOrder_ = 0;
};

}  // namespace engine
