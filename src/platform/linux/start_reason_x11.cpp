#include "platform/start_reason.h"

#include "platform/program_path.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// What opening a display came to: whether it opened, how many screens it
// has, and the words the display's server sent back when it refused the
// connection. The X library writes those straight to standard error; here
// they are caught instead, to be told in the reason's own sentence.
struct Opening {
    bool opened = false;
    int screens = 0;
    std::string server_said;
};

// The server's words as one short line of plain text.
std::string plain_line(const char* text, size_t length)
{
    std::string line;
    for (size_t i = 0; i < length && line.size() < 200; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || c == '\r' || c == '\t')
            c = ' ';
        if (c >= 32 && c < 127)
            line += char(c);
    }
    size_t end = line.find_last_not_of(' ');
    return end == std::string::npos ? "" : line.substr(0, end + 1);
}

Opening open_display(const std::string& name)
{
    Opening result;
    std::fflush(stderr);
    int caught[2] = {-1, -1};
    int saved = -1;
    // Both ends never block: a server with more to say than the pipe holds
    // has its words cut, not the game held.
    if (pipe2(caught, O_NONBLOCK | O_CLOEXEC) == 0) {
        saved = fcntl(2, F_DUPFD_CLOEXEC, 3);
        if (saved < 0 || dup2(caught[1], 2) < 0) {
            if (saved >= 0)
                close(saved);
            saved = -1;
        }
    }
    Display* display = XOpenDisplay(name.c_str());
    if (saved >= 0) {
        dup2(saved, 2);
        close(saved);
    }
    if (caught[1] >= 0)
        close(caught[1]);
    if (caught[0] >= 0) {
        char said[512];
        ssize_t n = read(caught[0], said, sizeof said);
        if (n > 0)
            result.server_said = plain_line(said, size_t(n));
        close(caught[0]);
    }
    if (display) {
        result.opened = true;
        result.screens = ScreenCount(display);
        XCloseDisplay(display);
    }
    return result;
}

// Whether the server's refusal is about the client's authorisation (its
// cookie missing, or not the server's), as X servers word it.
bool about_authorisation(const std::string& said)
{
    std::string lower;
    for (char c : said)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    return lower.find("authoriz") != std::string::npos || lower.find("cookie") != std::string::npos ||
           lower.find("protocol specified") != std::string::npos;
}

// Where the X library looks for the client's cookie, as it does: XAUTHORITY,
// else .Xauthority in the home folder.
std::string cookie_file_note()
{
    const char* named = std::getenv("XAUTHORITY");
    std::string file;
    std::string how;
    if (named && named[0]) {
        file = named;
        how = " (XAUTHORITY)";
    } else {
        const char* home = std::getenv("HOME");
        file = std::string(home ? home : "") + "/.Xauthority";
        how = " (XAUTHORITY is not set)";
    }
    struct stat st;
    if (stat(file.c_str(), &st) != 0)
        how += ", which does not exist";
    return file + how;
}

bool regular_file(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// The one configuration file the library reads, found as it looks for it:
// beside the program, in the folder $ALLEGRO names, allegro.cfg and
// .allegrorc in the home folder, then in /etc. "" when there is none.
std::string library_configuration_file()
{
    std::string program = program_path();
    size_t slash = program.rfind('/');
    std::string candidates[6];
    int count = 0;
    candidates[count++] = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + "allegro.cfg";
    const char* allegro = std::getenv("ALLEGRO");
    if (allegro && allegro[0]) {
        std::string folder = allegro;
        if (folder.back() != '/')
            folder += '/';
        candidates[count++] = folder + "allegro.cfg";
    }
    const char* home = std::getenv("HOME");
    if (home) {
        std::string folder = home;
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        candidates[count++] = folder + "allegro.cfg";
        candidates[count++] = folder + ".allegrorc";
    }
    candidates[count++] = "/etc/allegro.cfg";
    candidates[count++] = "/etc/allegrorc";
    for (int i = 0; i < count; i++)
        if (regular_file(candidates[i]))
            return candidates[i];
    return "";
}

std::string trimmed(const std::string& s)
{
    size_t start = s.find_first_not_of(" \t\r");
    if (start == std::string::npos)
        return "";
    size_t end = s.find_last_not_of(" \t\r");
    return s.substr(start, end - start + 1);
}

bool same_words(const std::string& a, const char* b)
{
    return strcasecmp(a.c_str(), b) == 0;
}

// The value of `key` in `[section]` of the configuration file at path, as
// the library reads it (sections and keys in any case, # starts a comment
// line, the first of two lines for one key the one that counts); "" when the
// file sets none.
std::string configured_value(const std::string& path, const char* section, const char* key)
{
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return "";
    std::string value;
    std::string in_section;
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, file)) {
        std::string line = trimmed(std::string(buffer, std::strcspn(buffer, "\n")));
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            in_section = line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos || !same_words(in_section, section))
            continue;
        if (same_words(trimmed(line.substr(0, equals)), key)) {
            value = trimmed(line.substr(equals + 1));
            break;
        }
    }
    std::fclose(file);
    return value;
}

// The library's system on X, which it finds by itself: a file that names
// it chose nothing else. The library reads a system's name by its first four
// letters, in any case ("xwindows" is the X one).
bool the_x_system(const std::string& name)
{
    return name.size() >= 4 && same_words(name.substr(0, 4), "XWIN");
}

}  // namespace

const char* configured_system()
{
    static char note[1200];
    note[0] = '\0';
    const std::string file = library_configuration_file();
    if (file.empty())
        return note;
    const std::string system = configured_value(file, "system", "system");
    if (system.empty() || the_x_system(system))
        return note;
    std::snprintf(note, sizeof note, "the system %s that %s names ([system] system)", system.c_str(), file.c_str());
    return note;
}

// The library says nothing of why it did not start. Its configuration file
// may have named a system of its own; else on X it starts only with a display
// that lets the game in and a thread of its own. The display is opened again
// and the X library's own answer read, to tell those apart.
const char* library_start_reason()
{
    static char reason[1400];
    const char* chosen = configured_system();
    if (chosen[0]) {
        std::snprintf(reason, sizeof reason, "the library could not start %s", chosen);
        return reason;
    }
    const char* name = std::getenv("DISPLAY");
    if (!name)
        return "no display to open the window on: DISPLAY is not set";
    if (!name[0])
        return "no display to open the window on: DISPLAY is set but empty";
    const std::string display = name;
    // host:number.screen; the screen part, when there is one, opened apart.
    std::string whole = display;
    long screen = -1;
    size_t colon = display.rfind(':');
    size_t dot = colon == std::string::npos ? std::string::npos : display.find('.', colon);
    if (dot != std::string::npos) {
        whole = display.substr(0, dot);
        screen = std::strtol(display.c_str() + dot + 1, nullptr, 10);
    }
    Opening asked = open_display(display);
    if (asked.opened) {
        std::snprintf(reason, sizeof reason,
                      "the library could not start on the display %s (out of memory, or no thread to be had)",
                      name);
        return reason;
    }
    if (!asked.server_said.empty()) {
        if (about_authorisation(asked.server_said))
            std::snprintf(reason, sizeof reason,
                          "the display %s refused the game: it is not authorised there (the server says \"%s\"); "
                          "its cookie is looked for in %s",
                          name, asked.server_said.c_str(), cookie_file_note().c_str());
        else
            std::snprintf(reason, sizeof reason, "the display %s refused the game (the server says \"%s\")", name,
                          asked.server_said.c_str());
        return reason;
    }
    if (screen >= 0) {
        Opening first = open_display(whole);
        if (first.opened && screen >= first.screens) {
            std::snprintf(reason, sizeof reason,
                          "the display %s has no screen %ld (it has %d): DISPLAY=%s names a screen that does not "
                          "exist",
                          whole.c_str(), screen, first.screens, name);
            return reason;
        }
    }
    std::snprintf(reason, sizeof reason, "no display %s to open the window on (is its X server running?)", name);
    return reason;
}

namespace {

int held_stderr = -1;   // standard error itself while its words are held
int held_words = -1;    // where they are held: the pipe's end to read

}  // namespace

void hold_start_words()
{
    int ends[2];
    // Neither end blocks: more than the pipe holds is cut, never waited on.
    if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    std::fflush(stderr);
    int saved = fcntl(2, F_DUPFD_CLOEXEC, 3);
    if (saved < 0 || dup2(ends[1], 2) < 0) {
        if (saved >= 0)
            close(saved);
        close(ends[0]);
        close(ends[1]);
        return;
    }
    close(ends[1]);
    held_stderr = saved;
    held_words = ends[0];
}

void let_start_words_go(bool started)
{
    if (held_stderr < 0)
        return;
    std::fflush(stderr);
    dup2(held_stderr, 2);
    close(held_stderr);
    held_stderr = -1;
    char words[4096];
    for (ssize_t n; (n = read(held_words, words, sizeof words)) > 0;)
        if (started && write(2, words, size_t(n)) < 0)
            break;
    close(held_words);
    held_words = -1;
}
