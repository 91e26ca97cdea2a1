// Deflated data, as a zip file keeps its entries, made whole again.
#pragma once

#include "text.h"

// Appends to out the data that length bytes of raw deflate data (no zlib or
// gzip header) stand for. False when the data is broken or cut short, when
// it would make more than limit bytes, or when memory runs out; out then
// holds what was made before.
bool inflate(const unsigned char* data, int length, int limit, String& out);
