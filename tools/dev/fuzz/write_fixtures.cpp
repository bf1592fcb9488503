// Writes the hand-made datafiles of datafile_fixtures.cpp into a folder, one
// file each, named after the fixture: the fuzzer's seeds, and samples to try
// the game with.
//   kelm-datafile-fixtures DIR
#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "datafile_fixtures.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelm-datafile-fixtures DIR\n");
        return 2;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 1;
    int written = 0;
    for (const auto& list : {sound_datafiles(), broken_datafiles()}) {
        for (const DatafileFixture& d : list) {
            std::string path = std::string(argv[1]) + "/" + d.name + ".dat";
            std::FILE* f = std::fopen(path.c_str(), "wb");
            if (!f || std::fwrite(d.file.data(), 1, d.file.size(), f) != d.file.size() || std::fclose(f) != 0) {
                std::fprintf(stderr, "kelm-datafile-fixtures: cannot write %s\n", path.c_str());
                return 1;
            }
            written++;
        }
    }
    std::printf("%d datafiles written to %s\n", written, argv[1]);
    return 0;
}
