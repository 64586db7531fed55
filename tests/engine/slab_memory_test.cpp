#include "engine/slab_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/game_object.h"
#include "engine/prefab.h"
#include "engine/world.h"

using engine::SlabMemory;

namespace {

std::uintptr_t Address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

// A sanitizer build hands every block to the global allocator, which promises no order.
bool FromSlabs() {
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}

// Blocks made one after another follow each other in memory (across chunks too), each on the
// alignment asked for, and a released block is the next one given out.
TEST(SlabMemoryTest, HandsBlocksOutInAddressOrderOnTheirAlignment) {
    if (!FromSlabs()) GTEST_SKIP() << "blocks come from the global allocator";
    struct Case {
        std::size_t size, align;
    };
    for (const Case c : {Case{24, 16}, Case{304, SlabMemory::kLineBytes}, Case{1000, 16}}) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << ", align " << c.align);
        SlabMemory slabs;
        std::vector<void*> blocks;
        // Enough for several chunks.
        for (std::size_t i = 0; i < 3 * SlabMemory::kChunkBytes / c.size; ++i)
            blocks.push_back(slabs.Allocate(0, c.size, c.align));
        std::size_t forward = 0;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(Address(blocks[i]) % c.align, 0u) << "block " << i;
            if (i > 0) forward += Address(blocks[i]) > Address(blocks[i - 1]);
        }
        // Within a chunk always forwards; only where a new chunk starts may it go back (another
        // test's or kind's chunks can lie between).
        const std::size_t perChunk = (SlabMemory::kChunkBytes - SlabMemory::kHeader) /
                                     ((c.size + c.align - 1) / c.align * c.align);
        EXPECT_GE(forward, blocks.size() - 1 - blocks.size() / perChunk);
        SlabMemory::Release(blocks[5], c.size);
        EXPECT_EQ(slabs.Allocate(0, c.size, c.align), blocks[5]);
        for (void* p : blocks)
            SlabMemory::Release(p, c.size);
    }
}

TEST(SlabMemoryTest, GameObjectsStartACacheLine) {
    if (!FromSlabs()) GTEST_SKIP() << "blocks come from the global allocator";
    engine::World world;
    for (int i = 0; i < 200; ++i) {
        const engine::GameObject* object = engine::GameObject::Create("o");
        EXPECT_EQ(Address(object) % SlabMemory::kLineBytes, 0u) << "object " << i;
    }
}

// A clone's inner nodes (what the frame walks move: a car, its body, its wheels) follow one
// another in memory, with its leaves (the parts that only hold a mesh) apart from them.
TEST(SlabMemoryTest, AClonesInnerNodesLieTogetherApartFromItsLeaves) {
    if (!FromSlabs()) GTEST_SKIP() << "blocks come from the global allocator";
    engine::World world;
    using engine::GameObject;
    GameObject* car = GameObject::Create("Car");
    for (const char* part : {"Body", "Wheel", "Wheel", "Wheel", "Wheel"}) {
        GameObject* inner = GameObject::Create(part, &car->transform());
        for (int leaf = 0; leaf < 3; ++leaf)
            GameObject::Create("Mesh", &inner->transform());
    }
    for (int round = 0; round < 2; ++round) {
        const GameObject* clone = engine::Prefab::Clone(*car);
        std::vector<std::uintptr_t> inner{Address(clone)}, leaves;
        for (const auto& part : clone->children()) {
            inner.push_back(Address(part.get()));
            for (const auto& mesh : part->children())
                leaves.push_back(Address(mesh.get()));
        }
        // The first inner block of the kind may start a chunk; the rest follow on.
        const std::uintptr_t block = inner[2] - inner[1];
        EXPECT_GE(block, sizeof(GameObject)) << "round " << round;
        EXPECT_LT(block, sizeof(GameObject) + SlabMemory::kLineBytes) << "round " << round;
        for (size_t i = 1; i < inner.size(); ++i) {
            if (inner[i] / SlabMemory::kChunkBytes != inner[i - 1] / SlabMemory::kChunkBytes)
                continue;  // across chunks
            EXPECT_EQ(inner[i] - inner[i - 1], block) << "round " << round << " node " << i;
        }
        for (std::uintptr_t leaf : leaves) {
            EXPECT_FALSE(leaf > inner.front() && leaf < inner.back())
                << "round " << round << ": a leaf lies among the inner nodes";
        }
    }
}

// Small blocks come in powers of two from 16 bytes, one kind per size: a released block is
// what the next request of its size gets, whatever it asked for within that size, and never
// what a larger size gets.
TEST(SlabMemoryTest, SmallBlocksComeInPowersOfTwo) {
    if (!FromSlabs()) GTEST_SKIP() << "blocks come from the global allocator";
    struct Case {
        std::size_t asked, again, block;
    };
    for (const Case c : {Case{1, 16, 16}, Case{17, 32, 32}, Case{100, 65, 128},
                         Case{SlabMemory::kMaxSize, 513, SlabMemory::kMaxSize}}) {
        SCOPED_TRACE(testing::Message() << c.asked << " bytes");
        void* block = SlabMemory::AllocateSmall(c.asked);
        SlabMemory::ReleaseSmall(block, c.asked);
        void* again = SlabMemory::AllocateSmall(c.again);
        EXPECT_EQ(again, block);
        SlabMemory::ReleaseSmall(again, c.again);
        void* larger = SlabMemory::AllocateSmall(c.block + 1);
        EXPECT_NE(larger, block);
        SlabMemory::ReleaseSmall(larger, c.block + 1);
    }
}

// A container grows through every small size into the heap's and back, keeping what it holds.
TEST(SlabMemoryTest, AContainerGrowsPastTheSmallSizesAndBack) {
    std::vector<int, engine::SlabAllocator<int>> list;
    for (int i = 0; i < 1000; ++i)
        list.push_back(i);
    list.resize(3);
    list.shrink_to_fit();
    EXPECT_EQ(list, (std::vector<int, engine::SlabAllocator<int>>{0, 1, 2}));
}

}  // namespace
