/*
 * Checks and replaces files through lstat and rename, and probes processes with kill.
 */
#include "platform/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <csignal>
#include <sys/stat.h>

bool replaceable(const char* path)
{
    struct stat st;
    if (lstat(path, &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode) || S_ISLNK(st.st_mode);
}

bool replace_with(const char* temp, const char* path)
{
    // rename cannot cross file systems, so temp must share path's.
    return std::rename(temp, path) == 0;
}

// Signal 0 only tests for existence; a pid of 0 or less would address process groups.
bool process_running(long pid)
{
    // EPERM: it runs, as another user's.
    return pid > 0 && (kill(pid_t(pid), 0) == 0 || errno == EPERM);
}
