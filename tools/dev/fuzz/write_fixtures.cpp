// Writes the hand-made datafiles of datafile_fixtures.cpp, or with --patches
// the instrument files of patches_fixtures.cpp, into a folder, one file each,
// named after the fixture: the fuzzers' seeds, and samples to try the game with.
//   kelm-datafile-fixtures DIR
//   kelm-datafile-fixtures --patches DIR
#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "datafile_fixtures.h"
#include "patches_fixtures.h"

namespace {

bool write(const std::string& dir, const std::string& name, const Bytes& file)
{
    std::string path = dir + "/" + name + ".dat";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "kelm-datafile-fixtures: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const bool patches = argc == 3 && std::string(argv[1]) == "--patches";
    if (argc != 2 && !patches) {
        std::fprintf(stderr, "usage: kelm-datafile-fixtures [--patches] DIR\n");
        return 2;
    }
    const std::string dir = argv[argc - 1];
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 1;
    int written = 0;
    if (patches) {
        for (const auto& list : {sound_patch_sets(), broken_patch_sets()})
            for (const PatchesFixture& p : list) {
                if (!write(dir, p.name, p.file))
                    return 1;
                written++;
            }
    } else {
        for (const auto& list : {sound_datafiles(), broken_datafiles()})
            for (const DatafileFixture& d : list) {
                if (!write(dir, d.name, d.file))
                    return 1;
                written++;
            }
    }
    std::printf("%d %s written to %s\n", written, patches ? "instrument files" : "datafiles", dir.c_str());
    return 0;
}
