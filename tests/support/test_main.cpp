// The tests' entry point: the component types are registered before any test runs, as the app's
// main does.
#include <gtest/gtest.h>

#include "engine/register_types.h"
#ifdef CURBSIDE_WITH_GAME
#include "game/register_types.h"
#endif

int main(int argc, char** argv) {
    engine::RegisterTypes();
#ifdef CURBSIDE_WITH_GAME
    game::RegisterTypes();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
