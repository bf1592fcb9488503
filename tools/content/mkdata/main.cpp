// kelm-mkdata OUT: writes the game's resource file. The same program always writes
// the same bytes, so the file can be rebuilt at every build.
#include <cstdio>

#include "datafile.h"
#include "resources.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelm-mkdata OUT.dat\n");
        return 2;
    }
    if (!write_file(argv[1], kelmdata_bytes())) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
