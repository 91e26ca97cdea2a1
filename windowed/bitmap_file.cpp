#include "bitmap_file.h"

#include "platform.h"
#include "text.h"

namespace {

// Fields of the file, little-endian. (The compiler reads each with one load.)
unsigned field32(const unsigned char* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<unsigned>(p[3]) << 24; }

unsigned field16(const unsigned char* p) { return p[0] | p[1] << 8; }

}  // namespace

unsigned bitmapFileExtent(const unsigned char* start, int length) {
    // The file header and BITMAPINFOHEADER, whose fields are read whatever
    // the header; the oldest one (BITMAPCOREHEADER) is shorter, and then the
    // fields it lacks are read but not used.
    if (length < bitmapHeadersLength) return ~0u;
    unsigned headerSize = field32(start + 14);
    // BITMAPCOREHEADER holds unsigned 16-bit sizes and neither compression
    // nor a colour count; every later header starts as BITMAPINFOHEADER does.
    bool core = headerSize == 12;
    unsigned width = core ? field16(start + 18) : field32(start + 18);
    int height = core ? static_cast<int>(field16(start + 20)) : static_cast<int>(field32(start + 22));
    unsigned bitCount = field16(start + (core ? 24 : 28));
    unsigned compression = core ? 0 : field32(start + 30);
    unsigned colours = core ? 0 : field32(start + 46);
    if (colours == 0 && bitCount <= 8) colours = 1u << bitCount;
    // A negative height is a bitmap stored top-down.
    unsigned rows = height < 0 ? 0u - static_cast<unsigned>(height) : static_cast<unsigned>(height);
    // Every value is bounded before any is combined, so that no sum or
    // product below wraps: none exceeds 26 bits, and bitCount 6. (Bounds in
    // 32 bits take less code than 64-bit sums in the 32-bit program.)
    if ((headerSize | colours | width | rows | bitCount << 20) >> 26) return ~0u;
    // Three colour masks follow BITMAPINFOHEADER for BI_BITFIELDS; the later
    // headers hold their own.
    unsigned headersEnd =
        14 + headerSize + (headerSize == 40 && compression == 3 ? 12 : 0) + colours * (core ? 3 : 4);
    unsigned offset = field32(start + 10);
    if (offset == 0) offset = headersEnd;
    // Run-length encoded (1, 2), JPEG (4) and PNG (5) pixels take the bytes
    // that the header says; all others are rows of whole 32-bit words.
    unsigned long long pixels = compression - 1 < 2 || compression - 4 < 2
                                    ? field32(start + 34)
                                    : static_cast<unsigned long long>((width * bitCount + 31) / 32 * 4) * rows;
    // An offset inside the file header would make the loader's pointer wrap.
    if (offset - 14 >= largestBitmapFile || pixels >= largestBitmapFile) return ~0u;
    unsigned end = offset + static_cast<unsigned>(pixels);
    return end > headersEnd ? end : headersEnd;
}

// Kept out of its one caller, which the compiler then still folds into the
// splash thread: a smaller image.
__attribute__((noinline)) bool bitmapFileLooksWhole(const char* name) {
    // The loader looks for a relative name as SearchPath does: check the
    // very file that it reads.
    char found[2 * 260];
    if (searchFile(name, found, sizeof found)) name = found;
    unsigned long long size;
    String head;
    return fileSize(name, size) && size <= largestBitmapFile && readFileStart(name, bitmapHeadersLength, head) &&
           bitmapFileExtent(reinterpret_cast<const unsigned char*>(head.text()), head.length()) <= size;
}
