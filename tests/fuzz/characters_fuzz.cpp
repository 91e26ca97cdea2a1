// Character stepping under code page 932. The text is built from the input one
// character at a time, so its true boundaries are known: stepping from the
// start must visit exactly them, stepping from any byte must stay within the
// text, and findLastChar must answer the last boundary that holds the byte,
// never a trail byte that happens to equal it ('\\', '.', '"').
#include <string.h>

#include <memory>

#include "fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const char wanted = static_cast<char>(data[0]);
    std::vector<char> bytes;
    std::vector<size_t> boundaries;
    for (size_t i = 1; i < size && data[i] != 0; ++i) {
        boundaries.push_back(bytes.size());
        bytes.push_back(static_cast<char>(data[i]));
        // A lead byte takes the next byte as its trail, unless that is the end.
        if (isLeadByte(data[i]) && i + 1 < size && data[i + 1] != 0) bytes.push_back(static_cast<char>(data[++i]));
    }
    const size_t length = bytes.size();
    // Exactly the text and its zero, so that any read past it is caught.
    std::unique_ptr<char[]> text(new char[length + 1]);
    if (length) memcpy(text.get(), bytes.data(), length);
    text[length] = 0;
    const char* end = text.get() + length;

    std::vector<size_t> starts = characterStarts(text.get());
    boundaries.push_back(length);
    FUZZ_CHECK(starts == boundaries);

    for (const char* p = text.get(); p <= end; ++p) {
        const char* next = nextChar(p);
        if (p == end) {
            FUZZ_CHECK(next == end);
        } else {
            FUZZ_CHECK(next > p && next <= end && next - p <= 2);
        }
    }

    const char* found = findLastChar(text.get(), wanted);
    size_t expected = length;  // none
    for (size_t i = 0; i + 1 < boundaries.size(); ++i) {
        if (text[boundaries[i]] == wanted) expected = boundaries[i];
    }
    FUZZ_CHECK(found ? static_cast<size_t>(found - text.get()) == expected : expected == length);
    return 0;
}
