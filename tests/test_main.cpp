// Every test runs against the real library with no display: memory bitmaps,
// the datafile loader and PCX saving all work without one.
#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 1;
    set_color_depth(8);
    return RUN_ALL_TESTS();
}
