// The few operating system services the launch needs: the program's own path,
// the command line, settings files, file probes and the registry.
#pragma once

#include "error_report.h"
#include "text.h"

// The full path of the running executable. Reports and returns false when the
// path cannot be had.
bool getModulePath(String& out, WindowHandle owner);

// The command line of the process, program name included.
const char* processCommandLine();

// One value of a settings file; a missing file, section or key reads as "".
// False only when memory runs out.
bool readProfileString(const char* path, const char* section, const char* key, String& out);

// True when a file or directory of that path exists.
bool fileExists(const char* path);

// Owns one open registry key under HKEY_LOCAL_MACHINE, or none.
class RegistryKey {
public:
    RegistryKey() : handle_(0) {}
    ~RegistryKey() { close(); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Opens the key for reading; on failure the object holds no key.
    bool openLocalMachine(const char* path);
    // Reads a string value (REG_SZ or REG_EXPAND_SZ, unexpanded). The output
    // changes only when true is returned; a value stored without data, or of
    // another type, reads as false.
    bool readString(const char* name, String& out) const;
    // Names of the subkeys in the registry's order; empty when no key is held.
    bool subkeyNames(StringList& names) const;
    void close();

private:
    void* handle_;
};
