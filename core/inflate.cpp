#include "inflate.h"

namespace {

// The bits of the data, the lowest bit of each byte first.
struct Bits {
    const unsigned char* next;
    const unsigned char* end;
    unsigned int held;
    int count;
    bool short_;

    // The next count bits, the first one lowest; 0 once the data ends.
    int take(int wanted) {
        while (count < wanted) {
            if (next == end) {
                short_ = true;
                return 0;
            }
            held |= static_cast<unsigned int>(*next++) << count;
            count += 8;
        }
        int value = static_cast<int>(held & ((1u << wanted) - 1));
        held >>= wanted;
        count -= wanted;
        return value;
    }
};

const int maxBits = 15;

// A canonical Huffman code: how many codes each length has, and the symbols
// in the order of their codes.
struct Code {
    short counts[maxBits + 1];
    short symbols[288];

    // From the code length of each of count symbols. False for lengths that
    // give more codes than bits can tell apart.
    bool build(const unsigned char* lengths, int count) {
        for (short& c : counts) c = 0;
        for (int i = 0; i < count; ++i) ++counts[lengths[i]];
        short offsets[maxBits + 1];
        offsets[1] = 0;
        int left = 1;
        for (int bits = 1; bits <= maxBits; ++bits) {
            left = 2 * left - counts[bits];
            if (left < 0) return false;
            if (bits < maxBits) offsets[bits + 1] = static_cast<short>(offsets[bits] + counts[bits]);
        }
        for (int i = 0; i < count; ++i) {
            if (lengths[i]) symbols[offsets[lengths[i]]++] = static_cast<short>(i);
        }
        return true;
    }

    // The next symbol, read a bit at a time; -1 when no code matches, or
    // the data ends.
    int decode(Bits& bits) const {
        int code = 0, first = 0, index = 0;
        for (int length = 1; length <= maxBits; ++length) {
            if (bits.count == 0) {
                if (bits.next == bits.end) {
                    bits.short_ = true;
                    return -1;
                }
                bits.held = *bits.next++;
                bits.count = 8;
            }
            code |= bits.held & 1;
            bits.held >>= 1;
            --bits.count;
            int count = counts[length];
            if (code - first < count) return symbols[index + code - first];
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return -1;
    }
};

const short lengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const unsigned char lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const unsigned short distanceBase[] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,    65,    97,    129,
                                       193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const unsigned char distanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// The symbols of one compressed block, up to its end.
bool inflateBlock(Bits& bits, const Code& literals, const Code& distances, int limit, String& out) {
    for (;;) {
        int symbol = literals.decode(bits);
        if (symbol < 0 || bits.short_) return false;
        if (symbol < 256) {
            if (out.length() >= limit || !out.append(static_cast<char>(symbol))) return false;
            continue;
        }
        if (symbol == 256) return true;
        symbol -= 257;
        if (symbol >= 29) return false;
        int length = lengthBase[symbol] + bits.take(lengthExtra[symbol]);
        symbol = distances.decode(bits);
        if (symbol < 0 || symbol >= 30) return false;
        int distance = distanceBase[symbol] + bits.take(distanceExtra[symbol]);
        if (bits.short_ || distance > out.length() || length > limit - out.length()) return false;
        // The copy may overlap what it makes, a byte at a time.
        for (int i = 0; i < length; ++i) {
            if (!out.append(out.text()[out.length() - distance])) return false;
        }
    }
}

// The order in which a dynamic block gives the code lengths' code lengths.
const unsigned char lengthOrder[] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// The two codes of a dynamic block, read from its header.
bool readCodes(Bits& bits, Code& literals, Code& distances) {
    int literalCount = bits.take(5) + 257;
    int distanceCount = bits.take(5) + 1;
    int lengthCount = bits.take(4) + 4;
    unsigned char lengths[288 + 32] = {};
    for (int i = 0; i < lengthCount; ++i) lengths[lengthOrder[i]] = static_cast<unsigned char>(bits.take(3));
    Code lengthCode;
    if (bits.short_ || literalCount > 286 || distanceCount > 30 || !lengthCode.build(lengths, 19)) return false;
    int total = literalCount + distanceCount;
    for (int i = 0; i < total;) {
        int symbol = lengthCode.decode(bits);
        if (symbol < 0 || bits.short_) return false;
        if (symbol < 16) {
            lengths[i++] = static_cast<unsigned char>(symbol);
            continue;
        }
        unsigned char repeated = 0;
        int times;
        if (symbol == 16) {
            if (i == 0) return false;
            repeated = lengths[i - 1];
            times = 3 + bits.take(2);
        } else {
            times = symbol == 17 ? 3 + bits.take(3) : 11 + bits.take(7);
        }
        if (times > total - i) return false;
        while (times-- > 0) lengths[i++] = repeated;
    }
    return lengths[256] != 0 && literals.build(lengths, literalCount) &&
           distances.build(lengths + literalCount, distanceCount);
}

void fixedCodes(Code& literals, Code& distances) {
    unsigned char lengths[288];
    for (int i = 0; i < 288; ++i) lengths[i] = i < 144 ? 8 : i < 256 ? 9 : i < 280 ? 7 : 8;
    literals.build(lengths, 288);
    for (int i = 0; i < 30; ++i) lengths[i] = 5;
    distances.build(lengths, 30);
}

}  // namespace

bool inflate(const unsigned char* data, int length, int limit, String& out) {
    Bits bits = {data, data + length, 0, 0, false};
    bool last = false;
    while (!last) {
        last = bits.take(1) != 0;
        int type = bits.take(2);
        if (bits.short_) return false;
        if (type == 0) {
            // Stored: from the next whole byte, its length and that
            // length's complement, then the bytes.
            bits.held = 0;
            bits.count = 0;
            if (bits.end - bits.next < 4) return false;
            int size = bits.next[0] | bits.next[1] << 8;
            if ((size ^ (bits.next[2] | bits.next[3] << 8)) != 0xffff) return false;
            bits.next += 4;
            if (bits.end - bits.next < size || size > limit - out.length()) return false;
            if (!out.append(reinterpret_cast<const char*>(bits.next), size)) return false;
            bits.next += size;
            continue;
        }
        Code literals, distances;
        if (type == 1) {
            fixedCodes(literals, distances);
        } else if (type != 2 || !readCodes(bits, literals, distances)) {
            return false;
        }
        if (!inflateBlock(bits, literals, distances, limit, out)) return false;
    }
    return true;
}
