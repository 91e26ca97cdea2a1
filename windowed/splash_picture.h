// The splash picture, at the scale of the screen: a BMP file, drawn as it is,
// or a PNG file, decoded by the system's own codecs (Windows Imaging
// Component) with its transparency.
#pragma once

#include <windows.h>

#include "splash_screen.h"

// Loads the picture that file names into bitmap, scaled by the screen's DPI
// as this process sees it (96 in a process that is not DPI-aware): at 144
// DPI a picture of 40 x 30 pixels takes 60 x 45. From 192 DPI (200 %) on, a
// picture NAME@2x.EXT beside NAME.EXT is taken in its place, scaled from 192
// DPI. A BMP at its own DPI stays the bitmap that the system's image loader
// made; any other picture becomes a top-down 32-bit bitmap of premultiplied
// alpha (opaque for a BMP, scaled by the codecs' Fant scaler). translucent is
// set for a PNG. False when the
// file cannot be loaded: a BMP file that bitmapFileLooksWhole refuses, or
// that the system's image loader cannot read; a PNG file that the codecs
// cannot decode; a picture of more than largestPicturePixels pixels. The
// thread must be in a COM apartment for the codecs.
bool loadSplashPicture(const char* file, BitmapHandle& bitmap, bool& translucent);

// 4096 x 4096 pixels, 64 MB at 32 bits, before and after scaling.
const unsigned largestPicturePixels = 1u << 24;
