// The machine type of an image's first bytes.
//  - Never reads outside the bytes given (the address sanitizer watches a
//    copy of exactly that size).
//  - Non-zero only when the bytes start with "MZ" and the header offset at
//    0x3C leads, within the bytes, to "PE\0\0", and then it is the 16-bit
//    machine field that follows.
#include <string.h>

#include <vector>

#include "fuzz.h"
#include "image_machine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> bytes(data, data + size);
    int machine = imageMachine(bytes.data(), static_cast<int>(size));
    int expected = 0;
    if (size >= 0x40 && data[0] == 'M' && data[1] == 'Z') {
        uint32_t pe = static_cast<uint32_t>(data[0x3C]) | static_cast<uint32_t>(data[0x3D]) << 8 |
                      static_cast<uint32_t>(data[0x3E]) << 16 | static_cast<uint32_t>(data[0x3F]) << 24;
        if (pe <= size - 6 && memcmp(data + pe, "PE\0\0", 4) == 0) expected = data[pe + 4] | data[pe + 5] << 8;
    }
    FUZZ_CHECK(machine == expected);
    return 0;
}
