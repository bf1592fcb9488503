/*
 * Answers whether a path may be overwritten, renames over it, and probes process ids.
 */
#include "platform/replace_file.h"

#include <cerrno>
#include <sys/stat.h>
#include <windows.h>

// Windows has no links for the game to meet here.
bool replaceable(const char* path)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

bool replace_with(const char* temp, const char* path)
{
    return MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING) != 0;
}

bool process_running(long pid)
{
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, DWORD(pid));
    // Being denied access still proves that the process exists.
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    // The handle is signalled at exit, so timing out means still running.
    bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
}
