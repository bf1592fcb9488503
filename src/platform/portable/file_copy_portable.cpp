#include "platform/file_copy.h"
#include "platform/open_flags.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int sealed_copy(const unsigned char* p, std::size_t size)
{
    return unnamed_temporary_copy(p, size);
}

bool make_named_copy(const unsigned char* p, std::size_t size, NamedCopy& copy, const char** why)
{
    static char reason[160];
    drop_named_copy(copy);
    // A temporary file of the game's own, made here and now: O_EXCL fails on
    // anything already at the name. The library never closes the patch set it
    // reads, so the file outlives the game, which cannot remove it; the next
    // game removes it before it makes its own, unless a game still running
    // holds it (a system that keeps open files from being removed refuses),
    // and takes the next name. Where neither TEMP nor TMP is set (a web page's
    // file system in memory, say) the copy goes into the working folder.
    const char* folder = std::getenv("TEMP");
    if (!folder)
        folder = std::getenv("TMP");
    if (!folder)
        folder = ".";
    bool made = false;
    for (int attempt = 0; attempt < 100 && !made; attempt++) {
        std::snprintf(copy.name, sizeof copy.name, "%s/kelm-instruments-%d.dat", folder, attempt);
        unlink(copy.name);
        copy.fd = open(copy.name, OPEN_NEW_PRIVATE_FILE, 0600);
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
}

void drop_named_copy(NamedCopy& copy)
{
    if (copy.fd >= 0)
        close(copy.fd);
    if (copy.name[0])
        unlink(copy.name);
    copy.fd = -1;
    copy.name[0] = '\0';
}
