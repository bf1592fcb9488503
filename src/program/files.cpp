#include "program/files.h"

#include "datafile/check.h"
#include "platform/file_copy.h"
#include "platform/open_flags.h"

#include <algorithm>
#include <allegro/internal/aintern.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
    int fd = open(path, OPEN_TO_READ);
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

bool datafile_intact(const char* path)
{
    std::vector<unsigned char> file;
    return read_datafile(path, file) && datafile_bytes_intact(file.data(), file.size());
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
