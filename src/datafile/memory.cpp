#include "datafile/memory.h"

#include "datafile/check.h"

#include <algorithm>
#include <allegro/internal/aintern.h>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/mman.h>
#endif

#ifndef O_BINARY
#define O_BINARY 0
#endif
#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_NOCTTY
#define O_NOCTTY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

namespace {

bool write_all(int fd, const unsigned char* p, std::size_t size)
{
    while (size > 0) {
        ssize_t put = write(fd, p, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        p += put;
        size -= size_t(put);
    }
    return true;
}

// A file with no name holding the bytes, its offset at the start; -1 when none
// can be made. On Linux it lives in memory and is sealed against any change;
// elsewhere, or where that is not allowed, it is a temporary file already
// removed from its folder.
int anonymous_file(const unsigned char* p, std::size_t size)
{
#ifdef __linux__
    int sealed = memfd_create("kelmdata", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (sealed >= 0) {
        if (write_all(sealed, p, size) &&
            fcntl(sealed, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) == 0 &&
            lseek(sealed, 0, SEEK_SET) == 0)
            return sealed;
        close(sealed);
        return -1;
    }
#endif
    std::FILE* tmp = std::tmpfile();
    if (!tmp)
        return -1;
    int fd = dup(fileno(tmp));
    std::fclose(tmp);
    if (fd < 0)
        return -1;
    if (!write_all(fd, p, size) || lseek(fd, 0, SEEK_SET) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The loader of the library's file object, which load_datafile runs on the
// stream after its "ALL." mark. The library has no public call that loads a
// datafile from anything but a name, so its table of object loaders is asked.
void* (*file_object_loader())(PACKFILE*, long)
{
    for (int i = 0; i < MAX_DATAFILE_TYPES; i++)
        if (_datafile_type[i].type == DAT_FILE)
            return _datafile_type[i].load;
    return nullptr;
}

}  // namespace

bool read_datafile(const char* path, std::vector<unsigned char>& file)
{
    file.clear();
    int fd = open(path, O_RDONLY | O_BINARY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Only a regular file: a pipe can hold anything its writer likes, and a
    // device may never end.
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // The size is only a first guess: the file may change while it is read. One
    // byte past the limit is enough to refuse it.
    const std::size_t most = std::size_t(DATAFILE_MAX_STREAM) + 1;
    if (ok)
        file.resize(std::min(most, std::size_t(st.st_size) + 1));
    std::size_t at = 0;
    while (ok) {
        if (at == file.size()) {
            if (file.size() == most)
                break;
            file.resize(std::min(most, file.size() * 2 + 4096));
        }
        ssize_t got = read(fd, file.data() + at, file.size() - at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ok = false;
        if (got <= 0)
            break;
        at += std::size_t(got);
    }
    close(fd);
    file.resize(at);
    return ok && at <= std::size_t(DATAFILE_MAX_STREAM);
}

DATAFILE* load_datafile_bytes(const unsigned char* file, std::size_t size)
{
    void* (*load)(PACKFILE*, long) = file_object_loader();
    int fd = load ? anonymous_file(file, size) : -1;
    if (fd < 0)
        return nullptr;
    // As load_datafile does after opening the name: the file read unpacked
    // when packed whole, its "ALL." mark, then the file object.
    // On failure the library has mostly closed the descriptor already; closing
    // it again could close another thread's, so it is left.
    PACKFILE* f = _pack_fdopen(fd, F_READ_PACKED);
    if (!f)
        return nullptr;
    DATAFILE* data = nullptr;
    if (pack_mgetl(f) == DAT_MAGIC)
        data = static_cast<DATAFILE*>(load(f, 0));
    pack_fclose(f);
    return data;
}
