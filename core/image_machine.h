// The machine type of a Windows image (EXE or DLL), read from its headers: a
// process can load only libraries made for its own machine.
#pragma once

enum {
    machineI386 = 0x14C,
    machineAmd64 = 0x8664,
    machineArm64 = 0xAA64,
};

// The machine this program was built for.
#if defined(__i386__) || defined(_M_IX86)
enum { programMachine = machineI386 };
#elif defined(__aarch64__) || defined(_M_ARM64)
enum { programMachine = machineArm64 };
#else
enum { programMachine = machineAmd64 };
#endif

// How many bytes from the start of an image are read to find its machine.
enum { imageHeaderBytes = 1024 };

// The machine type of the image whose first length bytes are given, or 0
// when they are not the start of an image.
int imageMachine(const char* bytes, int length);

// What a user calls a machine type: "64-bit (x64)", "32-bit (x86)", "64-bit
// ARM (arm64)"; null for any other.
const char* machineName(int machine);
