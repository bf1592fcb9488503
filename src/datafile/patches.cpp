#include "datafile/patches.h"

#include "datafile/scan.h"

#include <cstring>
#include <string>
#include <vector>

// The synth reads the file three times (digmid.c, file.c): its search finds
// the index by name, scanning the objects from the first; it reads the index
// line by line; then it scans every object again to the end of the file,
// loading the patches the index names and skipping the rest by their stored
// size. The scan below reads the same way, from memory and bounded.

using namespace datafile_scan;

namespace {

// The synth's own sizes of what it reads.
constexpr size_t PAT_HEADERS = 239;       // file, instrument and layer headers, up to the first wave
constexpr size_t PAT_WAVE_COUNT_AT = 198; // the layer's number of waves
constexpr size_t PAT_WAVE_HEADER = 96;
constexpr int INDEX_WORDS = 16;           // the synth splits a line into at most 16 words
constexpr int PROGRAMS = 128;             // patches 1 to 128 outside the drum bank
constexpr int DRUM_KEYS = 128;            // keys 0 to 127 inside it
constexpr int PATCH_TABLE = 256;          // the synth's table of patches, drums after programs

bool same_name(const std::string& a, const char* b)
{
    size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; i++) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool plain_text(const unsigned char* p, size_t n, bool line_breaks)
{
    for (size_t i = 0; i < n; i++) {
        unsigned char c = p[i];
        bool ok = (c >= 0x20 && c < 0x7F) || c == '\t' || (line_breaks && (c == '\r' || c == '\n'));
        if (!ok)
            return false;
    }
    return true;
}

// A line's words as the synth splits them: spaces, tabs and '=' between
// words, a word starting with '#' ending the line, at most 16 words.
std::vector<std::string> words_of(const std::string& line)
{
    std::vector<std::string> words;
    size_t i = 0;
    auto separator = [&](size_t k) { return line[k] == ' ' || line[k] == '\t' || line[k] == '='; };
    while (i < line.size() && int(words.size()) < INDEX_WORDS) {
        while (i < line.size() && separator(i))
            i++;
        if (i == line.size() || line[i] == '#')
            break;
        size_t start = i;
        while (i < line.size() && !separator(i))
            i++;
        words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The synth takes a first word of digits and minus signs for a number; only a
// plain one of up to three digits is let through. -1 for anything else.
int number_of(const std::string& word)
{
    if (word.empty() || word.size() > 3)
        return -1;
    int n = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

bool looks_numeric(const std::string& word)
{
    for (char c : word)
        if ((c < '0' || c > '9') && c != '-')
            return false;
    return true;
}

// The index: which patch plays each program, and inside the drum bank
// ("N begin_multipatch" to "end_multipatch") each key. The synth files each
// into its table of 256 by the numbers, unchecked.
const char* index_fault(const unsigned char* p, size_t n)
{
    if (long(n) > PATCHES_MAX_INDEX)
        return "its index is longer than 64 KiB";
    if (!plain_text(p, n, true))
        return "its index is not plain text";
    bool drums = false;
    size_t at = 0;
    while (at < n) {
        // A line ends at "\n", "\r" or "\r\n", as the synth reads it.
        size_t end = at;
        while (end < n && p[end] != '\n' && p[end] != '\r')
            end++;
        if (end - at > size_t(PATCHES_MAX_LINE))
            return "a line of its index is longer than 255 characters";
        std::vector<std::string> words = words_of(std::string(p + at, p + end));
        at = end + (end < n && p[end] == '\r' && end + 1 < n && p[end + 1] == '\n' ? 2 : 1);
        if (words.empty())
            continue;
        if (!looks_numeric(words[0]) || words.size() < 2) {
            if (same_name(words[0], "end_multipatch"))
                drums = false;
            continue;
        }
        int number = number_of(words[0]);
        if (number < 0)
            return "its index has a number that is not a plain one of up to three digits";
        if (same_name(words[1], "begin_multipatch")) {
            // The bank's keys are filed from its number on: the last key must
            // stay inside the table.
            if (number < 1 || number - 1 + DRUM_KEYS > PATCH_TABLE)
                return "its index numbers the drum bank outside 1 to 129";
            drums = true;
        } else if (same_name(words[1], "override_patch")) {
            // The synth skips the lines up to end_multipatch; they are held
            // to the same numbers all the same.
        } else if (drums && number >= DRUM_KEYS) {
            return "its index names a drum key outside 0 to 127";
        } else if (!drums && (number < 1 || number > PROGRAMS)) {
            return "its index names a program outside 1 to 128";
        }
    }
    return nullptr;
}

// A GUS patch as the synth loads it: the headers up to the first wave, the
// number of waves, then each wave's header and samples. The synth allocates
// and reads each wave by its length and plays it by its loop, sample rate,
// root pitch and balance, all unchecked.
const char* patch_fault(const unsigned char* p, size_t n)
{
    Reader r(p, n);
    const unsigned char* head = r.bytes(PAT_HEADERS);
    if (!head)
        return "a patch is shorter than its headers";
    if (std::memcmp(head, "GF1PATCH110\0ID#000002\0", 22) != 0)
        return "a patch is not a GF1PATCH110 instrument";
    int waves = head[PAT_WAVE_COUNT_AT];
    if (waves < 1 || waves > PATCHES_MAX_WAVES)
        return "a patch has no waves, or more than 64";
    for (int i = 0; i < waves; i++) {
        const unsigned char* h = r.bytes(PAT_WAVE_HEADER);
        if (!h)
            return "a wave's header runs past its patch";
        Reader w(h, PAT_WAVE_HEADER);
        w.skip(8);   // name
        uint32_t length = w.le32();
        uint32_t loop_start = w.le32();
        uint32_t loop_end = w.le32();
        unsigned rate = w.le16();
        w.skip(8);   // the notes it serves
        int32_t root = int32_t(w.le32());
        w.skip(2);   // tune
        unsigned pan = w.u8();
        w.skip(18);   // envelope rates and levels, tremolo, vibrato
        unsigned mode = w.u8();
        unsigned scale_note = w.le16();
        unsigned scale_factor = w.le16();
        const bool wide = mode & 1;
        if (length < (wide ? 2u : 1u))
            return "a wave has no samples";
        if (length > r.left())
            return "a wave is longer than its patch holds";
        if (loop_start > loop_end || loop_end > length)
            return "a wave's loop lies outside the wave";
        if (rate == 0)
            return "a wave has a sample rate of 0";
        if (root <= 0)
            return "a wave has no root pitch";
        if (pan > unsigned(PATCHES_MAX_PAN))
            return "a wave's balance is outside 0 to 15";
        if (scale_note > unsigned(PATCHES_MAX_SCALE_NOTE) || scale_factor > unsigned(PATCHES_MAX_SCALE_FACTOR))
            return "a wave's pitch scaling is out of range";
        r.skip(length);
    }
    if (!r.done())
        return "a patch has bytes after its last wave";
    return nullptr;
}

// An object's name: what the synth finds the index and the patches by.
const char* name_fault(const unsigned char* p, long length)
{
    if (length < 1 || length > PATCHES_MAX_NAME)
        return "an object's name is empty or longer than 511 characters";
    if (!plain_text(p, size_t(length), false))
        return "an object's name is not plain text";
    return nullptr;
}

const char* stream_fault(const unsigned char* stream, size_t size)
{
    Reader r(stream, size);
    if (r.be32() != uint32_t(DAT_MAGIC))
        return "not a datafile of instruments";
    // The synth skips the count and reads objects to the end of the file.
    long count = r.sbe32();
    if (!r.ok || count < 1 || count > PATCHES_MAX_OBJECTS)
        return "it counts no objects, or more than 1024";
    bool indexed = false;
    long objects = 0;
    while (r.ok && r.left() > 0) {
        if (++objects > count)
            return "it holds more objects than it counts";
        std::string name;
        bool named = false;
        uint32_t type = r.be32();
        for (int properties = 0; r.ok && type == uint32_t(DAT_PROPERTY); properties++) {
            if (properties == PATCHES_MAX_PROPERTIES)
                return "an object has more than 64 properties";
            uint32_t id = r.be32();
            long length = r.sbe32();
            if (!r.ok || length < 0 || length > PATCHES_MAX_PROPERTY || long(r.left()) < length)
                return "a property runs past the end of the file or its limit";
            const unsigned char* text = r.bytes(size_t(length));
            if (id == uint32_t(DAT_NAME)) {
                if (named)
                    return "an object has two names";
                if (const char* fault = name_fault(text, length))
                    return fault;
                name.assign(text, text + length);
                named = true;
            }
            type = r.be32();
        }
        if (!r.ok)
            return "an object's header runs past the end of the file";
        if (!named)
            return "an object has no name";
        long stored = r.sbe32();
        long length = r.sbe32();
        if (!r.ok || type == uint32_t(DAT_END))
            return "an object's header runs past the end of the file";
        const unsigned char* body;
        std::vector<unsigned char> unpacked;
        if (length >= 0) {
            if (stored != length)
                return "an object's two sizes differ";
            body = r.bytes(size_t(length));
        } else {
            if (stored <= 0 || length < -PATCHES_MAX_FILE || long(r.left()) < stored)
                return "a packed object runs past the end of the file";
            const unsigned char* packed = r.bytes(size_t(stored));
            if (!unpack_object(packed, size_t(stored), size_t(-length), unpacked))
                return "a packed object does not unpack to its size";
            body = unpacked.data();
            length = -length;
        }
        if (!body)
            return "an object runs past the end of the file";
        if (same_name(name, "default_cfg")) {
            if (indexed)
                return "it has two indexes";
            if (const char* fault = index_fault(body, size_t(length)))
                return fault;
            indexed = true;
        }
        if (type == uint32_t(DAT_PATCH)) {
            if (const char* fault = patch_fault(body, size_t(length)))
                return fault;
        }
    }
    if (objects != count)
        return "it holds fewer objects than it counts";
    if (!indexed)
        return "it has no index (default_cfg)";
    return nullptr;
}

}  // namespace

const char* patches_fault(const unsigned char* file, std::size_t size)
{
    // The library's reader gives the bytes after "slh." as they are, and those
    // after "slh!" unpacked.
    if (long(size) > PATCHES_MAX_FILE)
        return "larger than the 16 MiB it may hold";
    Reader head(file, size);
    uint32_t mark = head.be32();
    if (head.ok && mark == uint32_t(F_NOPACK_MAGIC))
        return stream_fault(file + 4, size - 4);
    std::vector<unsigned char> stream;
    if (!head.ok || mark != uint32_t(F_PACK_MAGIC))
        return "not a datafile of instruments";
    if (!unpack_whole(file + 4, size - 4, PATCHES_MAX_FILE, stream))
        return "packed whole, it does not unpack within 16 MiB";
    return stream_fault(stream.data(), stream.size());
}
