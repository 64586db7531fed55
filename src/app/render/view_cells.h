#pragma once

#include <glm/glm.hpp>
#include <map>
#include <utility>
#include <vector>

namespace app {

// The six planes of a camera's view volume, to skip what it cannot see.
class Frustum {
  public:
    explicit Frustum(const glm::mat4& viewProjection);
    // False only when the box from `low` to `high` lies wholly outside one of the planes.
    bool Sees(const glm::vec3& low, const glm::vec3& high) const;

  private:
    glm::vec4 planes_[6];
};

// Triangles (in normalised device coordinates) over the part of the screen where the view rays
// climb: what a sky can show other than its horizon colour. The height of a pixel's ray is
// linear across the screen, so the part is the screen cut along one line.
std::vector<glm::vec2> ScreenAboveHorizon(const glm::mat4& inverseViewProjection);

// A run of triangles that lie in one square of the ground, with the box around them.
struct Cell {
    glm::vec3 low{1e30f}, high{-1e30f};
    size_t first = 0, count = 0;  // vertices
};

// Lays out `triangles` (three vertices each, with a `position`) cell by cell on a ground grid of
// `size` units, each triangle in the cell of its centre and in its order of coming: appends
// them to `out` and one Cell per square that has any.
template <class Vertex>
void SplitIntoCells(const std::vector<Vertex>& triangles, float size, std::vector<Vertex>& out,
                    std::vector<Cell>& cells) {
    std::map<std::pair<int, int>, std::vector<Vertex>> squares;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const glm::vec3 centre =
            (triangles[i].position + triangles[i + 1].position + triangles[i + 2].position) / 3.f;
        auto& square = squares[{static_cast<int>(std::floor(centre.x / size)),
                                static_cast<int>(std::floor(centre.z / size))}];
        square.insert(square.end(), triangles.begin() + static_cast<std::ptrdiff_t>(i),
                      triangles.begin() + static_cast<std::ptrdiff_t>(i + 3));
    }
    for (const auto& [key, vertices] : squares) {
        Cell cell;
        cell.first = out.size();
        cell.count = vertices.size();
        for (const Vertex& v : vertices) {
            cell.low = glm::min(cell.low, v.position);
            cell.high = glm::max(cell.high, v.position);
        }
        out.insert(out.end(), vertices.begin(), vertices.end());
        cells.push_back(cell);
    }
}

}  // namespace app
