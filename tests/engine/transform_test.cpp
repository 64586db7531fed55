#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/game_object.h"
#include "engine/random.h"
#include "engine/transform.h"
#include "engine/world.h"

using engine::GameObject;
using engine::Transform;

namespace {

// A small tree with a chain three deep and a side branch: index of each node's parent.
constexpr std::array<int, 7> kParent = {-1, 0, 1, 2, 1, 4, 0};

struct Edit {
    size_t node;
    int kind;
    glm::vec3 v;
};

std::vector<Transform*> MakeTree() {
    std::vector<Transform*> nodes;
    for (int parent : kParent)
        nodes.push_back(
            &GameObject::Create("n", parent < 0 ? nullptr : nodes[size_t(parent)])->transform());
    return nodes;
}

void Apply(const Edit& e, Transform& t) {
    switch (e.kind) {
        case 0:
            t.setLocalPosition(e.v);
            break;
        case 1:
            t.setLocalRotation(Transform::Euler(e.v * 90.f));
            break;
        case 2:
            t.setLocalScale(glm::abs(e.v) + 0.5f);
            break;
        case 3:
            t.Rotate({e.v.x * 30.f, 0.f, 0.f});  // a spinning wheel
            break;
        case 4:
            t.setPosition(e.v);
            break;
        default:  // back to no pose of its own, so world and local pose agree under it again
            t.setLocalPosition(glm::vec3(0.f));
            t.setLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
            t.setLocalScale(glm::vec3(1.f));
            break;
    }
}

// The world matrix as the product of the local ones from the root down, without the cache.
glm::mat4 Composed(const Transform& t) {
    glm::mat4 local = glm::mat4_cast(t.localRotation());
    for (int axis = 0; axis < 3; ++axis)
        local[axis] *= t.localScale()[axis];
    local[3] = glm::vec4(t.localPosition(), 1.f);
    return t.parent() ? Composed(*t.parent()) * local : local;
}

class TransformCacheTest : public ::testing::Test {
  protected:
    engine::World world_;
    std::vector<Transform*> nodes_ = MakeTree();
};

// Edits and reads in a seeded random order, so that every mix of read and unread children, and of
// nodes with and without a pose of their own, sits below the node that changes. Each read matches
// the same node of a new tree given the same edits in one go, and the product of the local
// matrices up its chain.
TEST_F(TransformCacheTest, ReadsAfterEditsMatchANewTreeGivenTheSameEdits) {
    engine::Random random(5);
    std::vector<Edit> edits;
    for (int step = 0; step < 400; ++step) {
        Edit e{size_t(random.Range(0, int(nodes_.size()))), random.Range(0, 6), {}};
        e.v = glm::vec3(random.Range(-2.f, 2.f), random.Range(-2.f, 2.f), random.Range(-2.f, 2.f));
        Apply(e, *nodes_[e.node]);
        edits.push_back(e);

        const size_t read = size_t(random.Range(0, int(nodes_.size())));
        const std::vector<Transform*> fresh = MakeTree();
        for (const Edit& past : edits)
            Apply(past, *fresh[past.node]);
        const Transform& cached = *nodes_[read];
        const Transform& expected = *fresh[read];
        // The pose first, as read while the matrix may still be out of date.
        const glm::mat4 composed = Composed(cached);
        EXPECT_EQ(cached.position(), glm::vec3(composed[3]));
        EXPECT_EQ(cached.rotation(), expected.rotation());
        EXPECT_EQ(cached.lossyScale(), expected.lossyScale());
        EXPECT_EQ(cached.localToWorldMatrix(), composed);
        EXPECT_EQ(cached.localToWorldMatrix(), expected.localToWorldMatrix());
        EXPECT_EQ(cached.position(), expected.position());
        GameObject::Destroy(&fresh[0]->gameObject());
        world_.Tick(0);
        if (HasFailure()) FAIL() << "node " << read << " at step " << step;
    }
}

TEST_F(TransformCacheTest, AChildMovedUnderAnotherParentFollowsItsNewParent) {
    Transform& leaf = *nodes_[3];
    ASSERT_EQ(leaf.lossyScale(), glm::vec3(1.f));  // read, so cached under its first parent
    nodes_[6]->setLocalScale(glm::vec3(2.f, 3.f, 4.f));
    nodes_[6]->setLocalPosition(glm::vec3(5.f, 0.f, 0.f));
    leaf.SetParent(nodes_[6], false);
    EXPECT_EQ(leaf.lossyScale(), glm::vec3(2.f, 3.f, 4.f));
    nodes_[0]->setLocalScale(glm::vec3(0.5f));
    EXPECT_EQ(leaf.lossyScale(), glm::vec3(1.f, 1.5f, 2.f));
    EXPECT_EQ(leaf.position(), glm::vec3(2.5f, 0.f, 0.f));
}

// Turns about one axis skip the trigonometry of the zero angles: the result is still exactly the
// product of the three turns, signed zeros included.
TEST(TransformEulerTest, EqualsTheProductOfTheThreeAxisTurnsBitForBit) {
    const float angles[] = {0.f, -0.f, 30.f, -45.f, 400.f};
    const auto turn = [](float degrees, const glm::vec3& axis) {
        return glm::angleAxis(glm::radians(degrees), axis);
    };
    for (float x : angles) {
        for (float y : angles) {
            for (float z : angles) {
                const glm::quat expected =
                    turn(y, {0, 1, 0}) * turn(x, {1, 0, 0}) * turn(z, {0, 0, 1});
                const glm::quat q = Transform::Euler({x, y, z});
                EXPECT_EQ(std::memcmp(&q, &expected, sizeof q), 0) << x << " " << y << " " << z;
            }
        }
    }
}

}  // namespace
