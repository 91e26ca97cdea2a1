// The splash picture: a BMP file, which the window draws, scaled to the
// screen's DPI, as it always did; or a PNG file, decoded by the system's own
// codecs (Windows Imaging Component) with its transparency, at the screen's
// DPI, which the system draws blended over what lies behind it.
#pragma once

#include <windows.h>

#include "splash_screen.h"

// Loads the picture that file names into bitmap. A BMP file is the bitmap
// that the system's image loader makes. A PNG file (by its extension, in any
// case) becomes a top-down 32-bit bitmap of premultiplied alpha, scaled from
// 96 DPI to the screen's (as this process sees it: 96 when it is not
// DPI-aware) by the codecs' Fant scaler; from 192 DPI (200 %) on,
// NAME@2x.png beside NAME.png is taken in its place, scaled from 192 DPI.
// translucent is set for a PNG. False, traced, when the file cannot be
// loaded: a BMP that bitmapFileLooksWhole refuses or that the image loader
// cannot read, a PNG that the codecs cannot decode, or a picture of more than
// largestPicturePixels pixels.
bool loadSplashPicture(const char* file, BitmapHandle& bitmap, bool& translucent);

// The screen's DPI as this process sees it.
int screenDpi();

// 4096 x 4096 pixels, 64 MB at 32 bits, before and after scaling.
const unsigned largestPicturePixels = 1u << 24;
