#include "platform/program_path.h"

#include <unistd.h>

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

// The library's own get_executable_name converts the path as if it were ASCII
// (a folder named café comes out double-encoded) and cuts it at its buffer's
// length; the link in /proc holds the bytes as they are.
std::string program_path()
{
    std::string path(256, '\0');
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", &path[0], path.size());
        if (n < 0)
            break;
        if (std::size_t(n) < path.size()) {
            path.resize(std::size_t(n));
            return path;
        }
        path.resize(path.size() * 2);
    }
    // No /proc: the library's answer, the best there is.
    char name[4096];
    get_executable_name(name, sizeof name);
    return name;
}
