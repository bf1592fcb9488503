// The instrument file's scan and its hand-over to the library's software synth:
// every set the synth reads whole is let through and loaded by the synth from
// the sealed copy, every kind of broken set is refused with its own reason, each
// rule holds to the last unit, and what is no file at all is refused at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "datafile/patches.h"
#include "patches_fixtures.h"
#include "program/instruments.h"
#include "support.h"

namespace {

// A file that cannot be opened gives empty Bytes and no error here, so a missing file shows up
// only in what the caller checks.
Bytes read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// patches_fault answers null for a set it lets through, which becomes "" here, so that both
// outcomes compare as text and a failed check prints the reason.
std::string fault_of(const Bytes& file)
{
    const char* fault = patches_fault(file.data(), file.size());
    return fault ? fault : "";
}

// The text the library reads through the name the synth is pointed at: what
// its search finds as the index.
std::string index_through_the_synths_name()
{
    // The two bracketed answers below stand for a missing name and a file that does not open.
    // Neither contains "begin_multipatch", so a test searching for that word fails on them too.
    const char* name = get_config_string("sound", "patches", nullptr);
    if (!name)
        return "(no name)";
    PACKFILE* f = pack_fopen(name, F_READ);
    if (!f)
        return std::string("(cannot open ") + name + ")";
    std::string text;
    // The result stays an int until it is compared: held in a char, a byte of 255 could pass for
    // EOF and cut the text short.
    for (int c; (c = pack_getc(f)) != EOF;)
        text += char(c);
    pack_fclose(f);
    return text;
}

// Both entries, program 1 and drum key 35 of bank 129, name the "piano" object that set_of puts
// in, so one patch serves the whole index.
const std::string INDEX = "1 piano\n129 begin_multipatch\n35 piano\nend_multipatch\n";

// A set of the index, a piano and the objects given.
Bytes set_of(const std::string& index, const Bytes& piano, const std::vector<Bytes>& more = {})
{
    // Two objects are there before any of `more`, the index first and the piano second;
    // set_of_objects counts on that number.
    std::vector<Bytes> objects = {index_object(index), patch_object("piano", piano)};
    objects.insert(objects.end(), more.begin(), more.end());
    return dat_file(objects);
}

// The patch stays a plain one with a single default wave, so a refusal comes from the index text
// alone.
Bytes set_with_index(const std::string& index) { return set_of(index, pat_body({pat_wave({})})); }

Bytes set_with_wave(const WaveSpec& w) { return set_of(INDEX, pat_body({pat_wave(w)})); }

Bytes named_data(const std::string& name, size_t size)
{
    Bytes b = dat_property("NAME", name);
    // The NAME property stands in front of the object it belongs to. Callers use that order:
    // properties put before this result belong to the same object.
    Bytes o = dat_object(DAT_DATA, Bytes(size, 7));
    b.insert(b.end(), o.begin(), o.end());
    return b;
}

// The set with `n` objects in all.
Bytes set_of_objects(long n)
{
    std::vector<Bytes> more;
    // Counting starts at 2 for the index and the piano: n = 1024 adds 1022 fillers, 1024 objects
    // in all. Below 2 it adds none and the set still holds two.
    for (long i = 2; i < n; i++)
        more.push_back(named_data("filler", 1));
    return set_of(INDEX, pat_body({pat_wave({})}), more);
}

// The set with an object of `n` properties besides its name.
Bytes set_with_properties(int n)
{
    Bytes o;
    // The NAME that named_data brings counts as one of the n, so only n - 1 notes are added: for
    // 64, 63 notes and the name.
    for (int i = 0; i < n - 1; i++) {
        Bytes p = dat_property("NOTE", "x");
        o.insert(o.end(), p.begin(), p.end());
    }
    Bytes d = named_data("notes", 1);
    o.insert(o.end(), d.begin(), d.end());
    return set_of(INDEX, pat_body({pat_wave({})}), {o});
}

Bytes set_with_property(long length)
{
    Bytes o = dat_property("NOTE", std::string(size_t(length), 'x'));
    Bytes d = named_data("notes", 1);
    o.insert(o.end(), d.begin(), d.end());
    return set_of(INDEX, pat_body({pat_wave({})}), {o});
}

// The index padded with comment lines to `size` bytes.
std::string index_of_size(long size)
{
    std::string text = INDEX;
    // A padding line is "#", 254 dashes and a newline: 256 bytes, but 255 characters as the line
    // rule counts them, the longest allowed. The padding can thus break no rule except the one on
    // the index's length.
    while (long(text.size()) + 256 <= size)
        text += "#" + std::string(254, '-') + "\n";
    // What remains is 1 to 255 bytes, filled by one last line without a newline. For 65536 bytes,
    // the 53 of INDEX and 255 full lines leave 203: "#" and 202 dashes. A size below INDEX's own
    // length returns INDEX unchanged.
    if (long(text.size()) < size)
        text += "#" + std::string(size_t(size - long(text.size()) - 1), '-');
    return text;
}

// A plain set of exactly `size` bytes, a filler object making up the rest.
Bytes set_of_size(long size)
{
    // Built once with an empty filler to measure everything but its contents, then again with the
    // difference, one file byte for each filler byte. `size` must not be below that first measure:
    // a negative rest would turn into a huge size_t.
    Bytes b = set_of(INDEX, pat_body({pat_wave({})}), {named_data("filler", 0)});
    long rest = size - long(b.size());
    return set_of(INDEX, pat_body({pat_wave({})}), {named_data("filler", size_t(rest))});
}

// Starts from the default wave and lets a captureless lambda change it, so a case spells out only
// the fields it is about.
WaveSpec wave(void (*change)(WaveSpec&))
{
    WaveSpec w;
    change(w);
    return w;
}

}  // namespace

TEST(PatchesCheck, LetsThroughEverySetTheSynthReadsAndTheSynthLoadsItFromTheCopy)
{
    fresh_world();
    ScratchDir scratch("kelm-patches");
    std::vector<PatchesFixture> sets = sound_patch_sets();
    // The set made by the build joins the hand-made ones under the same checks, with an empty
    // fault since it must pass.
    sets.push_back({"the generated set", read_file(KELM_PATCHES), ""});
    for (const PatchesFixture& p : sets) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(fault_of(p.file), "");
        const std::string path = scratch.write("patches.dat", p.file);
        // Null means the set was handed over. This and the unlink are assertions because the
        // checks after them mean nothing unless both worked.
        ASSERT_EQ(hand_over_instruments(path.c_str()), nullptr);
        // The file itself goes; the synth reads the copy.
        ASSERT_EQ(unlink(path.c_str()), 0);
        EXPECT_NE(index_through_the_synths_name().find("begin_multipatch"), std::string::npos);
        EXPECT_EQ(synth_loads_everything(), 0);
        // Let go before the next turn, which writes its own set under the same path and hands it
        // over afresh.
        release_instruments();
    }
}

TEST(PatchesCheck, RefusesEachKindOfBrokenSet)
{
    fresh_world();
    ScratchDir scratch("kelm-patches");
    for (const PatchesFixture& p : broken_patch_sets()) {
        SCOPED_TRACE(p.name);
        // The same bytes are judged twice, in memory here and through a file below, and both ways
        // must give the same words.
        EXPECT_EQ(fault_of(p.file), p.fault);
        const std::string path = scratch.write("patches.dat", p.file);
        const char* why = hand_over_instruments(path.c_str());
        // EXPECT_STREQ takes a null pointer as a mismatch, so a broken set that is let through
        // fails the check instead of crashing the test.
        EXPECT_STREQ(why, p.fault.c_str());
    }
}

// Each limit lets through a set at it and refuses one a unit beyond, by that rule.
TEST(PatchesCheck, EachRuleHoldsToTheLastUnit)
{
    // `inside` must pass and `outside` must be refused with exactly `why`; a refusal by some other
    // rule fails the case.
    struct Case {
        const char* name;
        Bytes inside;
        Bytes outside;
        const char* why;
    };
    const std::vector<Bytes> waves_at_limit(PATCHES_MAX_WAVES, pat_wave({}));
    const std::vector<Bytes> waves_past(PATCHES_MAX_WAVES + 1, pat_wave({}));
    // Some cases move a second field so that only the rule in question is broken: the 8-bit wave
    // takes loop_end along with its length. "1 " and 253 letters make a line of 255 characters,
    // the newline not counted; that line also shows that an index may name a patch the set lacks.
    // The packed case passes at four bytes over the plain limit and is refused at five.
    const Case cases[] = {
        {"an object's name", set_of(INDEX, pat_body({pat_wave({})}), {named_data(std::string(PATCHES_MAX_NAME, 'n'), 1)}),
         set_of(INDEX, pat_body({pat_wave({})}), {named_data(std::string(PATCHES_MAX_NAME + 1, 'n'), 1)}),
         "an object's name is empty or longer than 511 characters"},
        {"properties of an object", set_with_properties(PATCHES_MAX_PROPERTIES),
         set_with_properties(PATCHES_MAX_PROPERTIES + 1),
         "an object has more than 64 properties"},
        {"a property's text", set_with_property(PATCHES_MAX_PROPERTY), set_with_property(PATCHES_MAX_PROPERTY + 1),
         "a property runs past the end of the file or its limit"},
        {"objects in the file", set_of_objects(PATCHES_MAX_OBJECTS), set_of_objects(PATCHES_MAX_OBJECTS + 1),
         "it counts no objects, or more than 1024"},
        {"the index's length", set_with_index(index_of_size(PATCHES_MAX_INDEX)),
         set_with_index(index_of_size(PATCHES_MAX_INDEX + 1)),
         "its index is longer than 64 KiB"},
        {"a line of the index", set_with_index("1 " + std::string(PATCHES_MAX_LINE - 2, 'p') + "\n"),
         set_with_index("1 " + std::string(PATCHES_MAX_LINE - 1, 'p') + "\n"),
         "a line of its index is longer than 255 characters"},
        {"the drum bank's number", set_with_index("129 begin_multipatch\n"), set_with_index("130 begin_multipatch\n"),
         "its index numbers the drum bank outside 1 to 129"},
        {"the drum bank's number, from below", set_with_index("1 begin_multipatch\n"),
         set_with_index("0 begin_multipatch\n"),
         "its index numbers the drum bank outside 1 to 129"},
        {"a program", set_with_index("128 piano\n"), set_with_index("129 piano\n"),
         "its index names a program outside 1 to 128"},
        {"a program, from below", set_with_index("1 piano\n"), set_with_index("0 piano\n"),
         "its index names a program outside 1 to 128"},
        {"a drum key", set_with_index("129 begin_multipatch\n127 piano\n"),
         set_with_index("129 begin_multipatch\n128 piano\n"),
         "its index names a drum key outside 0 to 127"},
        {"waves of a patch", set_of(INDEX, pat_body(waves_at_limit)), set_of(INDEX, pat_body(waves_past)),
         "a patch has no waves, or more than 64"},
        {"a wave's loop", set_with_wave(wave([](WaveSpec& w) { w.loop_end = w.length; })),
         set_with_wave(wave([](WaveSpec& w) { w.loop_end = w.length + 1; })),
         "a wave's loop lies outside the wave"},
        {"a wave's loop start", set_with_wave(wave([](WaveSpec& w) { w.loop_start = w.loop_end; })),
         set_with_wave(wave([](WaveSpec& w) { w.loop_start = w.loop_end + 1; })),
         "a wave's loop lies outside the wave"},
        {"a wave's samples", set_with_wave(wave([](WaveSpec& w) { w.data = long(w.length); })),
         set_with_wave(wave([](WaveSpec& w) { w.length += 1; w.data = long(w.length) - 1; })),
         "a wave is longer than its patch holds"},
        {"an 8-bit wave's samples", set_with_wave(wave([](WaveSpec& w) { w.wide = false; w.length = 1; w.loop_end = 1; })),
         set_with_wave(wave([](WaveSpec& w) { w.wide = false; w.length = 0; w.loop_end = 0; })),
         "a wave has no samples"},
        {"a wave's balance", set_with_wave(wave([](WaveSpec& w) { w.pan = PATCHES_MAX_PAN; })),
         set_with_wave(wave([](WaveSpec& w) { w.pan = PATCHES_MAX_PAN + 1; })),
         "a wave's balance is outside 0 to 15"},
        {"a wave's scaling key", set_with_wave(wave([](WaveSpec& w) { w.scale_note = PATCHES_MAX_SCALE_NOTE; })),
         set_with_wave(wave([](WaveSpec& w) { w.scale_note = PATCHES_MAX_SCALE_NOTE + 1; })),
         "a wave's pitch scaling is out of range"},
        {"a wave's scaling factor", set_with_wave(wave([](WaveSpec& w) { w.scale_factor = PATCHES_MAX_SCALE_FACTOR; })),
         set_with_wave(wave([](WaveSpec& w) { w.scale_factor = PATCHES_MAX_SCALE_FACTOR + 1; })),
         "a wave's pitch scaling is out of range"},
        {"a wave's sample rate", set_with_wave(wave([](WaveSpec& w) { w.rate = 1; })),
         set_with_wave(wave([](WaveSpec& w) { w.rate = 0; })),
         "a wave has a sample rate of 0"},
        {"a wave's root pitch", set_with_wave(wave([](WaveSpec& w) { w.root = 1; })),
         set_with_wave(wave([](WaveSpec& w) { w.root = 0; })),
         "a wave has no root pitch"},
        {"the whole file", set_of_size(PATCHES_MAX_FILE), set_of_size(PATCHES_MAX_FILE + 1),
         "larger than the 16 MiB it may hold"},
        {"the whole file packed, as unpacked", dat_packed_file(set_of_size(PATCHES_MAX_FILE + 4)),
         dat_packed_file(set_of_size(PATCHES_MAX_FILE + 5)),
         "packed whole, it does not unpack within 16 MiB"},
    };
    // Only the scan runs here, on bytes in memory; no file is written and the synth is not
    // involved.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fault_of(c.inside), "");
        EXPECT_EQ(fault_of(c.outside), c.why);
    }
}

// What is no file, or no file the game may read, is refused at once with the
// system's own words: a pipe with no writer, whose opening would wait for
// one, a device that never ends and a sparse file of gigabytes included.
TEST(PatchesCheck, RefusesWhatIsNoFileQuickly)
{
    fresh_world();
    ScratchDir scratch("kelm-patches");
    // Nothing in the test opens the other end, so a plain open for reading would block and the
    // test would not come back.
    const std::string pipe = scratch.path("pipe.dat");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const std::string folder = scratch.path("folder.dat");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // The link is an ordinary name in the folder, but what it leads to is judged: it must get the
    // same answer as "/dev/zero" itself.
    const std::string device_link = scratch.path("device.dat");
    ASSERT_EQ(symlink("/dev/zero", device_link.c_str()), 0);
    const std::string sparse = scratch.write("sparse.dat", small_patch_set());
    // The file starts as a good small set and is stretched with a hole that takes up no disk
    // space, so its size is the reason to refuse it. 3L << 30 is 3221225472, which needs the long:
    // it is past what a 32-bit int holds.
    ASSERT_EQ(truncate(sparse.c_str(), 3L << 30), 0);
    struct Case {
        std::string path;
        const char* why;
    } cases[] = {
        {pipe, "not a regular file"},
        {folder, "not a regular file"},
        {device_link, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {scratch.path("missing.dat"), "No such file or directory"},
        {scratch.path("missing.dat/patches.dat"), "No such file or directory"},
        {sparse, "larger than the 16 MiB it may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The words are compared exactly, the system's own for the missing paths included. With
        // "missing.dat" absent, a path beneath it gets the same answer as the name alone.
        EXPECT_STREQ(hand_over_instruments(c.path.c_str()), c.why);
    }
}
