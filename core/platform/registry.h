// Reading the registry.
#pragma once

#include "../text.h"

enum RegistryRoot { localMachine, currentUser };

// Owns one open registry key, or none.
class RegistryKey {
public:
    RegistryKey() : handle_(0) {}
    ~RegistryKey() { close(); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens the key for reading in the process's own view; on failure the
    // object holds no key.
    bool open(RegistryRoot root, const char* path);
    bool openLocalMachine(const char* path) { return open(localMachine, path); }
    // Reads a string value (REG_SZ or REG_EXPAND_SZ, unexpanded) that names
    // a path, narrowed as narrowPath does. The output is the value only when
    // true is returned; a value stored without data, of another type, or
    // that no narrow text names (the last system error is then
    // outsideCodePage) reads as false.
    bool readString(const char* name, String& out) const;
    // Appends the names of the subkeys in the registry's order; nothing when
    // no key is held. A name too long for the enumeration is passed over.
    bool subkeyNames(StringList& names) const;
    void close();

private:
    void* handle_;
};
