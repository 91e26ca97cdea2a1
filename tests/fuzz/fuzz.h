// What the fuzz targets share: a check that turns a broken property into a
// crash that libFuzzer keeps as an artifact, and the platform answers the core
// needs when it is built natively (fuzz_platform.cpp).
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

#include "text.h"

[[noreturn]] void fuzzFailed(const char* condition, const char* file, int line);

#define FUZZ_CHECK(condition) ((condition) ? (void)0 : fuzzFailed(#condition, __FILE__, __LINE__))

// What getModulePath answers, and how many messages the core has shown.
extern const char* fuzzModulePath;
extern int fuzzMessages;

// What environmentVariable answers for a name: a value, or null when the
// variable is not set. Null: nothing is set.
extern const char* (*fuzzEnvironment)(const char* name);

// Offsets of the characters of text, stepped with nextChar, followed by the
// offset of the terminating zero.
std::vector<size_t> characterStarts(const char* text);
