// kelm-windows-icon OUT.ico: writes the game's icon for Windows, every size in one file.
#include <cstdio>

#include "datafile.h"
#include "ico.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelm-windows-icon OUT.ico\n");
        return 2;
    }
    std::vector<Rgba> images;
    for (int size : WINDOWS_ICON_SIZES)
        images.push_back(make_icon(size));
    if (!write_file(argv[1], ico_bytes(images))) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
