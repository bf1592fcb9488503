/*
 * Writes bytes out in full and hands back a descriptor rewound to their start, leaving the cause
 * of a failure in errno for no_copy_reason to word.
 */
#include "platform/file_copy.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

bool write_all(int fd, const unsigned char* p, std::size_t size)
{
    while (size > 0) {
        ssize_t put = write(fd, p, size);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        // A short write is no failure: the loop goes on with the rest.
        p += put;
        size -= size_t(put);
    }
    return true;
}

int give_up(int fd)
{
    // close may overwrite errno, which the caller still needs.
    int error = errno;
    close(fd);
    errno = error;
    return -1;
}

int unnamed_temporary_copy(const unsigned char* p, std::size_t size)
{
    std::FILE* tmp = std::tmpfile();
    if (!tmp)
        return -1;
    // The duplicate keeps the file open once fclose has closed the stream's own descriptor.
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

const char* no_copy_reason()
{
    static char reason[160];
    std::snprintf(reason, sizeof reason, "no copy of it could be made, in memory or as a temporary file (%s)",
                  std::strerror(errno));
    return reason;
}
