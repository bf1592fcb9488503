/*
 * Builds small instrument sets for the patch checks, from the inside out: pat_wave makes one wave,
 * pat_body puts the GF1 headers before a list of waves, patch_object names the result, and
 * set_with joins index, kick and piano into a datafile. The sound list varies that set in ways
 * that are accepted; the broken list spoils it and pairs each file with the message expected for
 * it. synth_loads_everything stands apart: it has the library's own synth load its instruments and
 * returns the result.
 */
#include "patches_fixtures.h"

#define ALLEGRO_NO_COMPATIBILITY
#include <allegro.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>

#if defined(__SANITIZE_ADDRESS__)
// GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature. That call stands in
// a nested #if because a compiler without it could not parse the line, even behind a false
// condition.
#define KELM_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KELM_LEAK_CHECKED 1
#endif
#endif
#ifdef KELM_LEAK_CHECKED
#include <sanitizer/lsan_interface.h>
#endif

namespace {

void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

Bytes join(Bytes a, const Bytes& b)
{
    append(a, b);
    return a;
}

void set_be32(Bytes& b, size_t at, uint32_t v)
{
    b[at] = uint8_t(v >> 24);
    b[at + 1] = uint8_t(v >> 16);
    b[at + 2] = uint8_t(v >> 8);
    b[at + 3] = uint8_t(v);
}

// Program 1 plays piano; then 129 opens the drum bank, where key 35 plays kick until
// end_multipatch. The names are those set_with gives its two patches.
const char* const INDEX = "1 piano\n\n129 begin_multipatch\n35 kick\nend_multipatch\n";

Bytes piano() { return pat_body({pat_wave({})}); }

Bytes kick()
{
    WaveSpec w;
    w.wide = false;
    w.looped = false;
    return pat_body({pat_wave(w)});
}

// The small set with its index, its piano or one more object changed.
Bytes set_with(const std::string& index, const Bytes& piano_body, const std::vector<Bytes>& more = {})
{
    std::vector<Bytes> objects = {index_object(index), patch_object("kick", kick()), patch_object("piano", piano_body)};
    objects.insert(objects.end(), more.begin(), more.end());
    return dat_file(objects);
}

Bytes set_with_index(const std::string& index) { return set_with(index, piano()); }

// Hands the default wave to change and builds the usual set around the result, so a fixture states
// only the fields it spoils. The index and the kick stay good.
Bytes set_with_wave(const std::function<void(WaveSpec&)>& change)
{
    WaveSpec w;
    change(w);
    return set_with(INDEX, pat_body({pat_wave(w)}));
}

// A named object of any kind, its NAME property first.
Bytes named(const std::string& name, uint32_t type, const Bytes& body)
{
    Bytes b = dat_property("NAME", name);
    append(b, dat_object(type, body));
    return b;
}

// The descriptors this process has open.
std::set<int> open_descriptors()
{
    // Reads /proc/self/fd, which Linux provides; where it cannot be opened the set is empty.
    std::set<int> fds;
    DIR* d = opendir("/proc/self/fd");
    if (!d)
        return fds;
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.')
            fds.insert(std::atoi(e->d_name));
    // The listing holds opendir's own descriptor too. closedir is about to end it, so it must not
    // be reported as open.
    fds.erase(dirfd(d));
    closedir(d);
    return fds;
}

}  // namespace

int synth_loads_everything()
{
    char all[128];
    // load_patches takes one flag for each of 128 programs and one for each of 128 drum keys. All
    // ones asks for everything, and the same array serves for both.
    std::memset(all, 1, sizeof all);
    if (midi_digmid.init(0, 32) != 0)
        return -1;
    const std::set<int> before = open_descriptors();
#ifdef KELM_LEAK_CHECKED
    // Blocks allocated between the two calls are left out of leak reports. The pair must stay
    // balanced around the load, or later allocations would go unreported as well.
    __lsan_disable();
#endif
    int loaded = midi_digmid.load_patches(all, all);
#ifdef KELM_LEAK_CHECKED
    __lsan_enable();
#endif
    // Closes what is open now and was not before the load, so repeated calls do not use up
    // descriptors. It relies on no other thread opening files meanwhile, as those would be closed
    // too.
    for (int fd : open_descriptors())
        if (!before.count(fd))
            close(fd);
    midi_digmid.exit(0);
    return loaded;
}

// The header is always 96 bytes, its numbers little-endian, and the sound data follows. Values are
// written unchecked, so a fixture can ask for a loop outside the wave or a root pitch of 0.
Bytes pat_wave(const WaveSpec& w)
{
    Bytes b = {'w', 'a', 'v', 'e', '0', 0, 0, 0};   // name, loop fractions
    put_le32(b, w.length);
    put_le32(b, w.loop_start);
    put_le32(b, w.loop_end);
    put_le16(b, w.rate);
    put_le32(b, 20000);        // the lowest note it serves, milli-hertz
    put_le32(b, 20000000);     // the highest
    put_le32(b, uint32_t(w.root));
    put_le16(b, 1);            // tune
    b.push_back(uint8_t(w.pan));
    const uint8_t rates[6] = {63, 63, 63, 20, 63, 63};
    const uint8_t levels[6] = {250, 250, 250, 0, 0, 0};
    b.insert(b.end(), rates, rates + 6);
    b.insert(b.end(), levels, levels + 6);
    b.insert(b.end(), 6, 0);   // tremolo, vibrato
    // 0x01 stands for 16-bit data, 0x02 takes its place for 8-bit, 0x04 is the loop, and the last
    // two bits are always set. A looped 16-bit wave gets 0x65, the kick 0x62.
    b.push_back(uint8_t((w.wide ? 0x01 : 0x02) | (w.looped ? 0x04 : 0) | 0x20 | 0x40));
    put_le16(b, w.scale_note);
    put_le16(b, w.scale_factor);
    b.insert(b.end(), 36, 0);
    // A negative data means as many bytes as the header says. Otherwise the two can differ: the 3
    // GB fixture claims 3000000000 bytes and carries 64.
    long data = w.data < 0 ? long(w.length) : w.data;
    for (long i = 0; i < data; i++)
        b.push_back(uint8_t(i * 37));
    return b;
}

// Three headers come before the waves: 129 bytes for the file, 63 for the instrument and 47 for
// the layer, 239 in all. count replaces only the wave count in the layer header, at 198; a
// negative one stands for the true number.
Bytes pat_body(const std::vector<Bytes>& waves, int count)
{
    const char magic[] = "GF1PATCH110\0ID#000002";
    // The 22 bytes take in the zero in the middle and the one that ends the literal; a copy up to
    // the first zero would stop after 11.
    Bytes b(magic, magic + 22);
    b.resize(239, 0);
    b[82] = 1;    // instruments
    b[83] = 14;   // voices
    b[85] = uint8_t(waves.size());
    b[87] = 127;  // master volume
    b[151] = 1;   // layers
    b[198] = uint8_t(count < 0 ? int(waves.size()) : count);
    for (const Bytes& w : waves)
        append(b, w);
    return b;
}

Bytes patch_object(const std::string& name, const Bytes& body) { return named(name, DAT_PATCH, body); }

Bytes index_object(const std::string& text) { return named("default_cfg", DAT_DATA, Bytes(text.begin(), text.end())); }

Bytes small_patch_set() { return set_with(INDEX, piano()); }

std::vector<PatchesFixture> sound_patch_sets()
{
    WaveSpec odd;
    odd.length = 65;   // 32 samples and a byte the synth skips
    WaveSpec loop_to_end;
    loop_to_end.loop_start = 64;
    std::vector<Bytes> many(64, pat_wave({}));
    const std::string index = INDEX;
    // The NAME properties stay in front, unpacked; only the bodies go through the packer.
    Bytes packed_objects = dat_file(
        {join(dat_property("NAME", "default_cfg"), dat_packed_object(DAT_DATA, Bytes(index.begin(), index.end()))),
         join(dat_property("NAME", "kick"), dat_packed_object(DAT_PATCH, kick())),
         join(dat_property("NAME", "piano"), dat_packed_object(DAT_PATCH, piano()))});
    // An empty message means that the set is accepted. The index with every kind of line mixes CR
    // LF, LF and a lone CR, a blank line, comments, tabs, = as a separator and both cases of
    // end_multipatch, and its last line has no line end.
    return {
        {"patches-small", small_patch_set(), ""},
        {"patches-packed-whole", dat_packed_file(small_patch_set()), ""},
        {"patches-packed-objects", packed_objects, ""},
        {"patches-index-of-every-kind-of-line",
         set_with_index("# the kit\r\nbank 0\r\n1 piano   # a comment\r\n2=piano\t# a tab\n\n5 override_patch\r"
                        "7 piano\nend_multipatch\n129 begin_multipatch\n0 kick\n127 kick\nEND_MULTIPATCH\n128 piano"),
         ""},
        {"patches-index-named-in-capitals",
         dat_file({named("DEFAULT_CFG", DAT_DATA, Bytes(index.begin(), index.end())),
                   patch_object("kick", kick()), patch_object("piano", piano())}),
         ""},
        {"patches-odd-16-bit-wave", set_with(INDEX, pat_body({pat_wave(odd)})), ""},
        {"patches-loop-at-the-wave-end", set_with(INDEX, pat_body({pat_wave(loop_to_end)})), ""},
        {"patches-64-waves", set_with(INDEX, pat_body(many)), ""},
        {"patches-with-other-objects",
         set_with(INDEX, piano(), {named("notes", DAT_DATA, {1, 2, 3}), named("empty", DAT_DATA, {})}), ""},
    };
}

std::vector<PatchesFixture> broken_patch_sets()
{
    Bytes small = small_patch_set();
    // small holds three objects and its count is at offset 8. Only that field changes: 2 is fewer
    // than there are, 4 is more.
    auto counted = [&](uint32_t count) {
        Bytes b = small;
        set_be32(b, 8, count);
        return b;
    };
    // Appends an object and sets the count by hand. Callers pass 4, the right number, so the fault
    // lies in the appended object and not in the count.
    auto with_object = [&](const Bytes& object, uint32_t count) {
        Bytes b = small;
        append(b, object);
        set_be32(b, 8, count);
        return b;
    };
    std::string line(256, 'x');
    std::vector<Bytes> too_many(65, pat_wave({}));
    Bytes sixty_five_properties;
    // These come before the name, so the limit of 64 is passed before the NAME is reached.
    for (int i = 0; i < 65; i++)
        append(sixty_five_properties, dat_property("NOTE", "x"));
    append(sixty_five_properties, named("notes", DAT_DATA, {1}));
    Bytes two_names = dat_property("NAME", "one");
    append(two_names, named("two", DAT_DATA, {1}));
    Bytes cut_wave = pat_body({pat_wave({})});
    cut_wave.resize(239 + 96 + 10);   // the header whole, ten of its 64 bytes
    Bytes past = dat_property("NOTE", "xyz");
    set_be32(past, 8, 100);   // its length, with three bytes there
    Bytes short_headers = piano();
    short_headers.resize(200);
    Bytes tail = piano();
    tail.push_back(0);
    Bytes not_gf1 = piano();
    not_gf1[7] = '0';   // "GF1PATCH100"
    // Each file is paired with one message, so the rest of its set has to stay good. The bank -5
    // is expected to fail as a number that is not plain, not as a drum bank outside 1 to 129.
    return {
        {"patches-no-mark", Bytes{'K', 'E', 'L', 'M', 0, 0, 0, 1}, "not a datafile of instruments"},
        {"patches-not-a-datafile-inside", Bytes{'s', 'l', 'h', '.', 'A', 'L', 'L', '!', 0, 0, 0, 1},
         "not a datafile of instruments"},
        {"patches-no-objects", counted(0), "it counts no objects, or more than 1024"},
        {"patches-counts-too-many", counted(1025), "it counts no objects, or more than 1024"},
        {"patches-more-than-it-counts", counted(2), "it holds more objects than it counts"},
        {"patches-fewer-than-it-counts", counted(4), "it holds fewer objects than it counts"},
        {"patches-65-properties", with_object(sixty_five_properties, 4), "an object has more than 64 properties"},
        {"patches-header-cut", with_object(dat_property("NOTE", "xyz"), 4),
         "an object's header runs past the end of the file"},
        {"patches-property-past-the-end", with_object(past, 4),
         "a property runs past the end of the file or its limit"},
        {"patches-two-names", with_object(two_names, 4), "an object has two names"},
        {"patches-no-name", with_object(dat_object(DAT_DATA, {1}), 4), "an object has no name"},
        {"patches-name-past-the-buffer", with_object(named(std::string(512, 'n'), DAT_DATA, {1}), 4),
         "an object's name is empty or longer than 511 characters"},
        {"patches-name-not-text", with_object(named("pi\x01no", DAT_DATA, {1}), 4),
         "an object's name is not plain text"},
        {"patches-two-sizes", with_object(join(dat_property("NAME", "sizes"), dat_object_sized(DAT_DATA, 2, 1, {1})), 4),
         "an object's two sizes differ"},
        {"patches-body-past-the-end", with_object(join(dat_property("NAME", "cut"), dat_object_sized(DAT_DATA, 9, 9, {1})), 4),
         "an object runs past the end of the file"},
        {"patches-two-indexes", with_object(index_object("1 piano\n"), 4), "it has two indexes"},
        {"patches-no-index", dat_file({patch_object("kick", kick()), patch_object("piano", piano())}),
         "it has no index (default_cfg)"},
        {"patches-index-not-text", set_with_index("1 pi\x80no\n"), "its index is not plain text"},
        {"patches-index-line-too-long", set_with_index("1 " + line + "\n"),
         "a line of its index is longer than 255 characters"},
        // What the crash came from: a bank numbered past the synth's table.
        {"patches-drum-bank-999", set_with_index("999 begin_multipatch\n35 kick\nend_multipatch\n"),
         "its index numbers the drum bank outside 1 to 129"},
        {"patches-drum-bank-130", set_with_index("130 begin_multipatch\n"),
         "its index numbers the drum bank outside 1 to 129"},
        {"patches-drum-bank-0", set_with_index("0 begin_multipatch\n"),
         "its index numbers the drum bank outside 1 to 129"},
        {"patches-drum-bank-negative", set_with_index("-5 begin_multipatch\n35 kick\n"),
         "its index has a number that is not a plain one of up to three digits"},
        {"patches-number-of-four-digits", set_with_index("0001 piano\n"),
         "its index has a number that is not a plain one of up to three digits"},
        {"patches-program-0", set_with_index("0 piano\n"), "its index names a program outside 1 to 128"},
        {"patches-program-129", set_with_index("129 piano\n"), "its index names a program outside 1 to 128"},
        {"patches-drum-key-128", set_with_index("129 begin_multipatch\n128 kick\n"),
         "its index names a drum key outside 0 to 127"},
        {"patches-patch-cut-in-its-headers", set_with(INDEX, short_headers),
         "a patch is shorter than its headers"},
        {"patches-patch-not-gf1", set_with(INDEX, not_gf1), "a patch is not a GF1PATCH110 instrument"},
        {"patches-no-waves", set_with(INDEX, pat_body({}, 0)), "a patch has no waves, or more than 64"},
        {"patches-65-waves", set_with(INDEX, pat_body(too_many)), "a patch has no waves, or more than 64"},
        {"patches-more-waves-than-there-are", set_with(INDEX, pat_body({pat_wave({})}, 2)),
         "a wave's header runs past its patch"},
        {"patches-wave-cut", set_with(INDEX, cut_wave), "a wave is longer than its patch holds"},
        {"patches-wave-of-nothing", set_with_wave([](WaveSpec& w) { w.length = 0; w.loop_end = 0; }),
         "a wave has no samples"},
        {"patches-16-bit-wave-of-a-byte", set_with_wave([](WaveSpec& w) { w.length = 1; w.loop_end = 0; }),
         "a wave has no samples"},
        // What the freeze came from: a wave as long as a sparse file's tail.
        {"patches-wave-of-3-gb", set_with_wave([](WaveSpec& w) { w.length = 3000000000u; w.data = 64; }),
         "a wave is longer than its patch holds"},
        {"patches-loop-past-the-wave", set_with_wave([](WaveSpec& w) { w.loop_end = 66; }),
         "a wave's loop lies outside the wave"},
        {"patches-loop-backwards", set_with_wave([](WaveSpec& w) { w.loop_start = 40; w.loop_end = 20; }),
         "a wave's loop lies outside the wave"},
        {"patches-rate-0", set_with_wave([](WaveSpec& w) { w.rate = 0; }), "a wave has a sample rate of 0"},
        {"patches-root-0", set_with_wave([](WaveSpec& w) { w.root = 0; }), "a wave has no root pitch"},
        {"patches-root-negative", set_with_wave([](WaveSpec& w) { w.root = -440000; }), "a wave has no root pitch"},
        {"patches-balance-16", set_with_wave([](WaveSpec& w) { w.pan = 16; }), "a wave's balance is outside 0 to 15"},
        {"patches-scale-note-128", set_with_wave([](WaveSpec& w) { w.scale_note = 128; }),
         "a wave's pitch scaling is out of range"},
        {"patches-scale-factor-2049", set_with_wave([](WaveSpec& w) { w.scale_factor = 2049; }),
         "a wave's pitch scaling is out of range"},
        {"patches-bytes-after-the-last-wave", set_with(INDEX, tail), "a patch has bytes after its last wave"},
    };
}
