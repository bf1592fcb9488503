// kelm-x11-icon OUT.cpp: writes the game's icon, in the sizes a desktop's
// title bar, taskbar and window switcher ask for, as the data of the X
// window's _NET_WM_ICON (src/platform/linux/window_icon_x11.h).
#include <cstdio>

#include "icon.h"

// The desktop entry's sizes up to 128; larger ones only a launcher's grid
// shows, and it takes them from the desktop entry's pictures.
static const int NETWM_ICON_SIZES[] = {16, 24, 32, 48, 64, 128};

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelm-x11-icon OUT.cpp\n");
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    std::fprintf(out, "// Made by kelm-x11-icon from the game's icon art: do not edit.\n"
                      "#include \"platform/linux/window_icon_x11.h\"\n\nconst unsigned long WINDOW_ICON[] = {\n");
    long count = 0;
    for (int size : NETWM_ICON_SIZES) {
        Rgba icon = make_icon(size);
        std::fprintf(out, "%d, %d,\n", size, size);
        count += 2;
        for (int y = 0; y < size; y++) {
            for (int x = 0; x < size; x++) {
                const uint8_t* p = icon.at(x, y);
                using Long = unsigned long;
                Long argb = Long(p[3]) << 24 | Long(p[0]) << 16 | Long(p[1]) << 8 | p[2];
                std::fprintf(out, "0x%08lx,%c", argb, x % 8 == 7 ? '\n' : ' ');
            }
            count += size;
        }
    }
    std::fprintf(out, "};\nconst int WINDOW_ICON_LONGS = %ld;\n", count);
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
