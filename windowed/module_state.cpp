#include "module_state.h"

#include <stdlib.h>

namespace {

ModuleState* current;

}  // namespace

// Guards the module's bookkeeping should a component ever use it from another
// thread; the launch itself never does.
struct ApplicationModule::Registry {
    CRITICAL_SECTION lock;
};

HRESULT ApplicationModule::init() {
    mainThreadId_ = GetCurrentThreadId();
    Registry* registry = static_cast<Registry*>(malloc(sizeof(Registry)));
    if (!registry) return E_OUTOFMEMORY;
    InitializeCriticalSection(&registry->lock);
    registry_ = registry;
    return S_OK;
}

void ApplicationModule::term() {
    if (!registry_) return;
    DeleteCriticalSection(&registry_->lock);
    free(registry_);
    registry_ = 0;
}

bool WindowClassList::registerClass(const WNDCLASSEXA& windowClass) {
    WNDCLASSEXA known;
    known.cbSize = sizeof known;
    if (GetClassInfoExA(windowClass.hInstance, windowClass.lpszClassName, &known)) return true;
    if (count_ == capacity || !RegisterClassExA(&windowClass)) return false;
    names_[count_++] = windowClass.lpszClassName;
    return true;
}

void WindowClassList::unregisterAll(HINSTANCE instance) {
    while (count_ > 0) UnregisterClassA(names_[--count_], instance);
}

ModuleState::ModuleState(HINSTANCE moduleInstance) : instance(moduleInstance), windowBeingCreated(0) {
    current = this;
}

ModuleState::~ModuleState() {
    windowClasses.unregisterAll(instance);
    current = 0;
}

ModuleState& moduleState() { return *current; }
