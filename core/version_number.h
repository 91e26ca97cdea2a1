// Java runtime version numbers: four signed 32-bit components, most
// significant first, read from texts such as "1.6.0_10" or "jre 5".
#pragma once

#include "text.h"

enum { versionFillMaximum = 65535 };

struct VersionNumber {
    int components[4];

    VersionNumber() : components{0, 0, 0, 0} {}
    VersionNumber(int a, int b, int c, int d) : components{a, b, c, d} {}

    // Every maximal run of ASCII digits is one component; any other bytes
    // separate. Components the text leaves out take fill. An empty text leaves
    // the version unchanged; a text without digits makes it 0.0.0.0. True when
    // the text held a digit. Runs wrap modulo 2^32 without error.
    bool parse(const char* text, int fill);
    // parse, then read in today's numbering, where "1.8.0_392" is 8.0.392:
    // a version whose first component is 1 and whose text gave a second one
    // loses the leading 1, and the freed last component takes fill.
    bool parseCurrent(const char* text, int fill);
    // -1, 0 or +1, comparing components as signed integers.
    int compare(const VersionNumber& other) const;
    bool equals(const VersionNumber& other) const { return compare(other) == 0; }
    bool isAllZero() const;
    // All four components 0 (no lower bound) or all 65535 (no upper bound).
    bool isUnspecified() const;
    // "1.6.0.10"; trailing components that are 0 or 65535 are left out, and a
    // version made only of those is "0.0.0.0".
    bool toText(String& out) const;
};

// The version that a runtime's "release" file gives in its JAVA_VERSION line
// (JAVA_VERSION="17.0.2"), in today's numbering. False when no such line
// holds a digit; out is then unchanged.
bool releaseVersion(const char* releaseText, VersionNumber& out);

// The phrase that names the accepted versions in the message for a missing
// runtime, such as "between 1.4.2 and 1.6".
bool requirementText(const VersionNumber& minimum, const VersionNumber& maximum, String& out);
