#pragma once

#include <algorithm>
#include <cmath>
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
using CellKey = std::pair<int, int>;  // the square's x and z, in squares

// Lays out `triangles` (three vertices each, with a `position`) cell by cell on a ground grid of
// `size` units, each triangle in the cell of its centre and in its order of coming: appends
// them to `out` and one Cell per square that has any, in the order of their keys (appended to
// `keys` when given).
template <class Vertex>
void SplitIntoCells(const std::vector<Vertex>& triangles, float size, std::vector<Vertex>& out,
                    std::vector<Cell>& cells, std::vector<CellKey>* keys = nullptr) {
    std::map<CellKey, std::vector<Vertex>> squares;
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
        if (keys) keys->push_back(key);
    }
}

// Triangles laid out by SplitIntoCells.
template <class Vertex>
struct CellLayout {
    std::vector<Vertex> vertices;
    std::vector<Cell> cells;
    std::vector<CellKey> keys;

    void Split(const std::vector<Vertex>& triangles, float size) {
        vertices.clear();
        cells.clear();
        keys.clear();
        SplitIntoCells(triangles, size, vertices, cells, &keys);
    }
};

// What SplitIntoCells makes of the triangles of many parts one after another, put together from
// the parts' own layouts (square by square, the runs of the parts in their order) and kept square
// by square: after a change of a few parts only the squares that they reach are put together
// again, and the others are copied.
template <class Vertex>
class CellMerge {
  public:
    // The squares that `part` reaches must be put together again: call it with a part's layout
    // before it changes or goes, and after it changed or came.
    void Mark(const CellLayout<Vertex>& part) {
        marked_.insert(marked_.end(), part.keys.begin(), part.keys.end());
    }
    // Every square must (when the parts' order changed).
    void MarkAll() { all_ = true; }

    // Puts the marked squares together again from `parts`, then lays out every square into
    // `out` and `cells` (appended) as SplitIntoCells lays out the parts' triangles.
    void Build(const std::vector<const CellLayout<Vertex>*>& parts, std::vector<Vertex>& out,
               std::vector<Cell>& cells) {
        if (all_) {
            squares_.clear();
            marked_.clear();
            for (const CellLayout<Vertex>* part : parts)
                marked_.insert(marked_.end(), part->keys.begin(), part->keys.end());
        }
        std::sort(marked_.begin(), marked_.end());
        marked_.erase(std::unique(marked_.begin(), marked_.end()), marked_.end());
        if (!marked_.empty()) {
            for (const CellKey& key : marked_)
                squares_[key] = Square{};
            for (const CellLayout<Vertex>* part : parts) {
                for (size_t c = 0; c < part->cells.size(); ++c) {
                    if (!all_ && !std::binary_search(marked_.begin(), marked_.end(), part->keys[c]))
                        continue;
                    Square& square = squares_[part->keys[c]];
                    const Cell& from = part->cells[c];
                    const auto begin =
                        part->vertices.begin() + static_cast<std::ptrdiff_t>(from.first);
                    square.vertices.insert(square.vertices.end(), begin,
                                           begin + static_cast<std::ptrdiff_t>(from.count));
                    square.low = glm::min(square.low, from.low);
                    square.high = glm::max(square.high, from.high);
                }
            }
            for (const CellKey& key : marked_)
                if (squares_[key].vertices.empty()) squares_.erase(key);
        }
        marked_.clear();
        all_ = false;
        size_t total = out.size();
        for (const auto& [key, square] : squares_)
            total += square.vertices.size();
        out.reserve(total);
        for (const auto& [key, square] : squares_) {
            Cell cell;
            cell.first = out.size();
            cell.count = square.vertices.size();
            cell.low = square.low;
            cell.high = square.high;
            out.insert(out.end(), square.vertices.begin(), square.vertices.end());
            cells.push_back(cell);
        }
    }

  private:
    struct Square {
        std::vector<Vertex> vertices;
        glm::vec3 low{1e30f}, high{-1e30f};
    };
    std::map<CellKey, Square> squares_;
    std::vector<CellKey> marked_;
    bool all_ = true;
};

}  // namespace app
