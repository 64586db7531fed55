#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <span>
#include <vector>

#include "engine/physics/bounds.h"

namespace engine {

// Finds the boxes whose bounds overlap without testing every pair: a uniform grid hashed into a
// flat table that is rebuilt each step (a radix sort by bucket), so moving boxes cost no
// upkeep and the buffers are reused from step to step. The cell size follows the typical box
// size; along an axis where the whole scene is only a few cells deep, the grid keeps a single
// layer. A box that would span too many cells is tested against all the others instead.
class BroadPhase {
  public:
    struct Pair {
        uint32_t a, b;
    };
    // What a box is to the search.
    enum Role : uint8_t {
        kPassive = 0,  // paired only with wanted boxes
        kWanted = 1,
        kLeftOut = 2,  // takes no part; its bounds are not read
    };

    // Appends every pair of indices into `boxes` whose bounds intersect and of which at least
    // one is wanted (`roles` is parallel to `boxes`; empty: all are wanted), each pair once.
    // Pairs of two passive boxes cost nothing: a cell's wanted boxes are walked against the
    // rest, not every box against every other. The boxes that take part must be finite.
    void FindPairs(std::span<const Bounds> boxes, std::vector<Pair>& pairs,
                   std::span<const uint8_t> roles = {});

    float cellSize() const { return cellSize_; }

  private:
    enum class Spread : uint8_t { Cells, Large, Out };
    struct Range {
        glm::ivec3 lo, hi;
        Spread spread;
    };
    // The box's bounds travel with it, so the pair tests read a bucket's entries in order
    // instead of reaching into the boxes at random.
    struct Entry {
        uint64_t cell;
        Bounds bounds;
        uint32_t box;
        uint32_t key;  // bucket, then 0 for a wanted box and 1 for a passive one
    };

    [[gnu::always_inline]] inline glm::ivec3 CellOf(const glm::vec3& p) const;

    float cellSize_ = 1.f;
    glm::vec3 inverseCell_{1.f};  // 0 along an axis that keeps a single layer
    std::vector<float> samples_;
    std::vector<Range> ranges_;
    std::vector<uint32_t> large_;
    std::vector<Entry> entries_;
    std::vector<Entry> scratch_;
    std::vector<uint32_t> counts_;
};

}  // namespace engine
