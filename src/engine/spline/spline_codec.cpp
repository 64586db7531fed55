/*
 * Reads a spline from JSON. The outer Read walks the object's keys, passes the entries of "knots"
 * to ReadKnot and builds a new spline from what was collected, so the target is written once, at
 * the end. Bad values and unknown keys only give warnings; the read as a whole fails just when the
 * JSON is not an object.
 */
#include "engine/spline/spline_codec.h"

#include <string>
#include <vector>

namespace engine {
namespace {

// On false the knot may be half filled, so the caller must drop it.
bool ReadKnot(const Json& j, SplineKnot& knot, LoadContext& ctx) {
    if (j.is_array()) return FieldCodec<glm::vec3>::Read(j, knot.position, ctx);
    if (!j.is_object() || !j.contains("position")) return false;
    for (auto& [key, value] : j.items()) {
        bool ok = true;
        if (key == "position") {
            ok = FieldCodec<glm::vec3>::Read(value, knot.position, ctx);
        } else if (key == "tangentIn" || key == "tangentOut") {
            // The knot's tangents are optionals: assigning one marks it as given, and one never
            // assigned stays empty.
            glm::vec3 tangent;
            ok = FieldCodec<glm::vec3>::Read(value, tangent, ctx);
            (key == "tangentIn" ? knot.tangentIn : knot.tangentOut) = tangent;
        } else if (key == "rotation") {
            ok = FieldCodec<glm::quat>::Read(value, knot.rotation, ctx);
        } else {
            // The flag stays true here, so a misspelt key costs a warning and not the knot.
            ctx.Warn("unknown knot field '" + key + "' at " + ctx.where);
        }
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool FieldCodec<Spline>::Read(const Json& j, Spline& spline, LoadContext& ctx) {
    if (!j.is_object()) return false;
    // Starting from the spline's present values lets a key that is absent or unreadable keep what
    // was there.
    bool closed = spline.closed();
    std::vector<SplineKnot> knots = spline.knots();
    for (auto& [key, value] : j.items()) {
        if (key == "closed") {
            if (!FieldCodec<bool>::Read(value, closed, ctx)) {
                ctx.Warn("bad value " + value.dump() + " for " + ctx.where + ".closed");
            }
        } else if (key == "knots") {
            if (!value.is_array()) {
                ctx.Warn("bad value " + value.dump() + " for " + ctx.where + ".knots");
                continue;
            }
            // The new list replaces the old one whole, but only once the value is known to be an
            // array.
            knots.clear();
            for (size_t i = 0; i < value.size(); ++i) {
                SplineKnot knot;
                if (ReadKnot(value[i], knot, ctx)) {
                    knots.push_back(knot);
                } else {
                    // The index counts entries in the file, not knots kept.
                    ctx.Warn("bad knot " + std::to_string(i) + " " + value[i].dump() + " in " +
                             ctx.where + ", left out");
                }
            }
        } else {
            ctx.Warn("unknown spline field '" + key + "' at " + ctx.where);
        }
    }
    spline = Spline(std::move(knots), closed);
    return true;
}

}  // namespace engine
