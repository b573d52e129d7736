/*
 * Compresses a picture's rows into one zlib stream. RowDeflater::deflate walks the bytes greedily
 * and turns them into literal and match tokens, while a Block counts the symbols they use. When
 * the token buffer is full or the data ends, writeBlock makes Huffman codes from those counts and
 * sends the tokens through BitWriter. Counts start afresh for the next block, but its matches may
 * still reach back into data of earlier blocks. The order matters: counts before codes, room
 * before bits, and the checksum after the last block is flushed.
 */
#include "platform/draw/row_deflate.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace platform::png {

namespace {

constexpr int literalCodes = 286; // literals, end of block, lengths
constexpr int distanceCodes = 30;
constexpr int lengthCodes = 19; // the alphabet the code lengths are written in
constexpr int endOfBlock = 256;
// BitWriter depends on this limit too: the widest value sent in one go is a 15-bit distance code
// with 13 extra bits, 28 of the 32 bits that put takes.
constexpr int longestCode = 15;
constexpr int longestLengthCode = 7;
constexpr std::size_t shortestMatch = 3;
constexpr std::size_t longestMatch = 258;
constexpr std::size_t window = 32768;
// Tokens a block: each block brings its own codes, fitted to its part of the picture, and the
// buffer stays small enough to stay in the cache beside a label.
constexpr std::size_t blockTokens = std::size_t{1} << 13;

// Entry i belongs to symbol 257 + i and pairs with entry i of lengthExtra. Length 12 falls to base
// 11 at entry 8: symbol 265, with one extra bit that holds 1.
constexpr std::array<int, 29> lengthBase{3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                         15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                         67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> lengthExtra{0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                          2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> distanceBase{
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> distanceExtra{0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                            6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order the code lengths' own code lengths are written in.
constexpr std::array<int, lengthCodes> lengthCodeOrder{16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                       11, 4,  12, 3, 13, 2, 14, 1, 15};

// A symbol with the bits after its code.
struct Coded {
    int symbol;
    int extraBits;
    int extra;
};

template <std::size_t N>
Coded codedFrom(const std::array<int, N>& base, const std::array<int, N>& extraBits, int value) {
    // Searching from the top finds the largest base not above the value, which must be at least
    // base[0]. It also gives length 258 the last entry, without extra bits, although base 227 with
    // five extra bits could reach it as well.
    std::size_t i = N - 1;
    while (base[i] > value) {
        --i;
    }
    return {static_cast<int>(i), extraBits[i], value - base[i]};
}

// Indexed by the match length itself. Entries 0 to 2 stay zero and are not looked up, since
// shorter matches become literals.
const std::array<Coded, longestMatch + 1>& lengthTable() {
    static const std::array<Coded, longestMatch + 1> table = [] {
        std::array<Coded, longestMatch + 1> built{};
        for (int length = shortestMatch; length <= static_cast<int>(longestMatch); ++length) {
            built[static_cast<std::size_t>(length)] = codedFrom(lengthBase, lengthExtra, length);
        }
        return built;
    }();
    return table;
}

// Tokens: a literal byte, or a match: its length in the low 9 bits, its distance above.
constexpr std::uint32_t matchFlag = 0x80000000U;
// Nine bits hold 258, the longest match, and the longest distance, 32768, shifted by nine is 2^24,
// clear of the flag in bit 31. A token without the flag is the literal byte itself.
constexpr int distanceShift = 9;
constexpr std::uint32_t lengthMask = (1U << distanceShift) - 1;

std::uint32_t matchToken(std::size_t length, std::size_t distance) {
    return matchFlag | static_cast<std::uint32_t>(distance << distanceShift) |
           static_cast<std::uint32_t>(length);
}

// Each distance's code, by table as zlib finds it: one entry a distance up to 256, then one
// for every 128.
struct DistanceTable {
    std::array<Coded, 256> near{};
    std::array<Coded, 256> far{};
    // Takes distances from 1 to 32768; the last one lands on far[255]. The extra value of a far
    // entry is that of its step's first distance, so go through distanceCoded when it matters.
    const Coded& operator[](std::size_t distance) const {
        return distance <= 256 ? near[distance - 1] : far[(distance - 1) >> 7];
    }
};

const DistanceTable& distanceTable() {
    static const DistanceTable table = [] {
        DistanceTable built;
        for (int d = 1; d <= 256; ++d) {
            built.near[static_cast<std::size_t>(d - 1)] = codedFrom(distanceBase, distanceExtra, d);
        }
        // Steps 0 and 1 are distances up to 256, which near serves. From 257 on, every base is one
        // more than a multiple of 128 (257, 385, 513), so the 128 distances of a step share a
        // symbol and the first can stand for them.
        for (int step = 2; step < 256; ++step) {
            built.far[static_cast<std::size_t>(step)] =
                codedFrom(distanceBase, distanceExtra, step * 128 + 1);
        }
        return built;
    }();
    return table;
}

// Works out the extra value for the exact distance. Distance 300 finds far[2], built for 257:
// symbol 16 with 7 extra bits, and the value becomes 300 - 257 = 43.
Coded distanceCoded(const DistanceTable& table, std::size_t distance) {
    Coded coded = table[distance];
    coded.extra = static_cast<int>(distance) - distanceBase[static_cast<std::size_t>(coded.symbol)];
    return coded;
}

// Counts equal bytes, eight at a time while they fit. The caller's limit must not pass the end of
// the data, as it is all that bounds the reads. The two ranges may overlap, which is how a run of
// one colour matches itself one pixel back.
std::size_t matchLength(const std::uint8_t* at, const std::uint8_t* earlier, std::size_t most) {
    std::size_t length = 0;
    while (length + 8 <= most) {
        std::uint64_t a = 0;
        std::uint64_t b = 0;
        std::memcpy(&a, at + length, 8);
        std::memcpy(&b, earlier + length, 8);
        if (a != b) {
            // On a little-endian processor the lowest differing bit lies in the first differing
            // byte: bit 19 gives 19 / 8 = 2 equal bytes.
            return length + static_cast<std::size_t>(__builtin_ctzll(a ^ b)) / 8;
        }
        length += 8;
    }
    while (length < most && at[length] == earlier[length]) {
        ++length;
    }
    return length;
}

// Huffman code lengths for the counts, none longer than limit, 0 for symbols never counted;
// at least two symbols get a code, so that every code is complete.
void codeLengths(std::uint32_t* counts, int symbols, int limit, std::uint8_t* lengths) {
    std::fill(lengths, lengths + symbols, 0);
    std::array<std::pair<std::uint32_t, int>, literalCodes> used{};
    int n = 0;
    for (int s = 0; s < symbols; ++s) {
        if (counts[s] != 0) {
            used[static_cast<std::size_t>(n++)] = {counts[s], s};
        }
    }
    // Writes into the caller's counts: the lowest unused symbols get a count of 1 until there are
    // two. A block without matches thus still gets distance codes 0 and 1, one bit each.
    for (int s = 0; n < 2; ++s) {
        if (counts[s] == 0) {
            counts[s] = 1;
            used[static_cast<std::size_t>(n++)] = {1, s};
        }
    }
    // The construction below needs ascending counts; equal counts are ordered by symbol, so the
    // result is the same every time.
    std::sort(used.begin(), used.begin() + n);
    // Moffat and Katajainen's in-place construction: the counts become code lengths.
    std::array<std::uint32_t, literalCodes> a{};
    for (int i = 0; i < n; ++i) {
        a[static_cast<std::size_t>(i)] = used[static_cast<std::size_t>(i)].first;
    }
    // First pass: joins the two lightest of the remaining leaves and joined nodes, and leaves in
    // each joined node's slot the index of its parent. Counts 1, 1, 2, 4 become parents 1 and 2 in
    // the first two slots.
    a[0] += a[1];
    int root = 0;
    int leaf = 2;
    for (int next = 1; next < n - 1; ++next) {
        if (leaf >= n || a[root] < a[leaf]) {
            a[next] = a[root];
            a[root++] = static_cast<std::uint32_t>(next);
        } else {
            a[next] = a[leaf++];
        }
        if (leaf >= n || (root < next && a[root] < a[leaf])) {
            a[next] += a[root];
            a[root++] = static_cast<std::uint32_t>(next);
        } else {
            a[next] += a[leaf++];
        }
    }
    // Second pass, from the root down: each parent index becomes a depth, one more than its
    // parent's. In the example the inner nodes get depths 2, 1, 0.
    a[n - 2] = 0;
    for (int next = n - 3; next >= 0; --next) {
        a[next] = a[a[next]] + 1;
    }
    // Third pass: at each depth, the places not taken by inner nodes are leaves, filled from the
    // most frequent end. The example ends as lengths 3, 3, 2, 1.
    int available = 1;
    int usedAtDepth = 0;
    std::uint32_t depth = 0;
    root = n - 2;
    int next = n - 1;
    while (available > 0) {
        while (root >= 0 && a[root] == depth) {
            ++usedAtDepth;
            --root;
        }
        while (available > usedAtDepth) {
            a[next--] = depth;
            --available;
        }
        available = 2 * usedAtDepth;
        ++depth;
        usedAtDepth = 0;
    }
    // Codes past the limit are shortened and others lengthened until the code is complete.
    constexpr int deepest = 64;
    std::array<int, deepest> perLength{};
    for (int i = 0; i < n; ++i) {
        ++perLength[std::min<std::uint32_t>(a[i], deepest - 1)];
    }
    for (int l = limit + 1; l < deepest; ++l) {
        perLength[limit] += std::exchange(perLength[l], 0);
    }
    // The space the codes take, in units of one code of the longest length; a complete code takes
    // exactly 1 << limit.
    std::uint32_t total = 0;
    for (int l = limit; l > 0; --l) {
        total += static_cast<std::uint32_t>(perLength[l]) << (limit - l);
    }
    // Each round drops one longest code and splits a shorter one into two codes a bit longer: the
    // number of codes stays, the total falls by one. With limit 3, lengths 1, 2, 3, 4, 4 fold to
    // 1, 2, 3, 3, 3 with total 4 + 2 + 3 = 9; one round gives 1, 3, 3, 3, 3 with total 8.
    while (total != (1U << limit)) {
        --perLength[limit];
        for (int l = limit - 1; l > 0; --l) {
            if (perLength[l] != 0) {
                --perLength[l];
                perLength[l + 1] += 2;
                break;
            }
        }
        --total;
    }
    // The most frequent symbols take the shortest codes.
    int j = n;
    for (int l = 1; l <= limit; ++l) {
        for (int k = perLength[l]; k > 0; --k) {
            lengths[used[static_cast<std::size_t>(--j)].second] = static_cast<std::uint8_t>(l);
        }
    }
}

// Canonical codes for the lengths, bit-reversed as deflate sends them: first bit lowest.
void canonicalCodes(const std::uint8_t* lengths, int symbols, std::uint16_t* codes) {
    std::array<int, longestCode + 1> perLength{};
    for (int s = 0; s < symbols; ++s) {
        ++perLength[lengths[s]];
    }
    // Unused symbols have length 0 and must not take code space, or every first code below would
    // shift.
    perLength[0] = 0;
    std::array<int, longestCode + 2> nextCode{};
    int code = 0;
    // The first code of each length follows the last of the length before, with a zero appended.
    // Lengths 3, 3, 2, 1 give first codes 0, 10 and 110 in binary; the 10 is then stored reversed
    // as 01.
    for (int l = 1; l <= longestCode; ++l) {
        code = (code + perLength[l - 1]) << 1;
        nextCode[l] = code;
    }
    for (int s = 0; s < symbols; ++s) {
        const int length = lengths[s];
        if (length == 0) {
            codes[s] = 0;
            continue;
        }
        int value = nextCode[length]++;
        int reversed = 0;
        for (int b = 0; b < length; ++b) {
            reversed = (reversed << 1) | (value & 1);
            value >>= 1;
        }
        codes[s] = static_cast<std::uint16_t>(reversed);
    }
}

// Collects bits lowest first and writes them from the start of the buffer, over whatever it held.
// The buffer's size is not the stream's length; flush returns that.
class BitWriter {
public:
    explicit BitWriter(std::vector<std::uint8_t>& out) : out_(out) {}
    // At most 32 bits at a time, into room the caller has made.
    void put(std::uint32_t value, int count) {
        // Fewer than 32 bits are pending between calls, so 32 more fit in the 64. The value must
        // have no bits set above count, as they would spill into what is sent next.
        bits_ |= static_cast<std::uint64_t>(value) << filled_;
        filled_ += count;
        if (filled_ >= 32) {
            const auto word = static_cast<std::uint32_t>(bits_);
            std::memcpy(out_.data() + size_, &word, 4);
            size_ += 4;
            bits_ >>= 32;
            filled_ -= 32;
        }
    }
    // Makes room for this many more bytes. The buffer only grows: filling it anew for every
    // picture would cost more than a label's literals.
    void reserve(std::size_t bytes) {
        // The eight spare bytes cover the pending bits, which size_ does not count yet.
        if (out_.size() < size_ + bytes + 8) {
            out_.resize(std::max(out_.size() * 2, size_ + bytes + 8));
        }
    }
    // The last bits, the stream then being whole bytes; its length.
    std::size_t flush() {
        // Fills up the last byte with zero bits. With nothing pending it just returns the length,
        // so it may be called again.
        while (filled_ > 0) {
            out_[size_++] = static_cast<std::uint8_t>(bits_);
            bits_ >>= 8;
            filled_ = std::max(0, filled_ - 8);
        }
        return size_;
    }
    // Whole bytes after the flush, into room the caller has made.
    void putByte(std::uint8_t byte) { out_[size_++] = byte; }

private:
    std::vector<std::uint8_t>& out_;
    std::size_t size_ = 0;
    std::uint64_t bits_ = 0;
    int filled_ = 0;
};

struct Block {
    // Indexed by symbol: 0 to 255 for literal bytes, 256 for the end of the block, 257 and up for
    // match lengths.
    std::array<std::uint32_t, literalCodes> literalCounts{};
    std::array<std::uint32_t, distanceCodes> distanceCounts{};
};

// The code lengths of both codes as deflate writes them: runs of zeros and repeats.
struct LengthSymbol {
    std::uint8_t symbol;
    std::uint8_t extra;
};

std::vector<LengthSymbol> runLengths(const std::uint8_t* lengths, int count) {
    std::vector<LengthSymbol> symbols;
    int i = 0;
    while (i < count) {
        const std::uint8_t value = lengths[i];
        int run = 1;
        while (i + run < count && lengths[i + run] == value) {
            ++run;
        }
        i += run;
        // Zeros have run symbols of their own: 18 for 11 to 138, 17 for 3 to 10. A run of 150
        // becomes 138 (extra 127) and 12 (extra 1); one or two left over are written singly.
        if (value == 0) {
            while (run >= 11) {
                const int taken = std::min(run, 138);
                symbols.push_back({18, static_cast<std::uint8_t>(taken - 11)});
                run -= taken;
            }
            if (run >= 3) {
                symbols.push_back({17, static_cast<std::uint8_t>(run - 3)});
                run = 0;
            }
        } else {
            // Symbol 16 repeats the length before it, so the value itself goes first. Eight fives
            // become 5, a repeat of six (extra 3), and a 5.
            symbols.push_back({value, 0});
            --run;
            while (run >= 3) {
                const int taken = std::min(run, 6);
                symbols.push_back({16, static_cast<std::uint8_t>(taken - 3)});
                run -= taken;
            }
        }
        for (; run > 0; --run) {
            symbols.push_back({value, 0});
        }
    }
    return symbols;
}

constexpr std::array<int, 3> repeatExtraBits{2, 3, 7}; // for symbols 16, 17 and 18

void writeBlock(BitWriter& bits, const std::vector<std::uint32_t>& tokens, Block& block,
                bool last) {
    // Every block ends with this symbol once, so it needs a code even though no token stands for
    // it.
    block.literalCounts[endOfBlock] = 1;
    std::array<std::uint8_t, literalCodes + distanceCodes> lengths{};
    codeLengths(block.literalCounts.data(), literalCodes, longestCode, lengths.data());
    codeLengths(block.distanceCounts.data(), distanceCodes, longestCode,
                lengths.data() + literalCodes);
    int literalsSent = literalCodes;
    // Trailing unused symbols are left out, but not below 257: the header sends the number less
    // 257, and the end of block must be included.
    while (literalsSent > 257 && lengths[literalsSent - 1] == 0) {
        --literalsSent;
    }
    int distancesSent = distanceCodes;
    while (distancesSent > 1 && lengths[literalCodes + distancesSent - 1] == 0) {
        --distancesSent;
    }
    std::array<std::uint8_t, literalCodes + distanceCodes> sent{};
    std::copy_n(lengths.begin(), literalsSent, sent.begin());
    // The distance lengths follow directly on the trimmed literal lengths, as the format reads
    // both as one sequence; a run may cross from one into the other.
    std::copy_n(lengths.begin() + literalCodes, distancesSent, sent.begin() + literalsSent);
    const std::vector<LengthSymbol> header = runLengths(sent.data(), literalsSent + distancesSent);
    std::array<std::uint32_t, lengthCodes> headerCounts{};
    for (const LengthSymbol& s : header) {
        ++headerCounts[s.symbol];
    }
    std::array<std::uint8_t, lengthCodes> headerLengths{};
    // Limited to 7 because these lengths are sent in three bits each.
    codeLengths(headerCounts.data(), lengthCodes, longestLengthCode, headerLengths.data());
    std::array<std::uint16_t, lengthCodes> headerCodes{};
    canonicalCodes(headerLengths.data(), lengthCodes, headerCodes.data());
    int headerSent = lengthCodes;
    while (headerSent > 4 && headerLengths[lengthCodeOrder[headerSent - 1]] == 0) {
        --headerSent;
    }

    // The worst match takes 15 + 5 bits for its length and 15 + 13 for its distance: 48 bits, or 6
    // bytes. The 512 covers the header, whose 316 lengths at 7 bits come to about 277 bytes, and
    // the end of block.
    bits.reserve(tokens.size() * 6 + 512);
    bits.put((last ? 1U : 0U) | (2U << 1), 3); // dynamic Huffman codes
    bits.put(static_cast<std::uint32_t>(literalsSent - 257), 5);
    bits.put(static_cast<std::uint32_t>(distancesSent - 1), 5);
    bits.put(static_cast<std::uint32_t>(headerSent - 4), 4);
    for (int i = 0; i < headerSent; ++i) {
        bits.put(headerLengths[lengthCodeOrder[i]], 3);
    }
    for (const LengthSymbol& s : header) {
        bits.put(headerCodes[s.symbol], headerLengths[s.symbol]);
        if (s.symbol >= 16) {
            bits.put(s.extra, repeatExtraBits[s.symbol - 16]);
        }
    }

    std::array<std::uint16_t, literalCodes> literalCodesOut{};
    canonicalCodes(lengths.data(), literalCodes, literalCodesOut.data());
    std::array<std::uint16_t, distanceCodes> distanceCodesOut{};
    canonicalCodes(lengths.data() + literalCodes, distanceCodes, distanceCodesOut.data());
    const std::array<Coded, longestMatch + 1>& lengthCoded = lengthTable();
    const DistanceTable& distanceCode = distanceTable();
    for (const std::uint32_t token : tokens) {
        if ((token & matchFlag) == 0) {
            bits.put(literalCodesOut[token], lengths[token]);
            continue;
        }
        const Coded& length = lengthCoded[token & lengthMask];
        const auto symbol = std::size_t{257} + static_cast<std::size_t>(length.symbol);
        // The extra bits sit above the code, so that the code goes out first; one call sends both.
        bits.put(literalCodesOut[symbol] |
                     (static_cast<std::uint32_t>(length.extra) << lengths[symbol]),
                 lengths[symbol] + length.extraBits);
        const Coded distance = distanceCoded(distanceCode, (token & ~matchFlag) >> distanceShift);
        const auto code = static_cast<std::size_t>(distance.symbol);
        bits.put(distanceCodesOut[code] |
                     (static_cast<std::uint32_t>(distance.extra) << lengths[literalCodes + code]),
                 lengths[literalCodes + code] + distance.extraBits);
    }
    bits.put(literalCodesOut[endOfBlock], lengths[endOfBlock]);
}

} // namespace

// Returns the stream's length; out may be longer and keeps its size. Matching is greedy: the
// longest candidate at a position is taken at once, without looking whether the next position
// would do better.
std::size_t RowDeflater::deflate(const std::uint8_t* data, std::size_t size, RowShape shape,
                                 std::vector<std::uint8_t>& out) {
    BitWriter bits(out);
    bits.reserve(2);
    bits.put(0x78U | (0x01U << 8), 16); // zlib: deflate, 32 kB window, no dictionary
    // A row wider than the window cannot be reached back to.
    const bool above = shape.rowBytes <= window;
    const std::array<Coded, longestMatch + 1>& lengthCoded = lengthTable();
    const DistanceTable& distanceCode = distanceTable();
    // Cleared for every picture, since positions from the last one mean nothing in this data. Zero
    // marks an empty bucket, so positions are stored plus one.
    recent_.assign(std::size_t{1} << recentBits, 0);
    std::size_t i = 0;
    // Runs once even for empty data, as the stream needs a final block.
    do {
        tokens_.clear();
        Block block;
        while (i < size && tokens_.size() < blockTokens) {
            const std::size_t most = std::min(longestMatch, size - i);
            std::size_t best = 0;
            std::size_t distance = 0;
            // Expects back to be no more than i, which each call checks first. A later candidate
            // must be strictly longer, so on a tie the one tried first stays.
            const auto tryAt = [&](std::size_t back) {
                if (best < most && data[i] == data[i - back]) {
                    const std::size_t length = matchLength(data + i, data + i - back, most);
                    if (length > best) {
                        best = length;
                        distance = back;
                    }
                }
            };
            if (i >= shape.pixelBytes) {
                tryAt(shape.pixelBytes);
            }
            if (above && i >= shape.rowBytes) {
                tryAt(shape.rowBytes);
            }
            if (best < shortestMatch && i + 4 <= size) {
                // The last place with the same four bytes: a glyph's row drawn again further
                // along, looked for only where the neighbours do not repeat.
                std::uint32_t four = 0;
                std::memcpy(&four, data + i, 4);
                // Different bytes can share a bucket, so the place found is a hint; tryAt compares
                // the real bytes.
                const std::size_t bucket = (four * 0x9E3779B1U) >> (32 - recentBits);
                const std::size_t earlier = recent_[bucket];
                recent_[bucket] = static_cast<std::uint32_t>(i + 1);
                // The stored value is one too high: a place at 40 is kept as 41, and from position
                // 100 the distance is 101 - 41 = 60. Farther than the window cannot be expressed.
                if (earlier != 0 && i + 1 - earlier <= window) {
                    tryAt(i + 1 - earlier);
                }
            }
            if (best >= shortestMatch) {
                tokens_.push_back(matchToken(best, distance));
                ++block.literalCounts[std::size_t{257} +
                                      static_cast<std::size_t>(lengthCoded[best].symbol)];
                ++block.distanceCounts[static_cast<std::size_t>(distanceCode[distance].symbol)];
                i += best;
            } else {
                tokens_.push_back(data[i]);
                ++block.literalCounts[data[i]];
                ++i;
            }
        }
        writeBlock(bits, tokens_, block, i >= size);
    } while (i < size);
    // The zlib trailer: a checksum of the uncompressed bytes, highest byte first. The flush must
    // come before it, because putByte bypasses the pending bits.
    const std::uint32_t adler = libdeflate_adler32(1, data, size);
    bits.flush();
    bits.reserve(4);
    for (int shift = 24; shift >= 0; shift -= 8) {
        bits.putByte(static_cast<std::uint8_t>(adler >> shift));
    }
    return bits.flush();
}

} // namespace platform::png
