// kelm-mkpatches OUT.dat: writes the tune's instruments as the software MIDI synth's
// patch set. The same program always writes the same bytes.
#include <cstdio>

#include "datafile.h"
#include "patchset.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kelm-mkpatches OUT.dat\n");
        return 2;
    }
    if (!write_file(argv[1], patch_set_bytes(make_patches()))) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
