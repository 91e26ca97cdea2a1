#include "version_number.h"

#include "format.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isFill(int component) { return component == 0 || component == versionFillMaximum; }

// The number of digit runs read (at most four), or 0 when the text holds none.
int parseRuns(VersionNumber& version, const char* text, int fill) {
    if (*text == 0) return 0;
    int* components = version.components;
    for (int i = 0; i < 4; ++i) components[i] = 0;
    const char* p = text;
    while (*p && !isDigit(*p)) ++p;
    if (!*p) return 0;
    int k = 0;
    for (;;) {
        unsigned int value = 0;
        for (; isDigit(*p); ++p) value = value * 10u + static_cast<unsigned int>(*p - '0');
        components[k] = static_cast<int>(value);
        while (*p && !isDigit(*p)) ++p;
        if (!*p) break;
        if (++k == 4) return 4;
    }
    for (int i = k + 1; i < 4; ++i) components[i] = fill;
    return k + 1;
}

}  // namespace

bool VersionNumber::parse(const char* text, int fill) { return parseRuns(*this, text, fill) > 0; }

bool VersionNumber::parseCurrent(const char* text, int fill) {
    int runs = parseRuns(*this, text, fill);
    if (runs >= 2 && components[0] == 1) {
        for (int i = 0; i < 3; ++i) components[i] = components[i + 1];
        components[3] = fill;
    }
    return runs > 0;
}

int VersionNumber::compare(const VersionNumber& other) const {
    for (int i = 0; i < 4; ++i) {
        if (components[i] < other.components[i]) return -1;
        if (components[i] > other.components[i]) return 1;
    }
    return 0;
}

bool VersionNumber::isAllZero() const {
    return components[0] == 0 && components[1] == 0 && components[2] == 0 && components[3] == 0;
}

bool VersionNumber::isUnspecified() const {
    if (isAllZero()) return true;
    for (int i = 0; i < 4; ++i) {
        if (components[i] != versionFillMaximum) return false;
    }
    return true;
}

bool VersionNumber::toText(String& out) const {
    int last = 3;
    while (last >= 0 && isFill(components[last])) --last;
    if (last < 0) return out.assign("0.0.0.0");
    out.clear();
    String piece;
    for (int i = 0; i <= last; ++i) {
        if (!formatMessage(piece, i == 0 ? "%d" : ".%d", "", components[i]) || !out.append(piece.text(), piece.length())) {
            return false;
        }
    }
    return true;
}

bool requirementText(const VersionNumber& minimum, const VersionNumber& maximum, String& out) {
    bool lowFree = minimum.isUnspecified();
    bool highFree = maximum.isUnspecified();
    if (lowFree && highFree) return out.assign("latest version");
    String low, high;
    if (!minimum.toText(low) || !maximum.toText(high)) return false;
    // Two bounds that differ name both: the first through the format, the
    // second appended.
    bool both = !lowFree && !highFree && !minimum.equals(maximum);
    const char* format = lowFree ? "maximum %s" : highFree ? "minimum %s" : both ? "between %s and " : "version %s is required";
    return formatMessage(out, format, lowFree ? high.text() : low.text(), 0) &&
           (!both || out.append(high.text(), high.length()));
}

bool releaseVersion(const char* releaseText, VersionNumber& out) {
    static const char key[] = "JAVA_VERSION=";
    for (const char* line = releaseText; *line;) {
        const char* end = line;
        while (*end && *end != '\n' && *end != '\r') ++end;
        const char* p = line;
        const char* k = key;
        while (*k && p < end && *p == *k) ++p, ++k;
        if (!*k) {
            String value;
            VersionNumber version;
            if (!value.assign(p, static_cast<int>(end - p)) || !version.parseCurrent(value.text(), 0)) return false;
            out = version;
            return true;
        }
        line = *end ? end + 1 : end;
    }
    return false;
}
