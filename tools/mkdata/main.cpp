// kelm-mkdata OUT: writes the game's resource file. The same program always writes
// the same bytes, so the file can be rebuilt at every build.
#include <cstdio>
#include <vector>

#include "resources.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelm-mkdata OUT.dat\n");
        return 2;
    }
    std::vector<uint8_t> bytes = kelmdata_bytes();
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
