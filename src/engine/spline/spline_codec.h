#pragma once

// How a spline is written in prefab and scene files (include in .cpp files that describe a
// Spline field, after engine/reflection.h):
//   {"closed": false,
//    "knots": [[0, 0, 0],                                   a position alone: smooth tangents
//              {"position": [10, 0, 0],
//               "tangentIn": [-3, 0, 0], "tangentOut": [3, 0, 0],   offsets to the control
//                                                            points; one alone is mirrored
//               "rotation": [0, 0, 15]}]}                    up at the knot: Euler degrees or
//                                                            a quaternion [x, y, z, w]
// A knot that cannot be read is left out with a warning, so a damaged road keeps its other knots.

#include "engine/reflection.h"
#include "engine/spline/spline.h"

namespace engine {

template <>
struct FieldCodec<Spline> {
    static bool Read(const Json& j, Spline& spline, LoadContext& ctx);
};

}  // namespace engine
