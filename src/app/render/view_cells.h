#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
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
    auto squareOf = [&](size_t i) {
        const glm::vec3 centre =
            (triangles[i].position + triangles[i + 1].position + triangles[i + 2].position) / 3.f;
        return CellKey{static_cast<int>(std::floor(centre.x / size)),
                       static_cast<int>(std::floor(centre.z / size))};
    };
    // Most meshes lie in one square: they are laid out as they are.
    if (triangles.size() >= 3) {
        const CellKey first = squareOf(0);
        size_t i = 3;
        while (i + 2 < triangles.size() && squareOf(i) == first)
            i += 3;
        if (i + 2 >= triangles.size()) {
            Cell cell;
            cell.first = out.size();
            cell.count = triangles.size() / 3 * 3;
            for (size_t v = 0; v < cell.count; ++v) {
                cell.low = glm::min(cell.low, triangles[v].position);
                cell.high = glm::max(cell.high, triangles[v].position);
            }
            out.insert(out.end(), triangles.begin(),
                       triangles.begin() + static_cast<std::ptrdiff_t>(cell.count));
            cells.push_back(cell);
            if (keys) keys->push_back(first);
            return;
        }
    }
    std::map<CellKey, std::vector<Vertex>> squares;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        auto& square = squares[squareOf(i)];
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

// A stretch [from, to) of an array that was written to (empty when from >= to).
struct Written {
    size_t from = SIZE_MAX, to = 0;
    void Add(size_t first, size_t count) {
        from = std::min(from, first);
        to = std::max(to, first + count);
    }
};

// What SplitIntoCells makes of the triangles of many parts one after another, put together from
// the parts' own layouts (square by square, the runs of the parts in their order), kept square by
// square in a vertex array that several merges may share: after a change of a few parts only the
// squares that they reach are put together again and written, in place when they fit there, else
// at the end of the array. The cells are those of SplitIntoCells, each with the same triangles in
// the same order; only where in the array a cell lies differs, and the array has unused stretches.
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

    // Puts the marked squares together again from `parts` and writes them into `out`, adding
    // where to `written`.
    void Build(const std::vector<const CellLayout<Vertex>*>& parts, std::vector<Vertex>& out,
               Written& written) {
        if (all_) {
            squares_.clear();
            marked_.clear();
            for (const CellLayout<Vertex>* part : parts)
                marked_.insert(marked_.end(), part->keys.begin(), part->keys.end());
        }
        std::sort(marked_.begin(), marked_.end());
        marked_.erase(std::unique(marked_.begin(), marked_.end()), marked_.end());
        if (!marked_.empty()) {
            gathered_.resize(std::max(gathered_.size(), marked_.size()));
            for (size_t i = 0; i < marked_.size(); ++i)
                gathered_[i] = Square{};
            for (const CellLayout<Vertex>* part : parts) {
                for (size_t c = 0; c < part->cells.size(); ++c) {
                    const auto at = std::lower_bound(marked_.begin(), marked_.end(), part->keys[c]);
                    if (at == marked_.end() || *at != part->keys[c]) continue;
                    Square& square = gathered_[static_cast<size_t>(at - marked_.begin())];
                    const Cell& from = part->cells[c];
                    const auto begin =
                        part->vertices.begin() + static_cast<std::ptrdiff_t>(from.first);
                    square.vertices.insert(square.vertices.end(), begin,
                                           begin + static_cast<std::ptrdiff_t>(from.count));
                    square.cell.low = glm::min(square.cell.low, from.low);
                    square.cell.high = glm::max(square.cell.high, from.high);
                }
            }
            for (size_t i = 0; i < marked_.size(); ++i)
                Write(marked_[i], gathered_[i], out, written);
        }
        marked_.clear();
        all_ = false;
    }
    // Appends a Cell per square to `cells`, in the order of SplitIntoCells.
    void AppendCells(std::vector<Cell>& cells) const {
        for (const auto& [key, slot] : squares_)
            cells.push_back(slot.cell);
    }

    // The vertices that the cells hold.
    size_t Live() const {
        size_t live = 0;
        for (const auto& [key, slot] : squares_)
            live += slot.cell.count;
        return live;
    }
    // Moves the squares from `from` (the array they were written to) to the end of `out`, with no
    // unused stretches between them.
    void Compact(const std::vector<Vertex>& from, std::vector<Vertex>& out) {
        for (auto& [key, slot] : squares_) {
            const auto begin = from.begin() + static_cast<std::ptrdiff_t>(slot.cell.first);
            slot.cell.first = out.size();
            slot.room = slot.cell.count;
            out.insert(out.end(), begin, begin + static_cast<std::ptrdiff_t>(slot.cell.count));
        }
    }

  private:
    struct Square {
        std::vector<Vertex> vertices;
        Cell cell;
    };
    // Where a square lies in the array: its cell, in `room` vertices of its own.
    struct Slot {
        Cell cell;
        size_t room = 0;
    };

    void Write(const CellKey& key, Square& square, std::vector<Vertex>& out, Written& written) {
        if (square.vertices.empty()) {
            squares_.erase(key);
            return;
        }
        Slot& slot = squares_[key];
        if (square.vertices.size() > slot.room) {
            // Where it does not fit it goes to the end, with room to grow a little when it grew.
            const size_t grown = slot.room ? square.vertices.size() / 8 : 0;
            slot.cell.first = out.size();
            slot.room = square.vertices.size() + grown;
            out.resize(out.size() + slot.room);
        }
        std::copy(square.vertices.begin(), square.vertices.end(),
                  out.begin() + static_cast<std::ptrdiff_t>(slot.cell.first));
        slot.cell.count = square.vertices.size();
        written.Add(slot.cell.first, slot.cell.count);
        slot.cell.low = square.cell.low;
        slot.cell.high = square.cell.high;
    }

    std::map<CellKey, Slot> squares_;
    std::vector<CellKey> marked_;
    std::vector<Square> gathered_;
    bool all_ = true;
};

}  // namespace app
