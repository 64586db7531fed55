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
// The occupied block of cells gets a bucket per cell while it has at most this many cells per
// entry; a sparser scene is hashed into about as many buckets as entries.
constexpr int64_t kDenseCellsPerEntry = 4;
// Cell coordinates are clamped to 21 bits each so that three pack into one key; far-away boxes
// share the border cells, which costs tests but never a missed pair.
constexpr float kCellLimit = float(1 << 20);
// With this few wanted boxes, testing each against every other box costs less than building the
// grid (a box test is a few compares; the grid touches every box several times).
constexpr size_t kDirectWanted = 6;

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

uint32_t BroadPhase::BucketOf(const glm::ivec3& cell) const {
    if (!dense_) return HashCell(cell) & mask_;
    const glm::uvec3 d(cell - origin_);
    const glm::uvec3 span(span_);
    return (d.x * span.y + d.y) * span.z + d.z;
}

void BroadPhase::FindPairs(std::span<const Bounds> boxes, std::vector<Pair>& pairs,
                           std::span<const uint8_t> roles) {
    const size_t n = boxes.size();
    const auto role = [&](size_t i) { return roles.empty() ? kWanted : Role(roles[i]); };

    const size_t wanted =
        roles.empty() ? n : size_t(std::count(roles.begin(), roles.end(), uint8_t(kWanted)));
    if (wanted <= kDirectWanted) {
        ranges_.clear();
        for (size_t i = 0; i < n; ++i) {
            if (role(i) != kWanted) continue;
            for (size_t k = 0; k < n; ++k) {
                const Role r = role(k);
                if (k == i || r == kLeftOut || (r == kWanted && k < i)) continue;
                if (boxes[i].Intersects(boxes[k])) pairs.push_back({uint32_t(i), uint32_t(k)});
            }
        }
        return;
    }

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
    if (inPlay < 2) {
        ranges_.clear();
        return;
    }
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
    glm::ivec3 blockMin(std::numeric_limits<int>::max());
    glm::ivec3 blockMax(std::numeric_limits<int>::lowest());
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
        if (large) {
            large_.push_back(uint32_t(i));
        } else {
            total += size_t(span.x * span.y * span.z);
            blockMin = glm::min(blockMin, r.lo);
            blockMax = glm::max(blockMax, r.hi);
        }
    }

    const size_t hashed = std::bit_ceil(std::max<size_t>(total, 16));
    const int64_t denseLimit = kDenseCellsPerEntry * int64_t(hashed);
    const glm::i64vec3 block = glm::i64vec3(blockMax - blockMin) + int64_t(1);
    // In two steps, so that the product cannot overflow.
    dense_ =
        total > 0 && block.x * block.y <= denseLimit && block.x * block.y * block.z <= denseLimit;
    origin_ = blockMin;
    span_ = dense_ ? glm::ivec3(block) : glm::ivec3(0);
    bucketCount_ = dense_ ? size_t(block.x * block.y * block.z) : hashed;
    mask_ = uint32_t(hashed - 1);
    const size_t bucketCount = bucketCount_;

    // Counting sort of (cell, box) entries by bucket: counts, running ends, then filled from the
    // back so each bucket's slot ends on its first entry.
    buckets_.assign(bucketCount + 1, 0);
    for (size_t i = 0; i < n; ++i) {
        if (ranges_[i].spread != Spread::Cells) continue;
        ForEachCell(ranges_[i].lo, ranges_[i].hi,
                    [&](const glm::ivec3& c) { ++buckets_[BucketOf(c)]; });
    }
    for (size_t b = 1; b < bucketCount; ++b)
        buckets_[b] += buckets_[b - 1];
    buckets_[bucketCount] = uint32_t(total);
    entries_.resize(total);
    // Filled from the back, the passive boxes first: each bucket then starts with its wanted ones.
    for (const bool pass : {false, true}) {
        for (size_t i = 0; i < n; ++i) {
            if (ranges_[i].spread != Spread::Cells || (role(i) == kWanted) != pass) continue;
            ForEachCell(ranges_[i].lo, ranges_[i].hi, [&](const glm::ivec3& c) {
                entries_[--buckets_[BucketOf(c)]] = {PackCell(c), uint32_t(i), pass};
            });
        }
    }

    for (size_t b = 0; b < bucketCount; ++b) {
        const uint32_t begin = buckets_[b];
        const uint32_t end = buckets_[b + 1];
        for (uint32_t x = begin; x + 1 < end && entries_[x].wanted; ++x) {
            const Entry& ex = entries_[x];
            for (uint32_t y = x + 1; y < end; ++y) {
                const Entry& ey = entries_[y];
                if (ex.cell != ey.cell) continue;  // another cell hashed into this bucket
                const Bounds& bx = boxes[ex.box];
                const Bounds& by = boxes[ey.box];
                if (!bx.Intersects(by)) continue;
                // A pair that shares several cells is reported by the one holding the low corner
                // of their overlap.
                if (PackCell(CellOf(glm::max(bx.min(), by.min()))) != ex.cell) continue;
                pairs.push_back({ex.box, ey.box});
            }
        }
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

void BroadPhase::Order(std::vector<uint32_t>& order) {
    keyed_.clear();
    for (size_t i = 0; i < ranges_.size(); ++i) {
        const uint64_t bucket =
            ranges_[i].spread == Spread::Cells ? BucketOf(ranges_[i].lo) : bucketCount_;
        keyed_.push_back(bucket << 32 | i);
    }
    RadixSort(keyed_, keyedScratch_, counts_, int(std::bit_width(bucketCount_)),
              [](uint64_t k) { return k >> 32; });
    order.clear();
    for (const uint64_t k : keyed_)
        order.push_back(uint32_t(k));
}

}  // namespace engine
