#include "engine/physics/broad_phase.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "engine/physics/radix_sort.h"

namespace engine {
namespace {

// Cells span twice the typical box size, so most boxes touch one or two cells along each axis.
constexpr float kCellsPerTypicalSize = 2.f;
constexpr size_t kSizeSamples = 128;
constexpr float kFlatDepthInCells = 4.f;
constexpr float kMinCellSize = 1e-3f;
// Beyond this many cells a box goes to the list that is tested against everything.
constexpr int64_t kMaxCellsPerBox = 64;
// Cell coordinates are clamped to 21 bits each so that three pack into one key; far-away boxes
// share the border cells, which costs tests but never a missed pair.
constexpr float kCellLimit = float(1 << 20);

uint64_t PackCell(const glm::ivec3& c) {
    const auto bias = [](int v) { return uint64_t(uint32_t(v + (1 << 20))); };
    return bias(c.x) << 42 | bias(c.y) << 21 | bias(c.z);
}

uint32_t HashCell(const glm::ivec3& c) {
    return uint32_t(c.x) * 73856093u ^ uint32_t(c.y) * 19349663u ^ uint32_t(c.z) * 83492791u;
}

template <class F>
void ForEachCell(const glm::ivec3& lo, const glm::ivec3& hi, F&& fn) {
    for (int x = lo.x; x <= hi.x; ++x) {
        for (int y = lo.y; y <= hi.y; ++y) {
            for (int z = lo.z; z <= hi.z; ++z)
                fn(glm::ivec3(x, y, z));
        }
    }
}

}  // namespace

glm::ivec3 BroadPhase::CellOf(const glm::vec3& p) const {
    // Clamped first, so the conversion is defined; floored by hand, as std::floor is a library
    // call on the baseline instruction set.
    const auto coord = [](float v) {
        v = std::clamp(v, -kCellLimit, kCellLimit - 1.f);
        const int i = int(v);
        return i - int(v < float(i));
    };
    const glm::vec3 scaled = p * inverseCell_;
    return {coord(scaled.x), coord(scaled.y), coord(scaled.z)};
}

void BroadPhase::FindPairs(std::span<const Bounds> boxes, std::vector<Pair>& pairs,
                           std::span<const uint8_t> roles) {
    const size_t n = boxes.size();
    const auto role = [&](size_t i) { return roles.empty() ? kWanted : Role(roles[i]); };

    // The cell size is twice the median of a spread sample of box sizes, so a few huge volumes
    // (a ground trigger) do not coarsen the grid for everything else.
    samples_.clear();
    const size_t stride = std::max<size_t>(n / kSizeSamples, 1);
    glm::vec3 sceneMin(std::numeric_limits<float>::max());
    glm::vec3 sceneMax(std::numeric_limits<float>::lowest());
    size_t inPlay = 0;
    for (size_t i = 0; i < n; ++i) {
        if (role(i) == kLeftOut) continue;
        sceneMin = glm::min(sceneMin, boxes[i].min());
        sceneMax = glm::max(sceneMax, boxes[i].max());
        if (inPlay++ % stride == 0) {
            const glm::vec3 s = boxes[i].size();
            samples_.push_back(std::max({s.x, s.y, s.z}));
        }
    }
    if (inPlay < 2) return;
    const auto middle = samples_.begin() + std::ptrdiff_t(samples_.size() / 2);
    std::nth_element(samples_.begin(), middle, samples_.end());
    cellSize_ = std::max(*middle * kCellsPerTypicalSize, kMinCellSize);
    // Along an axis where the whole scene is only a few cells deep (the height of a flat city),
    // layers would only split boxes across cells: the grid keeps one.
    const glm::vec3 depth = sceneMax - sceneMin;
    for (int a = 0; a < 3; ++a) {
        inverseCell_[a] = depth[a] < kFlatDepthInCells * cellSize_ ? 0.f : 1.f / cellSize_;
    }

    ranges_.resize(n);
    large_.clear();
    size_t total = 0;
    for (size_t i = 0; i < n; ++i) {
        Range& r = ranges_[i];
        if (role(i) == kLeftOut) {
            r.spread = Spread::Out;
            continue;
        }
        r.lo = CellOf(boxes[i].min());
        r.hi = CellOf(boxes[i].max());
        const glm::i64vec3 span = glm::i64vec3(r.hi - r.lo) + int64_t(1);
        // In two steps, so that the product cannot overflow.
        const bool large =
            span.x * span.y > kMaxCellsPerBox || span.x * span.y * span.z > kMaxCellsPerBox;
        r.spread = large ? Spread::Large : Spread::Cells;
        if (large)
            large_.push_back(uint32_t(i));
        else
            total += size_t(span.x * span.y * span.z);
    }

    // One entry per (cell, box), written in box order, then sorted by bucket with a radix sort:
    // its passes stream through memory where filling buckets in place would write all over it.
    // The key's lowest bit puts each bucket's wanted boxes first.
    const size_t bucketCount = std::bit_ceil(std::max<size_t>(total, 16));
    const uint32_t mask = uint32_t(bucketCount - 1);
    entries_.resize(total);
    size_t filled = 0;
    for (size_t i = 0; i < n; ++i) {
        if (ranges_[i].spread != Spread::Cells) continue;
        const uint32_t passive = role(i) == kWanted ? 0 : 1;
        ForEachCell(ranges_[i].lo, ranges_[i].hi, [&](const glm::ivec3& c) {
            entries_[filled++] = {PackCell(c), boxes[i], uint32_t(i),
                                  (HashCell(c) & mask) << 1 | passive};
        });
    }
    RadixSort(entries_, scratch_, counts_, std::bit_width(mask) + 1,
              [](const Entry& e) { return e.key; });

    for (size_t begin = 0; begin < total;) {
        const uint32_t bucket = entries_[begin].key >> 1;
        size_t end = begin + 1;
        while (end < total && entries_[end].key >> 1 == bucket)
            ++end;
        for (size_t x = begin; x + 1 < end && (entries_[x].key & 1) == 0; ++x) {
            const Entry& ex = entries_[x];
            const Bounds& bx = ex.bounds;
            for (size_t y = x + 1; y < end; ++y) {
                const Entry& ey = entries_[y];
                if (ex.cell != ey.cell) continue;  // another cell hashed into this bucket
                const Bounds& by = ey.bounds;
                if (!bx.Intersects(by)) continue;
                // A pair that shares several cells is reported by the one holding the low corner
                // of their overlap.
                if (PackCell(CellOf(glm::max(bx.min(), by.min()))) != ex.cell) continue;
                pairs.push_back({ex.box, ey.box});
            }
        }
        begin = end;
    }

    for (uint32_t l : large_) {
        const bool lWanted = role(l) == kWanted;
        for (size_t k = 0; k < n; ++k) {
            const Spread spread = ranges_[k].spread;
            if (k == l || spread == Spread::Out || (spread == Spread::Large && k < l) ||
                (!lWanted && role(k) != kWanted))
                continue;
            if (boxes[l].Intersects(boxes[k])) pairs.push_back({l, uint32_t(k)});
        }
    }
}

}  // namespace engine
