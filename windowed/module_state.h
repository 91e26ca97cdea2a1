// Process-wide state of the windowed program: its own instance, the window
// classes it registered, and the application-module record that the start-up
// initialises. There is no C runtime start-up to run global constructors, so
// the entry point constructs one ModuleState object and destroys it again
// before the process ends.
#pragma once

#include <windows.h>

class SplashScreen;

// The application-module record: the main thread's id and the module's
// internal registry, which the start-up allocates and the tear-down releases.
class ApplicationModule {
public:
    ApplicationModule() : mainThreadId_(0), registry_(0) {}
    ~ApplicationModule() { term(); }
    ApplicationModule(const ApplicationModule&) = delete;
    ApplicationModule& operator=(const ApplicationModule&) = delete;

    // S_OK, or E_OUTOFMEMORY when the registry cannot be allocated.
    HRESULT init();
    // Safe on a module whose init failed or never ran, and safe twice.
    void term();

private:
    struct Registry;
    DWORD mainThreadId_;
    Registry* registry_;
};

// The window classes this process registered, unregistered when the module
// state is destroyed.
class WindowClassList {
public:
    WindowClassList() : count_(0) {}

    // The class is known under its name for instance after a true return:
    // either the system already had it, or it was registered and listed here.
    bool registerClass(const WNDCLASSEXA& windowClass);
    void unregisterAll(HINSTANCE instance);

private:
    // The program registers one class; a few slots leave room without
    // needing the heap.
    enum { capacity = 4 };
    const char* names_[capacity];
    int count_;
};

class ModuleState {
public:
    explicit ModuleState(HINSTANCE instance);
    ~ModuleState();
    ModuleState(const ModuleState&) = delete;
    ModuleState& operator=(const ModuleState&) = delete;

    HINSTANCE instance;
    WindowClassList windowClasses;
    ApplicationModule application;
    // The splash screen whose window CreateWindowExA is creating right now:
    // its window procedure adopts it on the window's first message, since the
    // window is created without a creation parameter. The splash thread sets
    // it, and registers its window class above, while the main thread waits
    // for the window: the two threads never use them at the same time.
    SplashScreen* windowBeingCreated;
};

// The module state of this process; valid while the entry point runs.
ModuleState& moduleState();
