#include "engine/physics/radix_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/random.h"

namespace engine {
namespace {

struct Item {
    uint64_t key;
    int order;  // the place before sorting, to see that equal keys keep theirs
};

// Either way of sorting (insertion for a few items, passes over digits for more) orders by the
// low key bits alone and keeps equal keys in their order, as a stable comparison sort does.
TEST(RadixSortTest, OrdersByTheLowKeyBitsAndKeepsEqualKeysInOrder) {
    struct Case {
        size_t count;
        int keyBits;
    };
    for (const Case c : {Case{0, 8}, Case{1, 8}, Case{7, 5}, Case{32, 20}, Case{33, 20},
                         Case{1000, 6}, Case{5000, 40}, Case{20, 64}, Case{300, 64}}) {
        Random random(static_cast<uint32_t>(c.count * 31 + static_cast<size_t>(c.keyBits)));
        std::vector<Item> items(c.count);
        for (size_t i = 0; i < c.count; ++i) {
            // Bits above keyBits set at random, and few distinct keys, so that ties are common.
            const uint64_t high = uint64_t(random.Range(0, 1 << 20)) << 44;
            const uint64_t low = uint64_t(random.Range(0, 1 << std::min(c.keyBits, 20)));
            items[i] = {high | low, static_cast<int>(i)};
        }
        const uint64_t mask = c.keyBits >= 64 ? ~uint64_t(0) : (uint64_t(1) << c.keyBits) - 1;
        std::vector<Item> expected = items;
        std::stable_sort(expected.begin(), expected.end(), [mask](const Item& a, const Item& b) {
            return (a.key & mask) < (b.key & mask);
        });
        std::vector<Item> scratch;
        std::vector<uint32_t> counts;
        RadixSort(items, scratch, counts, c.keyBits, [](const Item& i) { return i.key; });
        ASSERT_EQ(items.size(), expected.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].order, expected[i].order)
                << c.count << " items, " << c.keyBits << " bits, at " << i;
        }
    }
}

}  // namespace
}  // namespace engine
