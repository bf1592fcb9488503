// The instruments the software MIDI synth plays the tune with: GUS patch files that
// read back as they should, one for every instrument and drum of the tune serving every
// note it plays, packed as the library's own pat2dat packs them, the same every build.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "audio.h"
#include "patfile.h"
#include "patchset.h"
#include "support.h"

namespace {

// ---- Reading a .pat file back, by the card's layout ---------------------------------

struct Wave {
    uint32_t bytes = 0;
    uint32_t loop_start = 0;   // in bytes, as stored
    uint32_t loop_end = 0;
    int rate = 0;
    // The lowest and highest notes the wave serves, and the pitch it was recorded at. The file
    // holds them in thousandths of a hertz.
    double low_hz = 0.0;
    double high_hz = 0.0;
    double root_hz = 0.0;
    // Envelope rates and levels, one pair for each of six stages, kept as the raw bytes of the
    // file.
    uint8_t rates[6] = {};
    uint8_t levels[6] = {};
    int mode = 0;
    std::vector<int16_t> data;
};

struct PatFile {
    std::string error;   // the first fault found, empty if none
    std::vector<Wave> waves;
};

// Little-endian reads with no bounds check: the caller must know that the bytes are there. The
// result is unsigned, so get32 can shift the upper half up without overflowing an int.
uint32_t get16(const std::vector<uint8_t>& f, size_t at) { return f[at] | f[at + 1] << 8; }
uint32_t get32(const std::vector<uint8_t>& f, size_t at) { return get16(f, at) | get16(f, at + 2) << 16; }

// Stops at the first fault and then returns no waves, so a caller must look at error before it
// uses them. The order of the checks matters: each length is tested before the bytes it covers are
// read.
PatFile read_pat(const std::vector<uint8_t>& f)
{
    PatFile pat;
    const size_t first_wave = PAT_HEADER_SIZE + PAT_INSTRUMENT_SIZE + PAT_LAYER_SIZE;
    if (f.size() < first_wave)
        return {"shorter than its headers", {}};
    // The 22 bytes take in both zero terminators (12 + 10), which is why this is memcmp: a string
    // comparison would stop at the first.
    if (std::memcmp(f.data(), "GF1PATCH110\0ID#000002\0", 22) != 0)
        return {"not a GF1PATCH110 file", {}};
    // The count byte is followed by the 40 bytes that end the layer header, so it is found by
    // stepping back from the first wave.
    const size_t count = f[first_wave - 40 - 1];   // the layer's wave count
    if (get16(f, 85) != count)
        return {"header and layer disagree on the number of waves", {}};
    if (f[82] != 1 || f[PAT_HEADER_SIZE + 22] != 1)
        return {"not one instrument of one layer", {}};
    // Both size fields must give the whole rest of the file. A file cut short is therefore caught
    // here, before the waves are walked.
    const uint32_t after_headers = uint32_t(f.size() - first_wave);
    if (get32(f, PAT_HEADER_SIZE + 18) != after_headers || get32(f, PAT_HEADER_SIZE + PAT_INSTRUMENT_SIZE + 2) != after_headers)
        return {"instrument or layer size is not what follows the headers", {}};

    // The reading position. It moves past each wave's header and then its data, and must end
    // exactly at the end of the file.
    size_t at = first_wave;
    uint32_t data_bytes = 0;
    for (size_t i = 0; i < count; ++i) {
        if (at + PAT_WAVE_HEADER_SIZE > f.size())
            return {"wave header runs past the end", {}};
        Wave w;
        w.bytes = get32(f, at + 8);
        w.loop_start = get32(f, at + 12);
        w.loop_end = get32(f, at + 16);
        w.rate = int(get16(f, at + 20));
        w.low_hz = get32(f, at + 22) / 1000.0;
        w.high_hz = get32(f, at + 26) / 1000.0;
        w.root_hz = get32(f, at + 30) / 1000.0;
        std::memcpy(w.rates, &f[at + 37], 6);
        std::memcpy(w.levels, &f[at + 43], 6);
        w.mode = f[at + 55];
        at += PAT_WAVE_HEADER_SIZE;
        if (at + w.bytes > f.size())
            return {"wave data runs past the end", {}};
        // Masking both flags and expecting only the 16-bit one also demands signed samples. An odd
        // byte count would make the loop below read half of its last sample from beyond the wave.
        if ((w.mode & (PAT_16BIT | PAT_UNSIGNED)) != PAT_16BIT || w.bytes % 2 != 0)
            return {"wave is not whole signed 16-bit samples", {}};
        for (uint32_t b = 0; b < w.bytes; b += 2)
            w.data.push_back(int16_t(get16(f, at + b)));
        at += w.bytes;
        data_bytes += w.bytes;
        // Loop points are byte offsets, so an odd one would fall in the middle of a sample. The
        // end is exclusive and may equal the wave's size.
        if ((w.mode & PAT_LOOPED) &&
            (w.loop_start % 2 != 0 || w.loop_end % 2 != 0 || w.loop_start >= w.loop_end || w.loop_end > w.bytes))
            return {"loop is not inside the wave", {}};
        if (w.rate < 8000 || w.rate > 48000)
            return {"sample rate out of range", {}};
        if (!(w.low_hz <= w.root_hz && w.root_hz <= w.high_hz) || w.root_hz < 20.0 || w.root_hz > 8000.0)
            return {"root frequency outside the wave's range or the audible", {}};
        pat.waves.push_back(std::move(w));
    }
    if (at != f.size())
        return {"bytes after the last wave", {}};
    // This total counts sample data only, without the wave headers.
    if (get32(f, 89) != data_bytes)
        return {"header's data size is not the waves' total", {}};
    return pat;
}

// Makes the patches once and shares them between the tests. The vector never changes afterwards,
// so the pointers find_patch returns stay good.
const std::vector<Patch>& patches()
{
    static const std::vector<Patch> made = make_patches();
    return made;
}

const Patch* find_patch(const std::string& name)
{
    for (const Patch& p : patches())
        if (p.name == name)
            return &p;
    return nullptr;
}

// Equal temperament from A at 440 Hz, note 69: twelve notes up, note 81 gives 880 Hz.
double note_hz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

// ---- What the tune asks for -----------------------------------------------------------

struct Asked {
    // Programs are numbered from 0, as in the MIDI data. The sets keep a note once however often
    // the tune repeats it.
    std::map<int, std::set<int>> notes_by_program;
    std::set<int> drum_keys;
};

// The tune is known to be well-formed (its own tests see to that); this only follows
// program changes and note-ons, channel by channel.
Asked read_tune(const Music& m)
{
    struct Event {
        long tick;
        int status;
        int a;
        int b;
    };
    std::vector<Event> events;
    for (const std::vector<uint8_t>& d : m.tracks) {
        size_t pos = 0;
        long tick = 0;
        int status = 0;
        while (pos < d.size()) {
            // Times are stored seven bits to a byte, the high bit set on all but the last: 0x81
            // 0x48 is 1 * 128 + 72 = 200 ticks.
            long delta = 0;
            do
                delta = delta << 7 | (d[pos] & 0x7f);
            while (d[pos++] & 0x80);
            tick += delta;
            // Meta events have a type byte between the status and the length, system exclusive
            // ones do not, so two bytes or one are skipped before the length is read.
            if (d[pos] == 0xff || d[pos] == 0xf0 || d[pos] == 0xf7) {
                pos += d[pos] == 0xff ? 2 : 1;
                long len = 0;
                do
                    len = len << 7 | (d[pos] & 0x7f);
                while (d[pos++] & 0x80);
                pos += size_t(len);
                continue;
            }
            // Running status: an event that starts with a data byte reuses the last channel
            // status.
            if (d[pos] & 0x80)
                status = d[pos++];
            int kind = status & 0xf0;
            int a = d[pos++];
            // Program change and channel pressure carry one data byte, the other channel messages
            // two. Reading a second one here would put every later event out of step.
            int b = kind == 0xc0 || kind == 0xd0 ? 0 : d[pos++];
            events.push_back({tick, status, a, b});
        }
    }
    // The tracks were read one after another and are merged by time here. On the same tick program
    // changes go first, so a note starting with the change counts for the new instrument. The
    // stable sort leaves other ties in track order.
    std::stable_sort(events.begin(), events.end(), [](const Event& x, const Event& y) {
        return x.tick != y.tick ? x.tick < y.tick : (x.status & 0xf0) == 0xc0 && (y.status & 0xf0) != 0xc0;
    });

    Asked asked;
    // Every channel starts on program 0 until a change says otherwise.
    int program[16] = {};
    for (const Event& e : events) {
        int channel = e.status & 0x0f;
        if ((e.status & 0xf0) == 0xc0)
            program[channel] = e.a;
        // A note-on with velocity 0 is a note-off and asks for nothing. Channel 9, counted from 0,
        // is the drum channel: there the key chooses the instrument, and the program is ignored.
        if ((e.status & 0xf0) == 0x90 && e.b > 0) {
            if (channel == 9)
                asked.drum_keys.insert(e.a);
            else
                asked.notes_by_program[program[channel]].insert(e.a);
        }
    }
    return asked;
}

// The index as the synth reads it: programs numbered from 1, drum keys inside bank 129.
struct Index {
    std::map<int, std::string> programs;   // numbered from 0 here
    std::map<int, std::string> drums;
};

Index read_index(const std::string& text)
{
    Index index;
    std::istringstream in(text);
    std::string line;
    bool drums = false;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string first, second;
        // A lone "end_multipatch" fails to give a second word but has already filled the first, so
        // it lands in this branch and is recognised there. Blank lines and other settings are
        // passed over.
        if (!(words >> first >> second) || first.find_first_not_of("0123456789") != std::string::npos) {
            if (first == "end_multipatch")
                drums = false;
            continue;
        }
        int number = std::atoi(first.c_str());
        // The line that opens a bank only sets where the following entries go. Outside the drum
        // bank an entry numbered 1 is stored as program 0, to match read_tune.
        if (second == "begin_multipatch")
            drums = number == 129;
        else if (drums)
            index.drums[number] = second;
        else
            index.programs[number - 1] = second;
    }
    return index;
}

// A file that cannot be opened reads as empty, so a comparison with real patches fails instead of
// crashing.
std::vector<uint8_t> file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stream closes on return, so the bytes are on disk before pat2dat is started.
void write_file(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(data), std::streamsize(size));
}

// ---- Tests ----------------------------------------------------------------------------

// The reader must see the faults it is there to catch.
TEST(PatchReader, FindsBrokenFiles)
{
    // 400 samples make 800 bytes, and the loop from sample 100 to 300 is stored as bytes 200 to
    // 600. The broken values below are chosen against these.
    PatWave w;
    w.rate = 22050;
    w.data.assign(400, 1000);
    w.looped = true;
    w.loop_start = 100;
    w.loop_end = 300;
    w.root_hz = 440.0;
    w.low_hz = 100.0;
    w.high_hz = 2000.0;
    // Two waves, so that faults can be planted in the second and the reader has to step over the
    // first correctly to find them.
    const std::vector<uint8_t> good = pat_bytes("test", {w, w});
    ASSERT_EQ(read_pat(good).error, "");
    ASSERT_EQ(read_pat(good).waves.size(), 2u);

    // Where the second wave's header starts: after the file's headers, the first wave's header and
    // its 800 bytes of data.
    const size_t second = PAT_HEADER_SIZE + PAT_INSTRUMENT_SIZE + PAT_LAYER_SIZE + PAT_WAVE_HEADER_SIZE + 800;
    struct Case {
        const char* fault;
        size_t at;          // a 32-bit field to overwrite...
        uint32_t value;
        size_t cut;         // ...or bytes to cut off the end
    };
    // Each value just breaks one rule: a loop end of 802 passes the 800 bytes, a loop start of 600
    // meets the loop's end, and a root of 50000 is 50 Hz, below the wave's lowest 100 Hz. The four
    // bytes written at 85 stop short of the data size at 89, so that field stays right.
    const Case cases[] = {
        {"not a GF1PATCH110", 8, 0x30303031, 0},
        {"disagree on the number of waves", 85, 3, 0},
        {"data size", 89, 1600 - 2, 0},
        {"loop is not inside", second + 16, 802, 0},
        {"loop is not inside", second + 12, 600, 0},
        {"root frequency", second + 30, 50000, 0},
        {"wave data runs past the end", second + 8, 1000, 0},
        {"not what follows the headers", 0, 0, 2},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so no fault hides behind the one before.
        std::vector<uint8_t> bad = good;
        if (c.cut) {
            bad.resize(bad.size() - c.cut);
        } else {
            for (int i = 0; i < 4; ++i)
                bad[c.at + i] = uint8_t(c.value >> (8 * i));
        }
        std::string error = read_pat(bad).error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << "expected \"" << c.fault << "\", got \"" << error << "\"";
    }
}

TEST(Patches, ReadBackWithCleanLoopsAndHeldNotes)
{
    ASSERT_FALSE(patches().empty());
    for (const Patch& p : patches()) {
        SCOPED_TRACE(p.name);
        PatFile pat = read_pat(p.bytes);
        ASSERT_EQ(pat.error, "");
        ASSERT_FALSE(pat.waves.empty());
        for (const Wave& w : pat.waves) {
            int peak = 0;
            for (int16_t s : w.data)
                peak = std::max(peak, std::abs(int(s)));
            // The sample is widened to int before abs, so even -32768 has a proper size. The peak
            // must be above 2047, a sixteenth of full scale, and stay below full scale.
            EXPECT_GT(peak, 32767 / 16) << "nearly silent";
            EXPECT_LT(peak, 32767) << "clipped";
            if (w.mode & PAT_LOOPED) {
                // Coming round from the loop's end must sound as coming in from the head,
                // or every pass of the loop clicks.
                size_t start = w.loop_start / 2, end = w.loop_end / 2;
                // The comparison below looks at the 16 samples before the loop's start, so they
                // have to exist.
                ASSERT_GE(start, 16u);
                int worst = 0;
                for (size_t k = 1; k <= 16; ++k)
                    worst = std::max(worst, std::abs(w.data[end - k] - w.data[start - k]));
                // Within a hundredth of the peak: a wave peaking at 20000 may differ by 200.
                EXPECT_LE(worst, peak / 100) << "the loop's end does not lead into its start";
            } else {
                EXPECT_LT(std::abs(w.data.front()), peak / 100) << "starts on a click";
                EXPECT_LT(std::abs(w.data.back()), peak / 100) << "ends on a click";
            }
            // The synth cuts any note but a drum's the moment its key is let go, unless
            // the wave sustains and then releases over a while.
            if (p.program >= 0) {
                // Drums have a negative program and skip this check.
                EXPECT_TRUE(w.mode & PAT_SUSTAIN);
                // The fourth stage, falling from level 2 to level 3, is the release and must last
                // at least 100 ms.
                EXPECT_GE(pat_stage_ms(w.rates[3], w.levels[2] - w.levels[3]), 100);
            }
        }
    }
}

TEST(Patches, ServeEveryInstrumentAndNoteOfTheTune)
{
    Asked asked = read_tune(make_music());
    ASSERT_FALSE(asked.notes_by_program.empty());
    ASSERT_FALSE(asked.drum_keys.empty());
    // The patches are looked up through the index text, as the synth would find them, so a wrong
    // number or name there fails too.
    Index index = read_index(patch_index(patches()));

    for (const auto& [program, notes] : asked.notes_by_program) {
        SCOPED_TRACE("program " + std::to_string(program));
        // Checked before the lookup below, because operator[] would quietly add an empty name for
        // a missing program.
        ASSERT_EQ(index.programs.count(program), 1u) << "not in the index";
        const Patch* p = find_patch(index.programs[program]);
        ASSERT_NE(p, nullptr) << "the index names a patch there is not";
        PatFile pat = read_pat(p->bytes);
        for (int note : notes) {
            // Exactly one wave plays the note, recorded near it so it is not stretched
            // out of its character.
            double hz = note_hz(note);
            int serving = 0;
            for (const Wave& w : pat.waves) {
                // Both limits count as inside, so a note lying exactly on a limit shared by two
                // waves would be served twice and fail.
                if (w.low_hz <= hz && hz <= w.high_hz) {
                    ++serving;
                    // Seven semitones at most either way: a wave recorded at note 69 may serve
                    // notes 62 to 76.
                    EXPECT_LE(std::fabs(std::log2(hz / w.root_hz)), 7.0 / 12.0) << "note " << note;
                }
            }
            EXPECT_EQ(serving, 1) << "note " << note;
        }
    }
    // For drums it is enough that the key leads to a patch. The key picks the sound and not a
    // pitch, so no frequency ranges are compared.
    for (int key : asked.drum_keys) {
        ASSERT_EQ(index.drums.count(key), 1u) << "drum key " << key << " not in the index";
        EXPECT_NE(find_patch(index.drums[key]), nullptr) << "drum key " << key;
    }
}

TEST(Patches, PackedAsPat2datPacksThemAndTheSameEveryBuild)
{
    const std::vector<uint8_t> ours = patch_set_bytes(patches());

    ScratchDir scratch("kelm-patches");
    ASSERT_TRUE(scratch.made());
    // Each patch goes out under its own name with .pat added, beside the index that names it, for
    // pat2dat to gather.
    for (const Patch& p : patches())
        write_file(scratch.path(p.name + ".pat"), p.bytes.data(), p.bytes.size());
    std::string index = patch_index(patches());
    write_file(scratch.path("default.cfg"), index.data(), index.size());
    std::string command = std::string(KELM_PAT2DAT) + " -o " + scratch.path("packed.dat") + " " +
                          scratch.path("default.cfg") + " > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // Compared inside EXPECT_TRUE, so a mismatch prints the message and not the contents of both
    // files.
    EXPECT_TRUE(file_bytes(scratch.path("packed.dat")) == ours) << "pat2dat packs the same patches differently";

    // The build wrote its patches.dat in another run of the generator.
    EXPECT_TRUE(file_bytes(KELM_PATCHES) == ours) << KELM_PATCHES;
}

} // namespace
