// The shape of src/: each folder includes only folders below it, so no include
// runs back up and none forms a circle; the rules reach nothing but the World,
// the shared numbers and the sound cues, and never a file or a device.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Top to bottom: a folder may include its own files and those of the folders after it.
const std::vector<std::string> FOLDERS = {"program", "present", "rules", "sound", "world", "datafile", "layout"};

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
        // src/web/ is the library's own platform for a page, built into the
        // library: it stands below the game and includes none of it (checked below).
        if (*relative.begin() == "web")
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
    const fs::path web = fs::path(KELM_SOURCE_DIR) / "src" / "web";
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
