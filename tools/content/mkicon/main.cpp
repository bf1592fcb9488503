// kelm-desktop-icon SIZE OUT.png: writes the game's icon at SIZE x SIZE pixels.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "icon.h"

// libpng reports an error by jumping back here; nothing in this frame needs unwinding.
static bool write_rows(png_structp png, png_infop info, FILE* f, const Rgba& img)
{
    // Set before the first write, since any libpng call below may jump here; the second return is
    // non-zero and yields false.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, f);
    png_set_IHDR(png, info, png_uint_32(img.w), png_uint_32(img.h), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // PNG wants rows top first with straight alpha, just as Rgba holds them, so each row goes out
    // without conversion.
    for (int y = 0; y < img.h; y++)
        png_write_row(png, img.at(0, y));
    png_write_end(png, nullptr);
    return true;
}

static bool write_png(const char* path, const Rgba& img)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A failed create leaves info null, which skips the writing but still reaches the cleanup.
    bool ok = info && write_rows(png, info, f, img);
    png_destroy_write_struct(&png, &info);
    // Closing comes first so that it happens even when ok is false; it also reports buffered bytes
    // that failed to reach the disk.
    return std::fclose(f) == 0 && ok;
}

int main(int argc, char** argv)
{
    // A wrong argument count or a non-number both give 0, which the range check turns into the
    // usage message.
    int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < 1 || size > 1024) {
        std::fprintf(stderr, "usage: kelm-desktop-icon SIZE OUT.png (SIZE 1..1024)\n");
        return 2;
    }
    if (!write_png(argv[2], make_icon(size))) {
        std::fprintf(stderr, "kelm-desktop-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
