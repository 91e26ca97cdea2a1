#include "image_machine.h"

namespace {

unsigned int littleEndian(const unsigned char* p, int count) {
    unsigned int value = 0;
    while (count-- > 0) value = (value << 8) | p[count];
    return value;
}

}  // namespace

const char* machineName(int machine) {
    return machine == machineAmd64   ? "64-bit (x64)"
           : machine == machineI386  ? "32-bit (x86)"
           : machine == machineArm64 ? "64-bit ARM (arm64)"
                                     : 0;
}

int imageMachine(const char* bytes, int length) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    // The DOS header names where the PE header starts; the machine follows
    // its "PE\0\0" signature.
    if (length < 0x40 || p[0] != 'M' || p[1] != 'Z') return 0;
    unsigned int pe = littleEndian(p + 0x3C, 4);
    if (pe > static_cast<unsigned int>(length) - 6) return 0;
    if (littleEndian(p + pe, 4) != 0x4550) return 0;
    return static_cast<int>(littleEndian(p + pe + 4, 2));
}
