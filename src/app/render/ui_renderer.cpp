/*
 * Walks the object tree of each canvas and turns its images and texts into triangles queued in the
 * batch. Shapes and picture coordinates are worked out in canvas space, where y points up, and
 * each image vertex is then converted to screen pixels through the object's frame. An object is
 * queued before its children, so they appear over it. Textures are created during the walk, when a
 * picture or font atlas is first needed, so the GL context must be current then and not just in
 * Flush. Call Init once, then Begin, the drawing calls and Flush for each frame.
 */
#include "app/render/ui_renderer.h"

#include <algorithm>
#include <cmath>

#include "app/render/picture_file.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "engine/world.h"

namespace app {
namespace {

using Frame = engine::RectTransform::Frame;

// Where the ray from the centre at `degrees` leaves the rectangle.
glm::vec2 BorderPoint(const engine::Rect& r, float degrees) {
    const float a = glm::radians(degrees);
    const glm::vec2 d(std::cos(a), std::sin(a));
    const glm::vec2 half = r.size() * 0.5f;
    // The nearer of the two sides that the ray heads for wins. With half sizes 2 and 1 at 45
    // degrees the distances are 2.83 and 1.41, so it leaves at (1, 1) from the centre. A direction
    // component near zero is skipped to avoid the division; the other is then close to 1.
    float t = 1e30f;
    if (std::abs(d.x) > 1e-6f) t = std::min(t, half.x / std::abs(d.x));
    if (std::abs(d.y) > 1e-6f) t = std::min(t, half.y / std::abs(d.y));
    return r.center() + d * t;
}

// Texture coordinates of canvas point `p` (y up) in picture rectangle `whole` (rows top down).
glm::vec2 PictureUv(const engine::Rect& whole, const glm::vec2& p) {
    const glm::vec2 size = glm::max(whole.size(), glm::vec2(1e-6f));
    // The flip gives the top edge v = 0, the picture's first row.
    return {(p.x - whole.min.x) / size.x, 1.f - (p.y - whole.min.y) / size.y};
}

}  // namespace

std::vector<glm::vec2> RadialOutline(const engine::Rect& r, float startDegrees,
                                     float sweepDegrees) {
    std::vector<glm::vec2> out;
    sweepDegrees = std::clamp(sweepDegrees, -360.f, 360.f);
    if (std::abs(sweepDegrees) < 1e-4f || r.width() <= 0.f || r.height() <= 0.f) return out;
    // Corner angles, so that the outline follows the border exactly between them.
    const glm::vec2 half = r.size() * 0.5f;
    // For half sizes 2 and 1 this is 26.6 degrees, and the four corners lie at 26.6, 153.4, 206.6
    // and 333.4.
    const float corner = glm::degrees(std::atan2(half.y, half.x));
    const float corners[] = {corner, 180.f - corner, 180.f + corner, 360.f - corner};
    const float dir = sweepDegrees > 0.f ? 1.f : -1.f;
    const float end = std::abs(sweepDegrees);
    out.push_back(BorderPoint(r, startDegrees));
    // Walk the sweep in steps from corner to corner.
    std::vector<float> stops;
    for (float c : corners) {
        for (float k = -1.f; k <= 1.f; k += 1.f) {
            float along = dir * (c + 360.f * k - startDegrees);  // degrees from the start
            // Distance along the sweep, whichever way it turns: from 90 going clockwise, the
            // corner at 45 is 45 along. fmod keeps the sign of its dividend, hence the two turns
            // added first, enough for starts from 0 to 360. The values of k differ by whole turns
            // and fold onto one another; unique removes the equal ones.
            along = std::fmod(along + 720.f, 360.f);
            // Corners at either end are left out, as those two points are added on their own.
            if (along > 1e-4f && along < end - 1e-4f) stops.push_back(along);
        }
    }
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    // Larger than every stop, so the order holds. A square swept by -90 from 90 gets stops 45 and
    // 90: top middle, top right corner, right middle. After a full turn the last point meets the
    // first and closes the fan.
    stops.push_back(end);
    for (float s : stops)
        out.push_back(BorderPoint(r, startDegrees + dir * s));
    return out;
}

bool UiRenderer::Init(const std::string& fontPath) {
    if (!batch_.Init()) return false;
    font_.Load(fontPath);
    return true;
}

const UiRenderer::Texture& UiRenderer::TextureFor(const std::string& path) {
    auto it = pictures_.find(path);
    if (it != pictures_.end()) return it->second;
    Texture picture;
    std::string error;
    if (std::optional<Picture> decoded = LoadPictureAsset(path, error)) {
        picture.texture = MakeTexture(decoded->width, decoded->height, decoded->rgba.data());
        picture.aspect = static_cast<float>(decoded->width) / static_cast<float>(decoded->height);
    } else {
        engine::Log::Warning("Picture " + path + " cannot be shown (" + error +
                             "); drawing its colour instead");
    }
    // Failures are stored too, with texture 0, so a bad path is not decoded again each frame.
    // References into a std::map stay valid as others are added.
    return pictures_.emplace(path, picture).first->second;
}

void UiRenderer::DrawWidgets(engine::World& world) {
    for (const engine::Canvas* canvas : world.GetSystem<engine::UISystem>().CanvasesInDrawOrder()) {
        DrawObject(canvas->gameObject(), engine::RectTransform::RootFrame(*canvas));
    }
}

void UiRenderer::DrawObject(const engine::GameObject& object, const Frame& frame) {
    for (const engine::Image* image : object.GetComponents<engine::Image>()) {
        if (image->enabled()) DrawImage(*image, frame);
    }
    for (const engine::Text* text : object.GetComponents<engine::Text>()) {
        if (!text->enabled() || text->shownText().empty()) continue;
        // Font size in canvas units to pixels: 20 at 1.5 pixels per unit and scale 1 gives 30. The
        // absolute value keeps a mirrored object's size positive.
        const float pixels =
            static_cast<float>(text->fontSize()) * frame.pixelsPerUnit * std::abs(frame.scale.y);
        Label(text->shownText(), frame.ScreenRect(), text->alignment(), pixels, text->DrawColor());
    }
    for (const auto& child : object.children()) {
        // Skipping a child skips everything below it.
        if (child->activeInHierarchy() && !child->destroying())
            DrawObject(*child, engine::RectTransform::ChildFrame(frame, *child));
    }
}

void UiRenderer::DrawImage(const engine::Image& image, const Frame& frame) {
    const glm::vec4 color = image.DrawColor();
    // Returns before TextureFor, so an invisible image does not load its picture.
    if (color.a <= 0.f) return;
    engine::Rect whole = frame.CanvasRect();
    // The fallback when there is no sprite or its texture is 0. If a picture follows, this run is
    // still empty and SetTexture drops it.
    batch_.SetTexture(0, UiBatch::Sampling::Plain);
    if (!image.sprite().empty()) {
        const Texture& picture = TextureFor(image.sprite());
        if (picture.texture) {
            batch_.SetTexture(picture.texture, UiBatch::Sampling::Rgba);
            whole = image.PictureRect(whole, picture.aspect);
        }
    }
    // Texture coordinates are relative to the whole picture, not to the filled part, so a partial
    // fill crops instead of squeezing: a part covering the left half has u from 0 to 0.5.
    auto vertex = [&](const glm::vec2& canvasPoint) {
        return UiBatch::Vertex{frame.CanvasToScreen(canvasPoint), PictureUv(whole, canvasPoint),
                               color};
    };
    if (image.fillMethod() == engine::Image::FillMethod::Radial360) {
        const engine::Image::RadialSpan span = image.Radial();
        const std::vector<glm::vec2> outline =
            RadialOutline(whole, span.startDegrees, span.sweepDegrees);
        const UiBatch::Vertex centre = vertex(whole.center());
        // Written as i + 1 < size because the outline is empty for no sweep, and size() - 1 would
        // wrap around.
        for (size_t i = 0; i + 1 < outline.size(); ++i)
            batch_.Triangle(centre, vertex(outline[i]), vertex(outline[i + 1]));
        return;
    }
    const engine::Rect part = image.FilledRect(whole);
    if (part.width() <= 0.f || part.height() <= 0.f) return;
    const UiBatch::Vertex a = vertex(part.min), b = vertex({part.max.x, part.min.y}),
                          c = vertex(part.max), d = vertex({part.min.x, part.max.y});
    batch_.Triangle(a, b, c);
    batch_.Triangle(a, c, d);
}

void UiRenderer::Label(const std::string& text, const engine::Rect& box,
                       engine::Text::Alignment alignment, float pixelSize, const glm::vec4& color) {
    if (!font_.loaded() || color.a <= 0.f || pixelSize < 1.f) return;
    Font::Atlas& atlas = font_.AtlasFor(pixelSize);
    // The id is stored in the atlas itself, so another label given the same atlas reuses the
    // texture.
    if (!atlas.texture)
        atlas.texture = MakeCoverageTexture(atlas.width, atlas.height, atlas.alpha.data());
    batch_.SetTexture(atlas.texture, UiBatch::Sampling::Coverage);
    for (const Font::Placed& g : font_.Layout(text, box, alignment, atlas)) {
        batch_.TexturedRect(g.rect, {{g.u0, g.v0}, {g.u1, g.v1}}, color);
    }
}

}  // namespace app
