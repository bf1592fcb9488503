// The shape of src/: each folder includes only folders below it, so no include
// runs back up and none forms a circle; and each folder's code touches only what
// its phrase in DEVELOPERS.md says: the rules nothing but the World, the shared
// numbers and the sound cues; nothing but program/ and platform/ a file or a
// device; the World and the layout nothing at all. Each platform's own code is
// in platform/, in the folder of its family.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Top to bottom: a folder may include its own files and those of the folders after it.
const std::vector<std::string> FOLDERS = {"program", "platform", "present", "rules", "sound",
                                          "world",   "datafile", "layout"};

// The edge: the folders whose code reaches files, devices and the system.
bool at_the_edge(const std::string& folder)
{
    return folder == "program" || folder == "platform";
}

const std::string WEB_DRIVERS = "platform/web/drivers/";

struct Source {
    std::string folder;   // under src/
    std::string path;     // from src/
    std::string text;
};

std::vector<Source> sources()
{
    std::vector<Source> out;
    const fs::path src = fs::path(KELM_SOURCE_DIR) / "src";
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file())
            continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h")
            continue;
        std::ifstream in(entry.path());
        const fs::path relative = fs::relative(entry.path(), src);
        // The web platform's drivers are the library's own platform for a page,
        // built into the library: they stand below the game and include none of
        // it (checked below).
        if (relative.generic_string().rfind(WEB_DRIVERS, 0) == 0)
            continue;
        out.push_back({relative.begin()->string(), relative.generic_string(),
                       std::string(std::istreambuf_iterator<char>(in), {})});
    }
    std::sort(out.begin(), out.end(), [](const Source& a, const Source& b) { return a.path < b.path; });
    return out;
}

// The folders of src/ a file includes from, by its #include "folder/file.h" lines.
std::vector<std::string> included_folders(const std::string& text)
{
    std::vector<std::string> out;
    static const std::regex include(R"(#\s*include\s*"([a-z_]+)/[^"]+")");
    for (std::sregex_iterator i(text.begin(), text.end(), include), end; i != end; ++i)
        out.push_back((*i)[1]);
    return out;
}

// The code alone: comments and string and character literals blanked out, so a
// comment about "the screen" or a message naming a file is not taken for a call.
std::string code_of(const std::string& text)
{
    std::string out = text;
    enum { CODE, LINE, BLOCK, STRING, CHAR } in = CODE;
    for (size_t i = 0; i < out.size(); i++) {
        char c = out[i], next = i + 1 < out.size() ? out[i + 1] : 0;
        switch (in) {
        case CODE:
            if (c == '/' && next == '/')
                in = LINE;
            else if (c == '/' && next == '*')
                in = BLOCK;
            else if (c == '"')
                in = STRING;
            else if (c == '\'')
                in = CHAR;
            else
                continue;
            break;
        case LINE:
            if (c == '\n')
                in = CODE;
            break;
        case BLOCK:
            if (c == '*' && next == '/') {
                out[i] = out[i + 1] = ' ';
                i++;
                in = CODE;
                continue;
            }
            break;
        case STRING:
        case CHAR:
            if (c == '\\') {
                out[i] = ' ';
                if (i + 1 < out.size() && out[i + 1] != '\n')
                    out[++i] = ' ';
                continue;
            }
            if (c == (in == STRING ? '"' : '\'')) {
                in = CODE;
                continue;
            }
            break;
        }
        if (out[i] != '\n')
            out[i] = ' ';
    }
    return out;
}

// A call of (or a use of) one of the names: not a record's field of the same name
// (after . or ->), not its declaration (after a type's name), not part of a
// longer name.
std::regex uses_of(const std::string& names)
{
    return std::regex(R"((?:^|[^.>\w\s]|\breturn|\belse)\s*()" + names + R"()\s*[\(\[;,)=])");
}

// What reaches a file or the process's surroundings.
const std::string FILE_CALLS =
    "fopen|freopen|fdopen|tmpfile|mkstemp|memfd_create|open|openat|close|read|fread|pread|write|fwrite|fstat|"
    "stat|lstat|lseek|fseek|ftruncate|rename|unlink|remove|opendir|getenv|load_datafile|unload_datafile|"
    "pack_fopen|save_pcx|save_bitmap|std::ifstream|std::ofstream|std::fstream";
// What reaches a device: the keyboard, the mouse, the timer, the window and the
// graphics mode, the X connection, and the library's start-up.
const std::string DEVICE_CALLS =
    "install_keyboard|remove_keyboard|keyboard_needs_poll|poll_keyboard|key|readkey|keypressed|"
    "install_mouse|remove_mouse|mouse_needs_poll|poll_mouse|mouse_x|mouse_y|mouse_b|position_mouse|"
    "set_mouse_sprite|set_mouse_sprite_focus|show_mouse|install_timer|install_int|install_int_ex|remove_int|rest|"
    "set_gfx_mode|set_color_depth|set_palette|set_window_title|set_close_button_callback|vsync|"
    "allegro_init|install_allegro|allegro_exit|allegro_message|install_sound|remove_sound|"
    "XOpenDisplay|XCloseDisplay|XNextEvent|XPending|XSelectInput|XSetIOErrorHandler|XFlush|XSync";
// The screen itself, which only the program and the drawing reach.
const std::string SCREEN = "screen|acquire_screen|release_screen";
// Drawing and sound: library calls that the World and the numbers never make.
const std::string DRAWING_AND_SOUND =
    "blit|masked_blit|stretch_blit|draw_sprite|draw_rle_sprite|putpixel|getpixel|clear_to_color|"
    "create_bitmap|create_bitmap_ex|destroy_bitmap|textout_ex|text_length|text_height|play_sample|play_midi|"
    "stop_midi|set_volume";

int rank(const std::string& folder)
{
    auto at = std::find(FOLDERS.begin(), FOLDERS.end(), folder);
    return at == FOLDERS.end() ? -1 : int(at - FOLDERS.begin());
}

}  // namespace

TEST(SourceLayout, EveryFolderIncludesOnlyFoldersBelowIt)
{
    const std::vector<Source> all = sources();
    ASSERT_GT(all.size(), 40u) << "the sources were not found under " << KELM_SOURCE_DIR;
    for (const Source& s : all) {
        SCOPED_TRACE(s.path);
        ASSERT_GE(rank(s.folder), 0) << "a folder the layering does not know: add it to FOLDERS";
        for (const std::string& to : included_folders(s.text)) {
            ASSERT_GE(rank(to), 0) << "includes from an unknown folder " << to;
            EXPECT_GE(rank(to), rank(s.folder)) << "includes upward, from " << to;
        }
    }
}

// The rules are the game and nothing else: they read and change the World, by
// the shared numbers, and cue sounds. Files, devices, the screen and the clock
// are the program's.
TEST(SourceLayout, TheRulesTouchOnlyTheWorld)
{
    const std::vector<std::string> allowed = {"rules", "world", "layout", "sound"};
    // What opens or writes a file, reads a device, draws, or waits (a record's
    // field of the same name, after . or ->, is the World's).
    static const std::regex outside(
        R"((?:^|[^.>\w])(fopen|open|fwrite|write|rename|unlink|save_pcx|save_bitmap|pack_fopen|key|mouse_x|mouse_y|mouse_b|)"
        R"(poll_keyboard|poll_mouse|readkey|keypressed|rest|screen|blit|stretch_blit|textout_ex|clock|time|)"
        R"(sleep|usleep|input_source|keys_source|input_wait_f12_release|pointer_source)\s*[\(\[;,)])");
    static const std::regex system_header(
        R"(#\s*include\s*<(cstdio|stdio\.h|fstream|iostream|fcntl\.h|unistd\.h|sys/[a-z]+\.h|thread|chrono|ctime)>)");
    int rule_files = 0;
    for (const Source& s : sources()) {
        if (s.folder != "rules")
            continue;
        rule_files++;
        SCOPED_TRACE(s.path);
        for (const std::string& to : included_folders(s.text))
            EXPECT_NE(std::find(allowed.begin(), allowed.end(), to), allowed.end()) << "includes from " << to;
        std::smatch m;
        EXPECT_FALSE(std::regex_search(s.text, m, system_header)) << "includes " << m.str();
        EXPECT_FALSE(std::regex_search(s.text, m, outside)) << "reaches outside the World: " << m.str();
    }
    EXPECT_GT(rule_files, 10);
}

// The web platform is part of the library the game runs on: it never reaches up into the game.
TEST(SourceLayout, TheWebPlatformIncludesNothingOfTheGame)
{
    const fs::path web = fs::path(KELM_SOURCE_DIR) / "src" / WEB_DRIVERS;
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(web)) {
        const std::string ext = entry.path().extension().string();
        if (!entry.is_regular_file() || (ext != ".c" && ext != ".h"))
            continue;
        files++;
        SCOPED_TRACE(entry.path().string());
        std::ifstream in(entry.path());
        const std::string text(std::istreambuf_iterator<char>(in), {});
        for (const std::string& to : included_folders(text))
            EXPECT_EQ(rank(to), -1) << "includes the game's " << to;
    }
    EXPECT_GT(files, 5);
}

// Each folder's phrase, as calls it must not make: only program/ reaches files and
// devices (datafile/ checks bytes in memory; present/ draws into the back buffer
// and stretches it onto the screen); world/ and layout/ make no library call but
// the fixed-point conversion.
TEST(SourceLayout, EachFolderTouchesOnlyWhatItsPhraseSays)
{
    struct Rule {
        std::string folder;
        std::string what;
        std::string names;
    };
    std::vector<Rule> rules;
    for (const std::string& folder : FOLDERS) {
        if (at_the_edge(folder))
            continue;
        rules.push_back({folder, "a file", FILE_CALLS});
        rules.push_back({folder, "a device", DEVICE_CALLS});
        if (folder != "present")
            rules.push_back({folder, "the screen", SCREEN});
    }
    rules.push_back({"world", "the drawing or the sound", DRAWING_AND_SOUND});
    rules.push_back({"layout", "the drawing or the sound", DRAWING_AND_SOUND});
    static const std::regex system_header(
        R"(#\s*include\s*<(cstdio|stdio\.h|fstream|iostream|fcntl\.h|unistd\.h|sys/[a-z]+\.h|thread|chrono|ctime|X11/.*)>)");
    std::vector<Source> all = sources();
    std::set<std::string> folders_seen;
    for (const Source& s : all) {
        SCOPED_TRACE(s.path);
        const std::string code = code_of(s.text);
        folders_seen.insert(s.folder);
        for (const Rule& r : rules) {
            if (r.folder != s.folder)
                continue;
            std::smatch m;
            EXPECT_FALSE(std::regex_search(code, m, uses_of(r.names))) << "reaches " << r.what << ": " << m.str();
        }
        std::smatch m;
        if (!at_the_edge(s.folder) && s.folder != "present") {
            EXPECT_FALSE(std::regex_search(s.text, m, system_header)) << "includes " << m.str();
        }
    }
    EXPECT_EQ(folders_seen.size(), FOLDERS.size());
}

// The checks above see what they are meant to: a call in code is found, the same
// words in a comment, a string or a record's field are not.
TEST(SourceLayout, TheCallCheckTellsCallsFromWords)
{
    const std::regex file = uses_of(FILE_CALLS);
    const std::regex device = uses_of(DEVICE_CALLS);
    struct Case {
        const char* text;
        const std::regex* names;
        bool found;
    } cases[] = {
        {"int fd = open(path, O_RDONLY);", &file, true},
        {"FILE* f = fopen (path, \"rb\");", &file, true},
        {"// open(path) would block here", &file, false},
        {"log(\"could not open(\");", &file, false},
        {"s.read(x);", &file, false},
        {"reopen(x);", &file, false},
        {"if (key[KEY_ESC]) quit();", &device, true},
        {"world.input.key[KEY_ESC] = 1;", &device, false},
        {"/* poll_mouse(); */ x = 1;", &device, false},
        {"int hotkey[3];", &device, false},
        {"    int32_t mouse_x;   // the field's own", &device, false},
        {"    return mouse_x;", &device, true},
        {"else\n        poll_keyboard();", &device, true},
        {"install_int_ex(on_tick, BPS_TO_TIMER(60));", &device, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::regex_search(code_of(c.text), *c.names), c.found) << c.text;
}

// A platform's edge code is a file of its own, named for it (…_posix, …_windows,
// …_x11, …_web, …_linux, …_portable), in the folder of its family under
// platform/, and listed by name for its builds: a shared file never asks which
// platform it is built for (no conditional compilation at all: a flag or a
// signal one system lacks is the platform's to name), and no file includes a
// platform's source, so no two platforms' files lean on each other.
TEST(SourceLayout, PlatformsAreFilesOfTheirOwn)
{
    static const std::regex platform_file(R"(_(posix|windows|x11|web|linux|portable)\.(cpp|h)$)");
    static const std::regex conditional(R"((^|\n)\s*#\s*(if|ifdef|ifndef|elif)\b[^\n]*)");
    static const std::regex platform_include(R"re(#\s*include\s*"[^"]*_(posix|windows|x11|web|linux|portable)\.cpp")re");
    // Each family's folder and the endings of its files.
    const std::vector<std::pair<std::string, std::regex>> families = {
        {"platform/linux/", std::regex(R"(_(linux|x11)\.(cpp|h)$)")},
        {"platform/posix/", std::regex(R"(_posix\.cpp$)")},
        {"platform/windows/", std::regex(R"(_windows\.cpp$)")},
        {"platform/portable/", std::regex(R"(_portable\.cpp$)")},
        {"platform/web/", std::regex(R"(_web\.cpp$)")},
    };
    std::ifstream cmake_in(fs::path(KELM_SOURCE_DIR) / "CMakeLists.txt");
    const std::string cmake(std::istreambuf_iterator<char>(cmake_in), {});
    int platform_files = 0;
    for (const Source& s : sources()) {
        SCOPED_TRACE(s.path);
        const bool of_a_platform = std::regex_search(s.path, platform_file);
        platform_files += of_a_platform;
        std::smatch m;
        const std::string code = code_of(s.text);
        if (!of_a_platform) {
            EXPECT_FALSE(std::regex_search(code, m, conditional)) << "a shared file compiles by condition: " << m.str();
        }
        EXPECT_FALSE(std::regex_search(s.text, m, platform_include)) << "includes a platform's file: " << m.str();
        const auto family = std::find_if(families.begin(), families.end(),
                                         [&](const auto& f) { return s.path.rfind(f.first, 0) == 0; });
        if (family != families.end()) {
            EXPECT_TRUE(std::regex_search(s.path, family->second)) << "not named for the family of its folder";
        } else {
            EXPECT_FALSE(of_a_platform) << "a platform's file outside the folder of its family under platform/";
        }
        if (s.path.size() > 4 && s.path.compare(s.path.size() - 4, 4, ".cpp") == 0) {
            EXPECT_NE(cmake.find("src/" + s.path), std::string::npos) << "not listed by name in CMakeLists.txt";
        }
    }
    EXPECT_GE(platform_files, 10);
}
