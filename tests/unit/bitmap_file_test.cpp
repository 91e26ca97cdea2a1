// The splash bitmap check: what a BMP file's headers promise, for every kind
// of header, palette, mask and compression; and a file that holds less.
#include "bitmap_file.h"

#include <stdint.h>

#include <string>

#include "fake_platform.h"

namespace {

void put(std::string& bytes, size_t at, uint32_t value, int size) {
    if (bytes.size() < at + size) bytes.resize(at + size);
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

// The file header and BITMAPINFOHEADER's fields, in a header that says it has
// headerSize bytes; the file is zeros after them up to length.
std::string info(uint32_t offset, int32_t width, int32_t height, int bitCount, uint32_t compression = 0,
                 uint32_t sizeImage = 0, uint32_t colours = 0, uint32_t headerSize = 40, size_t length = 0) {
    std::string bytes("BM");
    put(bytes, 10, offset, 4);
    put(bytes, 14, headerSize, 4);
    put(bytes, 18, static_cast<uint32_t>(width), 4);
    put(bytes, 22, static_cast<uint32_t>(height), 4);
    put(bytes, 26, 1, 2);
    put(bytes, 28, static_cast<uint32_t>(bitCount), 2);
    put(bytes, 30, compression, 4);
    put(bytes, 34, sizeImage, 4);
    put(bytes, 46, colours, 4);
    bytes.resize(length > 54 ? length : 54);
    return bytes;
}

// BITMAPCOREHEADER: 16-bit width and height, no compression, 3-byte colours.
std::string core(uint32_t offset, int width, int height, int bitCount, size_t length) {
    std::string bytes("BM");
    put(bytes, 10, offset, 4);
    put(bytes, 14, 12, 4);
    put(bytes, 18, static_cast<uint32_t>(width), 2);
    put(bytes, 20, static_cast<uint32_t>(height), 2);
    put(bytes, 22, 1, 2);
    put(bytes, 24, static_cast<uint32_t>(bitCount), 2);
    bytes.resize(length);
    return bytes;
}

unsigned extent(const std::string& bytes) {
    return bitmapFileExtent(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
}

const unsigned refused = ~0u;

}  // namespace

TEST(BitmapFileExtent, WhatTheHeadersPromise) {
    struct { const char* what; std::string bytes; unsigned extent; } rows[] = {
        // Rows of whole 32-bit words: 3 pixels of 24 bits take 12 bytes.
        {"24 bits, bottom-up", info(54, 3, 2, 24), 54 + 2 * 12},
        {"24 bits, top-down", info(54, 3, -2, 24), 54 + 2 * 12},
        {"8 bits: 256 colours unless counted", info(54 + 1024, 5, 1, 8), 54 + 1024 + 8},
        {"8 bits, 16 colours counted", info(54 + 64, 5, 1, 8, 0, 0, 16), 54 + 64 + 8},
        {"BI_BITFIELDS: three masks after BITMAPINFOHEADER, pixels after them", info(0, 2, 2, 16, 3), 54 + 12 + 2 * 4},
        {"BI_BITFIELDS in BITMAPV5HEADER: masks inside", info(14 + 124, 2, 2, 32, 3, 0, 0, 124), 14 + 124 + 16},
        {"BITMAPCOREHEADER: 3-byte colours", core(26 + 768, 4, 2, 8, 60), 26 + 768 + 2 * 4},
        {"RLE8: the bytes the header counts", info(54 + 1024, 640, 480, 8, 1, 10), 54 + 1024 + 10},
        {"PNG: the bytes the header counts", info(54, 640, 480, 0, 5, 100), 54 + 100},
        {"pixels far after the headers", info(1000, 1, 1, 24), 1000 + 4},
        {"a palette that ends after the pixels", info(54, 1, 1, 8, 0, 0, 0, 40, 54), 54 + 1024},
        // Refused whatever the file holds.
        {"100000 x 100000 pixels", info(54, 100000, 100000, 24), refused},
        {"the lowest height", info(54, 1, INT32_MIN, 24), refused},
        {"65535 bits a pixel", info(54, 1, 1, 65535), refused},
        {"a header of 4 GB", info(54, 1, 1, 24, 0, 0, 0, 0xFFFFFFFF), refused},
        {"a palette of 4 G colours", info(54, 1, 1, 8, 0, 0, 0xFFFFFFFF), refused},
        {"pixels that the loader would look for before the file", info(5, 1, 1, 24), refused},
        {"shorter than its headers", info(54, 1, 1, 24).substr(0, 53), refused},
    };
    for (const auto& row : rows) EXPECT_EQ(row.extent, extent(row.bytes)) << row.what;
}

class BitmapFile : public FakePlatformTest {};

TEST_F(BitmapFile, WholeOnlyWhenTheFileHoldsWhatItPromises) {
    const unsigned long long largest = largestBitmapFile;
    std::string whole = info(54, 3, 2, 24, 0, 0, 0, 40, 54 + 24);
    // Run-length encoded pixels of the count that makes the headers promise 64 MB.
    std::string promisingLargest = info(54 + 1024, 640, 480, 8, 1, largestBitmapFile - 54 - 1024);
    struct { const char* what; std::string start; unsigned long long size; bool whole; } rows[] = {
        {"all it promises", whole, whole.size(), true},
        {"one byte short", whole.substr(0, whole.size() - 1), whole.size() - 1, false},
        {"empty", "", 0, false},
        {"64 MB, all promised", promisingLargest, largest, true},
        {"64 MB and a byte, 78 bytes promised", whole, largest + 1, false},
        // Its size in 32 bits is 78.
        {"4 GB and 78 bytes, 78 promised", whole, (1ull << 32) + whole.size(), false},
    };
    for (const auto& row : rows) {
        fake.setFile("C:\\App\\s.bmp", row.start, row.size);
        EXPECT_EQ(row.whole, bitmapFileLooksWhole("C:\\App\\s.bmp")) << row.what;
    }
    EXPECT_FALSE(bitmapFileLooksWhole("C:\\App\\none.bmp"));
    // The headers decide, and the file's size: nothing more is read.
    EXPECT_LE(fake.largestRead, 1024);
}
