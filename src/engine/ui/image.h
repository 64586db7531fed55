#pragma once

#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/rect.h"

namespace engine {

// A coloured rectangle or a picture (`sprite`, an asset path that the renderer loads), optionally
// filled only in part:
//  - Horizontal: fillOrigin 0 fills from the left, 1 from the right;
//  - Vertical: fillOrigin 0 fills from the bottom, 1 from the top;
//  - Radial360: a sweep that starts at the bottom (fillOrigin 0), right (1), top (2) or left (3)
//    and turns clockwise unless told otherwise.
// The fill amount is kept within 0 to 1. Pointers hit the whole rectangle, filled or not.
class Image : public Graphic {
  public:
    enum class FillMethod { None, Horizontal, Vertical, Radial360 };

    // Angles in degrees, counter-clockwise from the +x axis in canvas units (y up); a clockwise
    // sweep is negative.
    struct RadialSpan {
        float startDegrees = 0.f;
        float sweepDegrees = 0.f;
    };

    Image() : Graphic(true) {}

    const std::string& sprite() const { return sprite_; }
    void setSprite(std::string path) { sprite_ = std::move(path); }
    FillMethod fillMethod() const { return fillMethod_; }
    void setFillMethod(FillMethod m) { fillMethod_ = m; }
    int fillOrigin() const { return fillOrigin_; }
    void setFillOrigin(int origin) { fillOrigin_ = origin; }
    float fillAmount() const;
    void setFillAmount(float amount);
    bool fillClockwise() const { return fillClockwise_; }
    void setFillClockwise(bool clockwise) { fillClockwise_ = clockwise; }
    bool preserveAspect() const { return preserveAspect_; }
    void setPreserveAspect(bool preserve) { preserveAspect_ = preserve; }

    // Geometry for the renderer, on rectangles in canvas units.
    // The part a horizontal or vertical fill shows (the whole rectangle for the other methods).
    Rect FilledRect(const Rect& rect) const;
    // The sweep of a radial fill.
    RadialSpan Radial() const;
    // The picture's rectangle: centred and shrunk to the picture's width / height ratio when the
    // aspect is preserved, otherwise the whole rectangle.
    Rect PictureRect(const Rect& rect, float pictureAspect) const;

    static void Describe(TypeBuilder<Image>& t);

  private:
    std::string sprite_;
    FillMethod fillMethod_ = FillMethod::None;
    int fillOrigin_ = 0;
    float fillAmount_ = 1.f;
    bool fillClockwise_ = true;
    bool preserveAspect_ = false;
};

}  // namespace engine
