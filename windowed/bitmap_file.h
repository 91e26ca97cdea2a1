// A splash bitmap file, checked before the system's image loader reads it:
// the loader trusts the file's headers, and reads past the end of a file
// that promises more than it holds (a bitmap cut short crashes it).
#pragma once

// Bitmap files larger than this are not shown: a picture of 4096 x 4096
// pixels of 32 bits takes 64 MB.
const unsigned largestBitmapFile = 1u << 26;

// How much of a file bitmapFileExtent reads: the file header and
// BITMAPINFOHEADER.
const int bitmapHeadersLength = 14 + 40;

// The number of bytes that the headers of a BMP file promise: the headers,
// colour masks and palette, and the pixels where the file header puts them.
// More than largestBitmapFile when the file is too short for its headers, or
// when anything in them is larger than that. start holds the first length
// bytes of the file.
unsigned bitmapFileExtent(const unsigned char* start, int length);

// True when the file that the image loader would open under this name holds
// everything its headers promise, within largestBitmapFile. A missing file, a
// folder, a file cut short, a file larger than largestBitmapFile: false.
bool bitmapFileLooksWhole(const char* name);

// The size of a file in bytes. False when there is nothing of that name.
// Supplied by the platform layer of the windowed program and by the unit
// tests.
bool fileSize(const char* path, unsigned long long& size);
