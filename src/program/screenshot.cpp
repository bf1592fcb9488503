#include "program/screenshot.h"

#include "platform/replace_file.h"
#include "platform/open_flags.h"

#include <cerrno>
#include <string>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const char* const SCREENSHOT_NAME = "screenshot.pcx";

namespace {

// The library's PCX writer puts out one byte at a time; they are gathered here
// and written in blocks, and the first failed write is remembered.
struct ShotFile {
    int fd;
    bool failed;
    std::size_t used;
    unsigned char buffer[8192];
};

bool flush(ShotFile* f)
{
    const unsigned char* p = f->buffer;
    while (!f->failed && f->used > 0) {
        ssize_t put = write(f->fd, p, f->used);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            f->failed = true;
        else {
            p += put;
            f->used -= std::size_t(put);
        }
    }
    f->used = 0;
    return !f->failed;
}

int shot_putc(int c, void* user)
{
    ShotFile* f = static_cast<ShotFile*>(user);
    if (f->used == sizeof f->buffer && !flush(f))
        return EOF;
    f->buffer[f->used++] = static_cast<unsigned char>(c);
    return c & 0xFF;
}

long shot_fwrite(const void* p, long n, void* user)
{
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (long i = 0; i < n; i++)
        if (shot_putc(b[i], user) == EOF)
            return i;
    return n;
}

int shot_close(void*) { return 0; }
int shot_getc(void*) { return EOF; }
int shot_ungetc(int, void*) { return EOF; }
long shot_fread(void*, long, void*) { return 0; }
int shot_fseek(void*, int) { return -1; }
int shot_feof(void*) { return 0; }
int shot_ferror(void* user) { return static_cast<ShotFile*>(user)->failed; }

const PACKFILE_VTABLE SHOT_FILE = {
    shot_close, shot_getc, shot_ungetc, shot_fread, shot_putc, shot_fwrite, shot_fseek, shot_feof, shot_ferror,
};

constexpr int NAME_SIZE = 4096;

// A new file beside path, created here and now: O_EXCL fails on anything at
// the name, a link included, so nothing else is ever opened. Its name in
// `name`; -1 when none can be made. The game's process number in the name
// keeps two games in one folder off each other's files without a lock, and
// lets the next start tell a file left by a killed game (its number no
// longer running) from one being written now.
int create_beside(const char* path, char (&name)[NAME_SIZE])
{
    for (int attempt = 0; attempt < 100; attempt++) {
        int length = std::snprintf(name, sizeof name, "%s.new-%ld-%d", path, long(getpid()), attempt);
        if (length < 0 || length >= int(sizeof name))
            return -1;
        int fd = open(name, OPEN_NEW_FILE, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

}  // namespace

int save_screenshot(const char* path, BITMAP* bmp, const RGB* pal)
{
    if (!replaceable(path))
        return -1;
    char temp[NAME_SIZE];
    int fd = create_beside(path, temp);
    if (fd < 0)
        return -1;
    ShotFile file;
    file.fd = fd;
    file.failed = false;
    file.used = 0;
    PACKFILE* f = pack_fopen_vtable(&SHOT_FILE, &file);
    bool ok = f != nullptr;
    if (ok) {
        ok = save_pcx_pf(f, bmp, pal) == 0;
        ok = flush(&file) && ok && !pack_ferror(f);
        pack_fclose(f);
    }
    ok = close(fd) == 0 && ok;
    // A directory at the name makes the rename fail; it and the earlier file stay.
    if (!ok || !replace_with(temp, path)) {
        unlink(temp);
        return -1;
    }
    return 0;
}

void remove_abandoned_screenshots(const char* path)
{
    // The folder and the name the temporary files start with.
    const char* slash = std::strrchr(path, '/');
    std::string folder = slash ? std::string(path, std::size_t(slash - path) + 1) : std::string();
    std::string start = std::string(slash ? slash + 1 : path) + ".new-";
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    while (dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, start.c_str(), start.size()) != 0)
            continue;
        // PID-N, both plain numbers, and nothing else.
        char* end;
        const char* digits = name + start.size();
        long pid = std::strtol(digits, &end, 10);
        if (!(digits[0] >= '0' && digits[0] <= '9') || *end != '-' || !(end[1] >= '0' && end[1] <= '9'))
            continue;
        const char* n = end + 1;
        std::strtol(n, &end, 10);
        if (*end != '\0' || pid == long(getpid()) || process_running(pid))
            continue;
        unlink((folder + name).c_str());
    }
    closedir(dir);
}
