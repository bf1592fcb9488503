// The siege tune: well-formed MIDI that the library can loop without a seam, one to two
// minutes long, with a melody, a bass line and drums.
#include "audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const int kPercussion = 9;

struct Note {
    int channel;
    int pitch;
    long on;
    long off;
};

// What a reading of the tracks found; `error` names the first fault, empty if none.
struct Score {
    std::string error;
    std::vector<Note> notes;
    std::vector<long> track_ends;
    std::vector<std::pair<long, long>> tempos;   // tick, microseconds per quarter
    bool tempo_outside_first_track = false;
    int beats = 4;           // the metre: beats of 1/unit
    int unit = 4;
    bool metre_changes = false;
    int program_at_start[16] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

bool read_varlen(const std::vector<uint8_t>& d, size_t& pos, long& v)
{
    v = 0;
    for (int i = 0; i < 4; ++i) {
        if (pos >= d.size())
            return false;
        uint8_t b = d[pos++];
        v = (v << 7) | (b & 0x7f);
        if (!(b & 0x80))
            return true;
    }
    return false;
}

void read_track(const std::vector<uint8_t>& d, int index, Score& score)
{
    long open[16][128];
    for (auto& row : open)
        std::fill(std::begin(row), std::end(row), -1L);
    size_t pos = 0;
    long tick = 0;
    int status = 0;
    auto fail = [&](const char* why) {
        if (score.error.empty())
            score.error = "track " + std::to_string(index) + " byte " + std::to_string(pos) + ": " + why;
    };
    for (;;) {
        long delta = 0;
        if (!read_varlen(d, pos, delta))
            return fail("no end-of-track");
        tick += delta;
        if (pos >= d.size())
            return fail("event missing after its delta time");
        uint8_t b = d[pos];
        if (b == 0xff || b == 0xf0 || b == 0xf7) {
            status = 0;   // meta and system-exclusive events end running status
            uint8_t type = pos + 1 < d.size() ? d[pos + 1] : 0;
            pos += b == 0xff ? 2 : 1;
            long len = 0;
            if (pos > d.size() || !read_varlen(d, pos, len) || pos + size_t(len) > d.size())
                return fail("truncated meta or system-exclusive event");
            const uint8_t* data = d.data() + pos;
            pos += size_t(len);
            if (b != 0xff)
                continue;
            if (type == 0x2f) {
                if (len != 0 || pos != d.size())
                    return fail("end-of-track is not the last event");
                break;
            }
            if (type == 0x51 && len == 3) {
                score.tempos.push_back({tick, (long(data[0]) << 16) | (data[1] << 8) | data[2]});
                score.tempo_outside_first_track |= index != 0;
            }
            if (type == 0x58 && len == 4) {
                score.metre_changes |= tick != 0;
                score.beats = data[0];
                score.unit = 1 << data[1];
            }
            continue;
        }
        if (b >= 0x80) {
            if (b >= 0xf0)
                return fail("system message inside a track");
            status = b;
            ++pos;
        } else if (status == 0) {
            return fail("running status with no status before it");
        }
        int kind = status & 0xf0, channel = status & 0x0f;
        size_t count = kind == 0xc0 || kind == 0xd0 ? 1 : 2;
        if (pos + count > d.size())
            return fail("truncated channel message");
        for (size_t i = 0; i < count; ++i)
            if (d[pos + i] & 0x80)
                return fail("data byte with the top bit set");
        int key = d[pos], velocity = count > 1 ? d[pos + 1] : 0;
        pos += count;
        if (kind == 0x90 && velocity > 0) {
            if (open[channel][key] >= 0)
                return fail("note struck again while sounding");
            open[channel][key] = tick;
        } else if (kind == 0x80 || kind == 0x90) {
            if (open[channel][key] < 0)
                return fail("note released that is not sounding");
            if (open[channel][key] == tick)
                return fail("note of no length");
            score.notes.push_back(Note{channel, key, open[channel][key], tick});
            open[channel][key] = -1;
        } else if (kind == 0xc0 && tick == 0 && index == 0) {
            score.program_at_start[channel] = key;
        }
    }
    for (auto& row : open)
        for (long on : row)
            if (on >= 0)
                return fail("note still sounding at end-of-track");
    score.track_ends.push_back(tick);
}

Score read_music(const Music& m)
{
    Score score;
    for (size_t i = 0; i < m.tracks.size(); ++i)
        read_track(m.tracks[i], int(i), score);
    return score;
}

double seconds_at(const Score& s, long tick, int divisions)
{
    double secs = 0.0;
    long from = 0;
    long micros = 500000;   // MIDI's tempo until one is set
    std::vector<std::pair<long, long>> tempos = s.tempos;
    std::sort(tempos.begin(), tempos.end());
    for (const auto& t : tempos) {
        if (t.first >= tick)
            break;
        secs += double(t.first - from) * micros / divisions / 1e6;
        from = t.first;
        micros = t.second;
    }
    return secs + double(tick - from) * micros / divisions / 1e6;
}

// The checker itself must see the faults it is there to catch, and accept running status.
TEST(MusicChecker, FindsBrokenTracks)
{
    struct Case {
        const char* fault;   // empty: the track is sound
        std::vector<uint8_t> track;
    };
    const Case cases[] = {
        {"", {0, 0x90, 60, 90, 10, 60, 0, 0, 0xff, 0x2f, 0}},   // off as running-status note-on
        {"no end-of-track", {0, 0x90, 60, 90, 10, 0x80, 60, 0}},
        {"end-of-track is not the last event", {0, 0xff, 0x2f, 0, 0, 0x90, 60, 90}},
        {"running status with no status before it", {0, 60, 90, 0, 0xff, 0x2f, 0}},
        {"note still sounding at end-of-track", {0, 0x90, 60, 90, 10, 0xff, 0x2f, 0}},
        {"note struck again while sounding", {0, 0x90, 60, 90, 5, 60, 90, 5, 0x80, 60, 0, 0, 0xff, 0x2f, 0}},
        {"note released that is not sounding", {0, 0x80, 60, 0, 0, 0xff, 0x2f, 0}},
        {"note of no length", {0, 0x99, 38, 90, 0, 0x89, 38, 0, 0, 0xff, 0x2f, 0}},
    };
    for (const Case& c : cases) {
        Music m;
        m.tracks.push_back(c.track);
        std::string error = read_music(m).error;
        if (*c.fault == '\0')
            EXPECT_EQ(error, "");
        else
            EXPECT_NE(error.find(c.fault), std::string::npos) << "expected \"" << c.fault << "\", got \"" << error << "\"";
    }
}

TEST(Music, IsWellFormedAndTheSameEveryCall)
{
    Music m = make_music();
    ASSERT_GE(m.tracks.size(), 1u);
    ASSERT_LE(m.tracks.size(), 32u);
    EXPECT_GT(m.divisions, 0);
    EXPECT_LT(m.divisions, 0x8000);   // above that the header means frames per second
    Score s = read_music(m);
    EXPECT_EQ(s.error, "");

    Music again = make_music();
    EXPECT_EQ(again.divisions, m.divisions);
    EXPECT_TRUE(again.tracks == m.tracks);
}

// The library restarts the piece when its last track ends: every track must end together
// on a bar line, and the whole must last one to two minutes at the tempo it sets.
TEST(Music, LoopsOnABarLineAfterOneToTwoMinutes)
{
    Music m = make_music();
    Score s = read_music(m);
    ASSERT_EQ(s.error, "");
    ASSERT_FALSE(s.tempos.empty());
    EXPECT_EQ(s.tempos.front().first, 0) << "the tempo must be set before the first note";
    EXPECT_FALSE(s.tempo_outside_first_track);
    EXPECT_FALSE(s.metre_changes);

    long end = s.track_ends.front();
    for (long e : s.track_ends)
        EXPECT_EQ(e, end);
    long bar = long(m.divisions) * 4 * s.beats / s.unit;
    EXPECT_EQ(end % bar, 0) << "ends " << end % bar << " ticks into a bar";

    double length = seconds_at(s, end, m.divisions);
    EXPECT_GE(length, 60.0);
    EXPECT_LE(length, 120.0);

    // No bar is left empty, so there is no dead moment, at the restart or anywhere else.
    for (long start = 0; start < end; start += bar) {
        bool struck = std::any_of(s.notes.begin(), s.notes.end(),
                                  [&](const Note& n) { return n.on >= start && n.on < start + bar; });
        EXPECT_TRUE(struck) << "bar " << start / bar + 1 << " is silent";
    }
}

TEST(Music, SetsEveryInstrumentAtTheStart)
{
    Score s = read_music(make_music());
    ASSERT_EQ(s.error, "");
    for (const Note& n : s.notes) {
        if (n.channel != kPercussion) {
            ASSERT_GE(s.program_at_start[n.channel], 0) << "channel " << n.channel << " has no program";
        }
    }
}

// A melody above middle C, a bass line below the C an octave lower, and drums on the
// General MIDI percussion channel, playing drum keys.
TEST(Music, HasAMelodyABassLineAndDrums)
{
    Score s = read_music(make_music());
    ASSERT_EQ(s.error, "");
    std::vector<int> pitches[16];
    for (const Note& n : s.notes)
        pitches[n.channel].push_back(n.pitch);
    bool melody = false, bass = false;
    for (int ch = 0; ch < 16; ++ch) {
        if (ch == kPercussion || pitches[ch].empty())
            continue;
        std::vector<int>& p = pitches[ch];
        std::nth_element(p.begin(), p.begin() + p.size() / 2, p.end());
        int median = p[p.size() / 2];
        melody |= median >= 62;
        bass |= median < 48;
    }
    EXPECT_TRUE(melody);
    EXPECT_TRUE(bass);

    std::vector<int>& drums = pitches[kPercussion];
    ASSERT_FALSE(drums.empty());
    for (int key : drums) {
        EXPECT_GE(key, 35);
        EXPECT_LE(key, 81);
    }
    std::sort(drums.begin(), drums.end());
    EXPECT_GE(std::unique(drums.begin(), drums.end()) - drums.begin(), 2) << "one drum only";
}

// The piece is in D minor, with its raised leading note; any other note is a slip in
// the score.
TEST(Music, StaysInItsKey)
{
    Score s = read_music(make_music());
    ASSERT_EQ(s.error, "");
    const bool in_key[12] = {true, true, true, false, true, true, false, true, false, true, true, false};
    for (const Note& n : s.notes) {
        if (n.channel != kPercussion) {
            EXPECT_TRUE(in_key[n.pitch % 12]) << "pitch " << n.pitch << " on channel " << n.channel
                                               << " at tick " << n.on;
        }
    }
}

} // namespace
