/*
 * Puts the bytes in a sealed memory file, or a temporary one when memfd_create fails, and names it
 * through /proc/self/fd. The name works only while copy.fd stays open, so both are dropped
 * together.
 */
#include "platform/file_copy.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

int sealed_copy(const unsigned char* p, std::size_t size)
{
    int sealed = memfd_create("kelm", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (sealed >= 0) {
        // Sealing follows the writing, since F_SEAL_WRITE refuses any later write; F_SEAL_SEAL
        // then fixes the set.
        if (!write_all(sealed, p, size) ||
            fcntl(sealed, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0 ||
            lseek(sealed, 0, SEEK_SET) != 0)
            return give_up(sealed);
        return sealed;
    }
    return unnamed_temporary_copy(p, size);
}

bool make_named_copy(const unsigned char* p, std::size_t size, NamedCopy& copy, const char** why)
{
    static char reason[160];
    drop_named_copy(copy);
    copy.fd = sealed_copy(p, size);
    if (copy.fd < 0) {
        *why = no_copy_reason();
        return false;
    }
    std::snprintf(copy.name, sizeof copy.name, "/proc/self/fd/%d", copy.fd);
    // A trial open, as the name is useless where /proc is not mounted.
    int check = open(copy.name, O_RDONLY | O_CLOEXEC);
    if (check < 0) {
        // Worded before the drop, whose close could change errno.
        std::snprintf(reason, sizeof reason, "its copy cannot be opened by name through /proc (%s)",
                      std::strerror(errno));
        *why = reason;
        drop_named_copy(copy);
        return false;
    }
    close(check);
    return true;
}

void drop_named_copy(NamedCopy& copy)
{
    if (copy.fd >= 0)
        close(copy.fd);
    copy.fd = -1;
    copy.name[0] = '\0';
}
