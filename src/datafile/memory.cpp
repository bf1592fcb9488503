#include "datafile/memory.h"

#include "datafile/check.h"

#include <algorithm>
#include <allegro/internal/aintern.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// Closes fd keeping the errno of the failure that made it go.
int give_up(int fd)
{
    int error = errno;
    close(fd);
    errno = error;
    return -1;
}

// Why sealed_copy failed, from its errno.
const char* no_copy_reason()
{
    static char reason[160];
    std::snprintf(reason, sizeof reason, "no copy of it could be made, in memory or as a temporary file (%s)",
                  std::strerror(errno));
    return reason;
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

bool read_whole_file(const char* path, long limit, std::vector<unsigned char>& file, const char** why)
{
    const char* unused;
    if (!why)
        why = &unused;
    file.clear();
    int fd = open(path, O_RDONLY | O_BINARY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *why = std::strerror(errno);
        return false;
    }
    // Only a regular file: a pipe can hold anything its writer likes, and a
    // device may never end.
    struct stat st;
    const char* refused = nullptr;
    if (fstat(fd, &st) != 0)
        refused = std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        refused = "not a regular file";
    if (refused) {
        *why = refused;
        close(fd);
        return false;
    }
    // The size is only a first guess: the file may change while it is read. One
    // byte past the limit is enough to refuse it.
    const std::size_t most = std::size_t(limit) + 1;
    file.resize(std::min(most, std::size_t(st.st_size) + 1));
    std::size_t at = 0;
    bool ok = true;
    for (;;) {
        if (at == file.size()) {
            if (file.size() == most)
                break;
            file.resize(std::min(most, file.size() * 2 + 4096));
        }
        ssize_t got = read(fd, file.data() + at, file.size() - at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            *why = std::strerror(errno);
            ok = false;
        }
        if (got <= 0)
            break;
        at += std::size_t(got);
    }
    close(fd);
    file.resize(at);
    if (ok && at > std::size_t(limit)) {
        static char too_large[64];
        std::snprintf(too_large, sizeof too_large, "larger than the %ld MiB it may hold", limit >> 20);
        *why = too_large;
        ok = false;
    }
    return ok;
}

bool read_datafile(const char* path, std::vector<unsigned char>& file, const char** why)
{
    return read_whole_file(path, DATAFILE_MAX_STREAM, file, why);
}

int sealed_copy(const unsigned char* p, std::size_t size)
{
#ifdef __linux__
    int sealed = memfd_create("kelm", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (sealed >= 0) {
        if (!write_all(sealed, p, size) ||
            fcntl(sealed, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0 ||
            lseek(sealed, 0, SEEK_SET) != 0)
            return give_up(sealed);
        return sealed;
    }
#endif
    std::FILE* tmp = std::tmpfile();
    if (!tmp)
        return -1;
    int fd = dup(fileno(tmp));
    int error = errno;
    std::fclose(tmp);
    errno = error;
    if (fd < 0)
        return -1;
    if (!write_all(fd, p, size) || lseek(fd, 0, SEEK_SET) != 0)
        return give_up(fd);
    return fd;
}

bool make_named_copy(const unsigned char* p, std::size_t size, NamedCopy& copy, const char** why)
{
    static char reason[160];
    drop_named_copy(copy);
#ifdef __linux__
    copy.fd = sealed_copy(p, size);
    if (copy.fd < 0) {
        *why = no_copy_reason();
        return false;
    }
    std::snprintf(copy.name, sizeof copy.name, "/proc/self/fd/%d", copy.fd);
    int check = open(copy.name, O_RDONLY | O_CLOEXEC);
    if (check < 0) {
        std::snprintf(reason, sizeof reason, "its copy cannot be opened by name through /proc (%s)",
                      std::strerror(errno));
        *why = reason;
        drop_named_copy(copy);
        return false;
    }
    close(check);
    return true;
#else
    // A temporary file of the game's own, made here and now: O_EXCL fails on
    // anything already at the name. The library never closes the patch set it
    // reads, so the file outlives the game, which cannot remove it; the next
    // game removes it before it makes its own, unless a game still running
    // holds it (Windows then refuses), and takes the next name.
    const char* folder = std::getenv("TEMP");
    if (!folder)
        folder = std::getenv("TMP");
    if (!folder)
        folder = ".";
    bool made = false;
    for (int attempt = 0; attempt < 100 && !made; attempt++) {
        std::snprintf(copy.name, sizeof copy.name, "%s/kelm-instruments-%d.dat", folder, attempt);
        unlink(copy.name);
        copy.fd = open(copy.name, O_WRONLY | O_BINARY | O_CREAT | O_EXCL, 0600);
        made = copy.fd >= 0;
        if (!made && errno != EEXIST)
            break;
    }
    bool ok = made && write_all(copy.fd, p, size);
    int error = errno;
    if (made && close(copy.fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    copy.fd = -1;
    if (!ok) {
        std::snprintf(reason, sizeof reason, "no temporary copy of it could be made (%s)", std::strerror(error));
        *why = reason;
        if (made)
            unlink(copy.name);
        copy.name[0] = '\0';
        return false;
    }
    return true;
#endif
}

void drop_named_copy(NamedCopy& copy)
{
    if (copy.fd >= 0)
        close(copy.fd);
#ifndef __linux__
    if (copy.name[0])
        unlink(copy.name);
#endif
    copy.fd = -1;
    copy.name[0] = '\0';
}

DATAFILE* load_datafile_bytes(const unsigned char* file, std::size_t size, const char** why)
{
    const char* unused;
    if (!why)
        why = &unused;
    void* (*load)(PACKFILE*, long) = file_object_loader();
    if (!load) {
        *why = "the library has no loader for datafiles";
        return nullptr;
    }
    int fd = sealed_copy(file, size);
    if (fd < 0) {
        *why = no_copy_reason();
        return nullptr;
    }
    *why = "could not be loaded";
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
