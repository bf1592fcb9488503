// The cloud: its drift across the sky and its new height each time it starts over.
#include <cstdlib>

#include "rules_fixture.h"
#include "rules/sky.h"

using SkyTest = RulesTest;

TEST_F(SkyTest, CloudRestartsOnlyPastItsWidthBeyondTheField)
{
    const double edge = picture_of(OBJ_CLOUD)->w + 320.0;
    world.cloud_y = 33;
    world.cloud_x = edge - 0.125;
    move_cloud();
    EXPECT_DOUBLE_EQ(world.cloud_x, edge);
    EXPECT_EQ(world.cloud_y, 33);
    for (unsigned seed : {1u, 9u, 12u}) {
        srand(seed);
        int row = rand() % 60 + 10;
        srand(seed);
        world.cloud_x = edge;
        move_cloud();
        EXPECT_DOUBLE_EQ(world.cloud_x, 0.0) << "the overshoot is not carried over";
        EXPECT_EQ(world.cloud_y, row);
        EXPECT_GE(world.cloud_y, 10);
        EXPECT_LE(world.cloud_y, 69);
    }
}

