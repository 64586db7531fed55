#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

// Sorts `items` by the lowest `keyBits` bits of `key(item)`, keeping the order of equal keys: a
// least-significant-digit radix sort, whose passes stream through memory where a comparison sort
// or filling buckets in place reach all over it. `scratch` and `counts` are the caller's, so that
// their memory is kept from one call to the next. A few items are sorted by insertion instead:
// each pass clears and sums a table of counts as large as the digit, whatever the number of items.
template <class T, class Key>
void RadixSort(std::vector<T>& items, std::vector<T>& scratch, std::vector<uint32_t>& counts,
               int keyBits, Key key) {
    constexpr size_t kInsertionMax = 32;
    if (items.size() <= kInsertionMax) {
        const uint64_t mask = keyBits >= 64 ? ~uint64_t(0) : (uint64_t(1) << keyBits) - 1;
        const auto low = [&](const T& item) { return uint64_t(key(item)) & mask; };
        for (size_t i = 1; i < items.size(); ++i) {
            T item = std::move(items[i]);
            const uint64_t k = low(item);
            size_t j = i;
            for (; j > 0 && low(items[j - 1]) > k; --j)
                items[j] = std::move(items[j - 1]);
            items[j] = std::move(item);
        }
        return;
    }
    // Digits small enough for their counts to stay within the first level of cache.
    constexpr int kMaxDigitBits = 11;
    const int passes = std::max(1, (keyBits + kMaxDigitBits - 1) / kMaxDigitBits);
    const int digitBits = (keyBits + passes - 1) / passes;
    const uint64_t digitMask = (uint64_t(1) << digitBits) - 1;
    scratch.resize(items.size());
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = pass * digitBits;
        counts.assign(size_t(digitMask) + 1, 0);
        for (const T& item : items)
            ++counts[size_t(uint64_t(key(item)) >> shift & digitMask)];
        uint32_t start = 0;
        for (uint32_t& c : counts)
            start += std::exchange(c, start);
        for (const T& item : items)
            scratch[counts[size_t(uint64_t(key(item)) >> shift & digitMask)]++] = item;
        items.swap(scratch);
    }
}

}  // namespace engine
