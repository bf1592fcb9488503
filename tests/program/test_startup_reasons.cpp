// Why start-up refuses the resource file or the instruments, in the words of
// the call that failed: the system's own for a file that cannot be opened or
// read (permission denied included), and a copy that cannot be made named as
// that, not as a fault of the file. And the system the library's
// configuration file chose, found as the library finds that file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <stddef.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/start_reason.h"
#include "program/instruments.h"
#include "program/startup.h"
#include "support.h"

namespace {

const char* const NOT_HERE = "(could not be arranged here)";

// Runs `body` in a child process of its own and returns what it said; a child
// that could not arrange what the case needs says NOT_HERE.
std::string in_child(const std::function<std::string()>& body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "(no pipe)";
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        std::string said = body();
        if (write(fds[1], said.data(), said.size()) < 0)
            std::_Exit(2);
        std::_Exit(0);
    }
    close(fds[1]);
    std::string said;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;)
        said.append(buf, size_t(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return said;
}

// Start-up's resource step on the file at path: its reason, or "" when it passed.
std::string resource_reason(const std::string& path)
{
    reset_world();
    world.data_path = path.c_str();
    allegro_error[0] = '\0';
    int result = load_resources();
    if (result == 0) {
        unload_datafile(world.data);
        world.data = nullptr;
        return "";
    }
    return allegro_error;
}

// This process no longer allowed to make files in memory, and /tmp read-only:
// where neither copy can be made. False where the system will not have it.
bool no_copies_allowed()
{
    // /tmp made read-only where it stands, its files still there to read: the
    // build folder itself may be under it.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("/tmp", "/tmp", nullptr, MS_BIND | MS_REC, nullptr) != 0 ||
        mount(nullptr, "/tmp", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        return false;
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_memfd_create, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program = {sizeof filter / sizeof filter[0], filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

TEST(StartUpReasons, AFileThatCannotBeReadIsRefusedWithTheSystemsWords)
{
    fresh_world();
    ScratchDir scratch("kelm-reasons");
    const std::string folder = scratch.path("folder.dat");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string sparse = scratch.write("sparse.dat", {'s', 'l', 'h', '.'});
    ASSERT_EQ(truncate(sparse.c_str(), (16L << 20) + 1), 0);
    struct Case {
        std::string path;
        const char* why;
    } cases[] = {
        {scratch.path("missing.dat"), "No such file or directory"},
        {sparse + "/kelmdata.dat", "Not a directory"},
        {folder, "not a regular file"},
        {sparse, "larger than the 16 MiB it may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(resource_reason(c.path), c.path + ": " + c.why);
        const char* why = hand_over_instruments(c.path.c_str());
        EXPECT_STREQ(why, c.why);
    }
}

// A file the player may not read says so. As root the file's mode is no bar,
// so the child takes the nobody user's rights first.
TEST(StartUpReasons, AFileThePlayerMayNotReadSaysPermissionDenied)
{
    fresh_world();
    ScratchDir scratch("kelm-reasons");
    ASSERT_EQ(chmod(scratch.folder().c_str(), 0755), 0);
    const std::string path = scratch.write("kelmdata.dat", {'s', 'l', 'h', '.'});
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    std::string said = in_child([&] {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            return std::string(NOT_HERE);
        const char* patches = hand_over_instruments(path.c_str());
        return resource_reason(path) + "\n" + (patches ? patches : "(handed over)");
    });
    if (said == NOT_HERE)
        GTEST_SKIP() << "cannot take another user's rights here";
    EXPECT_EQ(said, path + ": Permission denied\nPermission denied");
}

// Where no copy can be made (no files in memory, /tmp read-only), the reason is
// the copy, not the file, which is fine.
TEST(StartUpReasons, ACopyThatCannotBeMadeIsNamedAsSuch)
{
    fresh_world();
    std::string said = in_child([&] {
        if (!no_copies_allowed())
            return std::string(NOT_HERE);
        const char* patches = hand_over_instruments(KELM_PATCHES);
        return resource_reason(KELM_DATA_FILE) + "\n" + (patches ? patches : "(handed over)");
    });
    if (said == NOT_HERE)
        GTEST_SKIP() << "cannot take away memory files and /tmp here";
    EXPECT_EQ(said, std::string(KELM_DATA_FILE) +
                        ": no copy of it could be made, in memory or as a temporary file (Read-only file system)\n"
                        "no copy of it could be made, in memory or as a temporary file (Read-only file system)");
}

// The one configuration file the library reads is the first it finds ($ALLEGRO's
// folder, then allegro.cfg and .allegrorc in the home folder; a folder of that
// name is no file), and only a [system] system line in it that names another
// system than the X one is a choice, read as the library reads it: sections
// and keys in any case, the first line for a key, # lines left out.
TEST(StartUpReasons, TheConfiguredSystemIsTheOneTheLibraryReads)
{
    ScratchDir scratch("kelm-configured");
    ASSERT_TRUE(scratch.made());
    const std::string home = scratch.path("home");
    const std::string elsewhere = scratch.path("elsewhere");
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;   // under the scratch folder; "/" ends a folder
        bool allegro_set;                                          // $ALLEGRO names "elsewhere"
        std::string named;                                         // "" or what the note names, with the file
    } cases[] = {
        {"no file", {}, false, ""},
        {"~/.allegrorc", {{"home/.allegrorc", "[system]\nsystem = NOPE\n"}}, false, "NOPE that " + home + "/.allegrorc"},
        {"the X system, in any case, by its first four letters",
         {{"home/.allegrorc", "[system]\nsystem = xwindows # the usual\n"}}, false, ""},
        {"another section, a comment, no section",
         {{"home/.allegrorc", "system = NOPE\n[graphics]\nsystem = NOPE\n[system]\n# system = NOPE\n"}}, false, ""},
        {"a section with spaces in its brackets", {{"home/.allegrorc", "[ system ]\nsystem = NOPE\n"}}, false, ""},
        {"section and key in another case, spaces around", {{"home/.allegrorc", "  [SYSTEM]\n  System  =  XDGA  \n"}},
         false, "XDGA that " + home + "/.allegrorc"},
        {"the first of two lines", {{"home/.allegrorc", "[system]\nsystem = NOPE\nsystem = XWIN\n"}}, false,
         "NOPE that " + home + "/.allegrorc"},
        {"~/allegro.cfg, without the line, read in place of ~/.allegrorc",
         {{"home/allegro.cfg", "[sound]\n"}, {"home/.allegrorc", "[system]\nsystem = NOPE\n"}}, false, ""},
        {"a folder named allegro.cfg passed over",
         {{"home/allegro.cfg/", ""}, {"home/.allegrorc", "[system]\nsystem = NOPE\n"}}, false,
         "NOPE that " + home + "/.allegrorc"},
        {"$ALLEGRO's before the home folder's",
         {{"elsewhere/allegro.cfg", "[system]\nsystem = LNXC\n"}, {"home/allegro.cfg", "[system]\nsystem = NOPE\n"}},
         true, "LNXC that " + elsewhere + "/allegro.cfg"},
        {"$ALLEGRO named, with no file there", {{"home/allegro.cfg", "[system]\nsystem = NOPE\n"}}, true,
         "NOPE that " + home + "/allegro.cfg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(home);
        std::filesystem::remove_all(elsewhere);
        std::filesystem::create_directories(home);
        std::filesystem::create_directories(elsewhere);
        for (const auto& [name, text] : c.files) {
            if (name.back() == '/')
                std::filesystem::create_directories(scratch.path(name));
            else
                std::ofstream(scratch.path(name)) << text;
        }
        std::string said = in_child([&] {
            setenv("HOME", home.c_str(), 1);
            if (c.allegro_set)
                setenv("ALLEGRO", elsewhere.c_str(), 1);
            else
                unsetenv("ALLEGRO");
            return std::string(configured_system());
        });
        EXPECT_EQ(said, c.named.empty() ? "" : "the system " + c.named + " names ([system] system)");
    }
}
