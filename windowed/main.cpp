// tandemw: the windowed launcher. It opens no console, tells every failure in
// an error message box and can show a splash screen while Java starts.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include "java_launcher.h"
#include "module_state.h"
#include "program.h"
#include "splash_screen.h"
#include "trace.h"
#include "vm_output.h"

namespace {

#ifdef TANDEM_BOX_TITLE
// A named build titles its boxes with the application's description. The
// build gives it in UTF-8, and the box shows it in UTF-16, so that it reads
// right whatever the system's code page; the message, in that code page, is
// converted as MessageBoxA would.
int messageBox(HWND owner, const char* message, UINT style) {
    WCHAR title[sizeof TANDEM_BOX_TITLE];
    int length = MultiByteToWideChar(CP_ACP, 0, message, -1, 0, 0);
    String text;
    if (!MultiByteToWideChar(CP_UTF8, 0, TANDEM_BOX_TITLE, -1, title, sizeof TANDEM_BOX_TITLE) || length <= 0 ||
        !text.reserve(length * static_cast<int>(sizeof(WCHAR))) ||
        !MultiByteToWideChar(CP_ACP, 0, message, -1, reinterpret_cast<WCHAR*>(text.data()), length)) {
        return MessageBoxA(owner, message, 0, style);
    }
    return MessageBoxW(owner, reinterpret_cast<WCHAR*>(text.data()), title, style);
}
#else
// No title of our own, so that the system shows its default one.
int messageBox(HWND owner, const char* message, UINT style) { return MessageBoxA(owner, message, 0, style); }
#endif

}  // namespace

void showError(WindowHandle owner, const char* message) {
    // Written to the error log first, which the box then names.
    String told;
    if (noteInErrorLog(message, told)) message = told.text();
    const UINT style = MB_OK | MB_ICONERROR;
    // The owner, the splash window, belongs to the splash thread. Windows
    // joins the input of the two threads while the box shows; Wine does not,
    // and the box then shows inactive and does not take the keyboard. Join
    // them for as long as the box shows.
    DWORD ownerThread = owner ? GetWindowThreadProcessId(owner, 0) : 0;
    bool joined = ownerThread && AttachThreadInput(GetCurrentThreadId(), ownerThread, TRUE);
    // The splash window shows without taking the focus; the box takes it,
    // with the splash window, as a box of the splash thread's own would.
    if (joined) SetForegroundWindow(owner);
    int answer = messageBox(owner, message, style);
    if (joined) AttachThreadInput(GetCurrentThreadId(), ownerThread, FALSE);
    // The splash window gives way by itself once the Java program shows a
    // window, so the owner may be gone; the box then stands on its own.
    // (Windows answers a dead owner with 0, Wine with -1.)
    if (answer <= 0 && owner) messageBox(0, message, style);
}

bool isCommandLineSpace(unsigned short unit) {
    WORD type = 0;
    return GetStringTypeW(CT_CTYPE1, reinterpret_cast<const WCHAR*>(&unit), 1, &type) && (type & C1_SPACE) != 0;
}

namespace {

// True when the argument, in UTF-16, is -nosplash or /nosplash.
bool switchesSplashOff(const StringList& arguments, int index) {
    static const char name[] = "nosplash";
    const int length = sizeof name - 1;
    const unsigned short* units = reinterpret_cast<const unsigned short*>(arguments.at(index));
    if (arguments.lengthAt(index) != 2 * (length + 1) || (units[0] != '-' && units[0] != '/')) return false;
    for (int i = 0; i < length; ++i) {
        if (units[i + 1] != name[i]) return false;
    }
    return true;
}

}  // namespace

void showSplashUnlessSwitchedOff(JavaLauncher& launcher, const SettingsFile& settings) {
    const StringList& arguments = launcher.programArguments;
    for (int i = 0; i < arguments.count(); ++i) {
        if (switchesSplashOff(arguments, i)) return;
    }
    launcher.splashScreen = showSplashScreen(settings, launcher.splashWindow);
}

bool vmOutputReachesUser() { return false; }

// The first thread's COM apartment may receive calls from other threads,
// as sent messages, while main runs.
void waitForThread(void* thread) { waitLettingSentMessagesThrough(&thread, 1); }

void destroySplashScreen(JavaLauncher& launcher) {
    deleteSplashScreen(launcher.splashScreen);
    launcher.splashScreen = 0;
    // Nothing may name the destroyed window as an owner any more.
    launcher.splashWindow = 0;
}

namespace {

// The thread's single-threaded COM apartment. It is left only when it was
// entered: a failed CoInitializeEx must not be balanced by CoUninitialize,
// which would undo an initialisation that somebody else made.
class ComApartment {
public:
    ComApartment() : entered_(false) {}
    ~ComApartment() { leave(); }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

    HRESULT enter() {
        HRESULT result = CoInitializeEx(0, COINIT_APARTMENTTHREADED);
        entered_ = SUCCEEDED(result);
        return result;
    }
    void leave() {
        if (entered_) CoUninitialize();
        entered_ = false;
    }

private:
    bool entered_;
};

bool startUp(HINSTANCE, ComApartment& apartment) {
    SetThreadLocale(GetSystemDefaultLCID());
    HRESULT result = apartment.enter();
    if (FAILED(result)) {
        notifyError(0, "COM error: %s (errno = %d).\n", "failed to initialize", static_cast<int>(result));
        return false;
    }
    // One call into user32 before any window exists, so that the thread is
    // known to the window manager from the start; its result means nothing.
    DefWindowProcA(0, WM_NULL, 0, 0);
    INITCOMMONCONTROLSEX controls;
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_BAR_CLASSES | ICC_COOL_CLASSES;
    InitCommonControlsEx(&controls);
    result = moduleState().application.init();
    if (FAILED(result)) {
        notifyError(0, "COM error: %s (errno = %d).\n", "failed to initialize module", static_cast<int>(result));
        return false;
    }
    return true;
}

// The launch record lives exactly as long as this call, so that it is
// destroyed (splash screen first, then the Java VM) before the module and the
// apartment are torn down.
int launch(HINSTANCE instance, ComApartment& apartment) {
    JavaLauncher launcher;
    // A start that a running instance took over ends with 0.
    if (!startUp(instance, apartment) || !launcher.prepare()) return launcher.handedOver ? 0 : -1;
    return launcher.run() == 0 ? 0 : -1;
}

}  // namespace

// The command-line tail and the show command are not used: the launcher reads
// the whole command line itself, and the splash screen has its own show command.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    ComApartment apartment;
    int exitCode = launch(instance, apartment);
    moduleState().application.term();
    apartment.leave();
    traceNumber("exit code", exitCode);
    finishErrorLog();
    return exitCode;
}

// The process starts here, without the C runtime's start-up code: nothing of
// it is needed, and leaving it out keeps the program small. The module state
// is constructed here for the same reason, and destroyed (unregistering its
// window classes) before the process ends.
extern "C" __attribute__((force_align_arg_pointer, externally_visible)) void tandemwStart() {
    int exitCode;
    {
        ModuleState module(GetModuleHandleA(0));
        exitCode = WinMain(module.instance, 0, const_cast<char*>(""), SW_SHOWDEFAULT);
    }
    ExitProcess(static_cast<UINT>(exitCode));
}
