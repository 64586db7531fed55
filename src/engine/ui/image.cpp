/*
 * Works out what part of an image shows: a cut rectangle for straight fills, a start angle and
 * signed sweep for radial ones, and a centred rectangle that keeps the picture's aspect.
 */
#include "engine/ui/image.h"

#include <algorithm>
#include <cmath>

#include "engine/reflection.h"

ENGINE_ENUM_NAMES(engine::Image::FillMethod, {"None", engine::Image::FillMethod::None},
                  {"Horizontal", engine::Image::FillMethod::Horizontal},
                  {"Vertical", engine::Image::FillMethod::Vertical},
                  {"Radial360", engine::Image::FillMethod::Radial360});

namespace engine {

// Content may carry any number; what is shown is always within 0 to 1 (NaN reads as empty).
float Image::fillAmount() const {
    // NaN needs its own test because clamp's comparisons are all false for it and would let it
    // through.
    return std::isnan(fillAmount_) ? 0.f : std::clamp(fillAmount_, 0.f, 1.f);
}

void Image::setFillAmount(float amount) {
    fillAmount_ = amount;
}

// Only straight fills cut the rectangle; None and Radial360 return it whole. Origin 1 keeps the
// max edge fixed and any other value the min edge: x from 0 to 200 at 0.25 leaves 150 to 200 or 0
// to 50.
Rect Image::FilledRect(const Rect& rect) const {
    const float f = fillAmount();
    Rect r = rect;
    if (fillMethod_ == FillMethod::Horizontal) {
        const float w = rect.width() * f;
        if (fillOrigin_ == 1)
            r.min.x = rect.max.x - w;
        else
            r.max.x = rect.min.x + w;
    } else if (fillMethod_ == FillMethod::Vertical) {
        const float h = rect.height() * f;
        if (fillOrigin_ == 1)
            r.min.y = rect.max.y - h;
        else
            r.max.y = rect.min.y + h;
    }
    return r;
}

Image::RadialSpan Image::Radial() const {
    static constexpr float kStart[] = {270.f, 0.f, 90.f, 180.f};  // bottom, right, top, left
    RadialSpan span;
    span.startDegrees = kStart[std::clamp(fillOrigin_, 0, 3)];
    // Clockwise sweeps are negative: a quarter fill gives -90 degrees.
    span.sweepDegrees = fillAmount() * (fillClockwise_ ? -360.f : 360.f);
    return span;
}

Rect Image::PictureRect(const Rect& rect, float pictureAspect) const {
    // The negated comparison also rejects a NaN aspect, and the height test prevents a division by
    // zero below.
    if (!preserveAspect_ || !(pictureAspect > 0.f) || rect.height() <= 0.f) return rect;
    glm::vec2 size = rect.size();
    // Shrinks the side that is too long: a 200 x 100 area with aspect 1 gives 100 x 100.
    if (size.x / size.y > pictureAspect)
        size.x = size.y * pictureAspect;
    else
        size.y = size.x / pictureAspect;
    const glm::vec2 c = rect.center();
    return {c - size * 0.5f, c + size * 0.5f};
}

void Image::Describe(TypeBuilder<Image>& t) {
    t.Inherit<Graphic>()
        .Field("sprite", &Image::sprite_)
        .Field("fillMethod", &Image::fillMethod_)
        .Field("fillOrigin", &Image::fillOrigin_)
        .Field("fillAmount", &Image::fillAmount_)
        .Field("fillClockwise", &Image::fillClockwise_)
        .Field("preserveAspect", &Image::preserveAspect_)
        .Op("SetFillAmount", &Image::setFillAmount)
        .Op("SetSprite", &Image::setSprite);
}

}  // namespace engine
