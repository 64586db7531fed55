#pragma once

#include <cstdint>
#include <glm/glm.hpp>
#include <span>
#include <vector>

#include "engine/physics/bounds.h"

namespace engine {

// Finds the boxes whose bounds overlap without testing every pair: a uniform grid in a flat table
// of buckets that is rebuilt each step (a counting sort by bucket), so moving boxes cost no upkeep
// and the buffers are reused from step to step. Where the occupied cells form a block that is
// small next to the number of entries (a crowded scene), each cell of the block has its own
// bucket, in order, so that neighbouring cells are neighbours in memory; a sparse scene's cells
// are hashed instead. The cell size follows the typical box size; along an axis where the whole
// scene is only a few cells deep, the grid keeps a single layer. A box that would span too many
// cells is tested against all the others instead. With only a few wanted boxes (a player's car
// and its markers among the traffic) there is no grid: each is tested against every other box.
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

    // The boxes of the last search, in the order of the buckets holding their low corners, those in
    // no cell (left out, or spanning too many) last: boxes kept in this order are read nearly in
    // sequence by the next searches, as long as they move little. Empty when the last search
    // had fewer than two boxes to pair, or so few wanted ones that it built no grid.
    void Order(std::vector<uint32_t>& order);

    float cellSize() const { return cellSize_; }

  private:
    enum class Spread : uint8_t { Cells, Large, Out };
    struct Range {
        glm::ivec3 lo, hi;
        Spread spread;
    };
    struct Entry {
        uint64_t cell;
        uint32_t box;
        bool wanted;
    };

    [[gnu::always_inline]] inline glm::ivec3 CellOf(const glm::vec3& p) const;
    [[gnu::always_inline]] inline uint32_t BucketOf(const glm::ivec3& cell) const;

    float cellSize_ = 1.f;
    glm::vec3 inverseCell_{1.f};  // 0 along an axis that keeps a single layer
    std::vector<float> samples_;
    std::vector<Range> ranges_;
    std::vector<uint32_t> large_;
    // Buckets of the last search: the block of occupied cells one to one (its first cell and its
    // span), or cells hashed into `mask_ + 1`.
    bool dense_ = false;
    glm::ivec3 origin_{0};
    glm::ivec3 span_{0};
    uint32_t mask_ = 0;
    size_t bucketCount_ = 0;
    std::vector<uint32_t> buckets_;  // after the fill: first entry of each bucket, then the total
    std::vector<Entry> entries_;
    std::vector<uint64_t> keyed_, keyedScratch_;  // Order's bucket and box per box
    std::vector<uint32_t> counts_;
};

}  // namespace engine
