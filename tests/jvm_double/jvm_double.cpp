// A stand-in for the VM library of a Java runtime (bin\<variant>\jvm.dll).
// The launcher loads it, creates the "VM" and calls main through JNI exactly
// as it would with a real runtime; the double writes what it was asked into
// jvm.log beside itself, and jvm.control beside itself makes chosen steps
// fail, or makes main (or the VM's start) behave as a windowed application's
// would: wait, show a window, show a message box. Every JNI function the launcher has no business calling ends the
// process with 99 after logging the slot, so a stray call never goes unseen.
//
// Built in variants by defines: TANDEM_DOUBLE_NO_CREATE and
// TANDEM_DOUBLE_NO_INIT leave out one export each; TANDEM_DOUBLE_DEPENDENCY
// names a function imported from another DLL, so that loading the library
// needs that DLL.
#define _JNI_IMPLEMENTATION_
#include <jni.h>
#include <windows.h>

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <utility>

#ifdef TANDEM_DOUBLE_DEPENDENCY
extern "C" __declspec(dllimport) int TANDEM_DOUBLE_DEPENDENCY(void);
#endif

namespace {

// ---------------------------------------------------------------- text

// One log line, built up before it is written in a single piece.
class Line {
public:
    Line() : text_(0), length_(0), capacity_(0) {}
    ~Line() { free(text_); }
    Line(const Line&) = delete;
    Line& operator=(const Line&) = delete;

    Line& add(const char* bytes, size_t count) {
        if (!reserve(length_ + count)) return *this;
        memcpy(text_ + length_, bytes, count);
        length_ += count;
        return *this;
    }
    Line& add(const char* text) { return add(text, strlen(text)); }
    Line& add(long long value) {
        char digits[24];
        int at = sizeof digits;
        unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value) : value;
        do {
            digits[--at] = static_cast<char>('0' + magnitude % 10);
            magnitude /= 10;
        } while (magnitude);
        if (value < 0) digits[--at] = '-';
        return add(digits + at, sizeof digits - at);
    }
    const char* bytes() const { return text_; }
    size_t length() const { return length_; }

private:
    bool reserve(size_t wanted) {
        if (wanted <= capacity_) return true;
        size_t capacity = capacity_ ? capacity_ * 2 : 128;
        while (capacity < wanted) capacity *= 2;
        char* grown = static_cast<char*>(realloc(text_, capacity));
        if (!grown) return false;
        text_ = grown;
        capacity_ = capacity;
        return true;
    }

    char* text_;
    size_t length_;
    size_t capacity_;
};

char* copyBytes(const char* bytes, size_t count) {
    char* copy = static_cast<char*>(malloc(count + 1));
    if (!copy) return 0;
    if (count) memcpy(copy, bytes, count);
    copy[count] = 0;
    return copy;
}

// ---------------------------------------------------------------- files beside the DLL

// Full path of this DLL, and its folder with the trailing backslash.
char modulePath[MAX_PATH * 4];
char moduleFolder[MAX_PATH * 4];

bool findOwnFolder() {
    if (moduleFolder[0]) return true;
    HMODULE self = 0;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&findOwnFolder), &self)) {
        return false;
    }
    DWORD length = GetModuleFileNameA(self, modulePath, sizeof modulePath);
    if (length == 0 || length >= sizeof modulePath) return false;
    DWORD slash = length;
    while (slash > 0 && modulePath[slash - 1] != '\\' && modulePath[slash - 1] != '/') --slash;
    memcpy(moduleFolder, modulePath, slash);
    moduleFolder[slash] = 0;
    return true;
}

bool pathBeside(const char* name, char* out, size_t size) {
    if (!findOwnFolder()) return false;
    size_t folder = strlen(moduleFolder), length = strlen(name);
    if (folder + length + 1 > size) return false;
    memcpy(out, moduleFolder, folder);
    memcpy(out + folder, name, length + 1);
    return true;
}

void writeHandle(HANDLE handle, const char* text) {
    if (!handle || handle == INVALID_HANDLE_VALUE) return;
    DWORD written;
    WriteFile(handle, text, static_cast<DWORD>(strlen(text)), &written, 0);
}

void writeStandardError(const char* text) { writeHandle(GetStdHandle(STD_ERROR_HANDLE), text); }

// The log stays open for the life of the process. Each line goes out with a
// single WriteFile, so nothing is held back when the process ends abruptly
// (ExitProcess from main-exits or from a stray call).
HANDLE logFile = INVALID_HANDLE_VALUE;

bool openLog() {
    if (logFile != INVALID_HANDLE_VALUE) return true;
    char path[sizeof moduleFolder + 16];
    if (!pathBeside("jvm.log", path, sizeof path)) return false;
    logFile = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0,
                          OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    return logFile != INVALID_HANDLE_VALUE;
}

// A test that cannot see what happened must not pass: a log that cannot be
// written ends the process with its own code.
// One line at a time: Wine puts two threads' appends at the same place.
void log(Line& line) {
    static SRWLOCK writing = SRWLOCK_INIT;
    line.add("\n", 1);
    DWORD written = 0;
    AcquireSRWLockExclusive(&writing);
    bool whole = openLog() && WriteFile(logFile, line.bytes(), static_cast<DWORD>(line.length()), &written, 0) &&
                 written == line.length();
    ReleaseSRWLockExclusive(&writing);
    if (!whole) {
        writeStandardError("double: cannot write jvm.log\n");
        ExitProcess(98);
    }
}

void log(const char* text) {
    Line line;
    line.add(text);
    log(line);
}

// A call the launcher should not make, or a call with arguments no VM would
// accept. Never returns, so that the caller's stack, whatever the number of
// arguments pushed, is never unwound through a mismatched convention.
__attribute__((noreturn)) void stop(Line& line) {
    log(line);
    ExitProcess(99);
}

__attribute__((noreturn)) void unexpectedCall(const char* what) {
    Line line;
    stop(line.add("unexpected call ").add(what));
}

__attribute__((noreturn)) void unexpectedEnvCall(size_t slot) {
    Line line;
    stop(line.add("unexpected call ").add(static_cast<long long>(slot)));
}

__attribute__((noreturn)) void unexpectedVmCall(size_t slot) {
    Line line;
    stop(line.add("unexpected call vm ").add(static_cast<long long>(slot)));
}

#define ENV_SLOT(member) (offsetof(JNINativeInterface_, member) / sizeof(void*))
#define VM_SLOT(member) (offsetof(JNIInvokeInterface_, member) / sizeof(void*))

// ---------------------------------------------------------------- behaviour switches

struct Switches {
    bool createFails;
    bool createFailsDirty;
    bool stringFails;
    bool utfFails;
    bool noClass;
    bool noMain;
    bool noMainQuiet;
    bool arrayFails;
    bool mainThrows;
    bool mainExits;
    DWORD mainExitCode;
    bool detachFails;
    // A library, below the runtime's bin folder, that main loads by its full
    // path the way the VM loads its own libraries late.
    char lateLibrary[64];
    // What a real application does in main (or the VM while it starts): each
    // logs the splash window's state as this process sees it.
    bool mainBox;
    bool mainWaits;
    DWORD mainWaitTime;
    // A main that runs until its standard input ends: a start still running
    // while a test starts another.
    bool mainReadsInput;
    bool mainWindow;
    DWORD mainWindowTime;
    bool createWindow;
    DWORD createWindowTime;
    // What a real VM does through the hooks the launcher gives it: words
    // through vfprintf, an end through exit or abort. "create-*" happen while
    // the VM starts, "main-*" once main runs.
    char says[128];
    bool createFailsSaying;
    bool createExits;
    DWORD createExitCode;
    bool createAborts;
    bool mainAborts;
    bool mainPrints;
    bool toStringThrows;
    bool logHooks;
    // java.vm.info without "sharing": a VM that maps no class-data archive.
    bool notSharing;
    // One more message of the VM's, that many bytes long, before its words.
    bool saysLong;
    DWORD saysLongLength;
    // A fatal error writes a crash report where -XX:ErrorFile= names it, and
    // names it on the standard output of a C runtime, as HotSpot does.
    bool crashReport;
    // What main's thread is: the stack it reserves, and its COM apartment.
    bool mainStack;
    bool mainApartment;
    // The current folder while the VM starts, where it would take a relative
    // class path from.
    bool logFolder;
    // The single instance method: one that throws, or none.
    bool methodThrows;
    bool noMethod;
    // The class list or recording that fast start's training options ask
    // for, written as the VM ends, as a real VM has it by then.
    bool writesTraining;
};

Switches switches;

bool parseNumber(const char* text, DWORD& out) {
    if (!*text) return false;
    unsigned long long value = 0;
    for (; *text; ++text) {
        if (*text < '0' || *text > '9') return false;
        value = value * 10 + (*text - '0');
        if (value > 0xFFFFFFFFull) return false;
    }
    out = static_cast<DWORD>(value);
    return true;
}

bool applySwitch(const char* word) {
    static const struct {
        const char* name;
        bool Switches::*flag;
    } flags[] = {
        {"create-fails", &Switches::createFails},   {"create-fails-dirty", &Switches::createFailsDirty},
        {"string-fails", &Switches::stringFails},   {"utf-fails", &Switches::utfFails},
        {"no-class", &Switches::noClass},           {"no-main", &Switches::noMain},
        {"no-main-quiet", &Switches::noMainQuiet},  {"array-fails", &Switches::arrayFails},
        {"main-throws", &Switches::mainThrows},     {"detach-fails", &Switches::detachFails},
        {"main-box", &Switches::mainBox},           {"create-aborts", &Switches::createAborts},
        {"main-aborts", &Switches::mainAborts},     {"main-prints", &Switches::mainPrints},
        {"to-string-throws", &Switches::toStringThrows}, {"log-hooks", &Switches::logHooks},
        {"create-fails-saying", &Switches::createFailsSaying}, {"main-stack", &Switches::mainStack},
        {"main-apartment", &Switches::mainApartment}, {"log-folder", &Switches::logFolder},
        {"crash-report", &Switches::crashReport}, {"main-reads-input", &Switches::mainReadsInput},
        {"method-throws", &Switches::methodThrows}, {"no-method", &Switches::noMethod},
        {"writes-training", &Switches::writesTraining}, {"not-sharing", &Switches::notSharing},
    };
    for (size_t i = 0; i < sizeof flags / sizeof flags[0]; ++i) {
        if (strcmp(word, flags[i].name) == 0) {
            switches.*flags[i].flag = true;
            return true;
        }
    }
    // The VM's words for the create-* and main-* switches ("says=" with no
    // spaces: one word of the control file).
    static const char says[] = "says=";
    if (strncmp(word, says, sizeof says - 1) == 0 && strlen(word + sizeof says - 1) < sizeof switches.says) {
        strcpy(switches.says, word + sizeof says - 1);
        return true;
    }
    static const char late[] = "load-late=";
    if (strncmp(word, late, sizeof late - 1) == 0 && strlen(word + sizeof late - 1) < sizeof switches.lateLibrary) {
        strcpy(switches.lateLibrary, word + sizeof late - 1);
        return true;
    }
    // Switches with a number: an exit code, or a time in milliseconds.
    static const struct {
        const char* prefix;
        bool Switches::*flag;
        DWORD Switches::*number;
    } numbered[] = {
        {"main-exits=", &Switches::mainExits, &Switches::mainExitCode},
        {"main-wait=", &Switches::mainWaits, &Switches::mainWaitTime},
        {"main-window=", &Switches::mainWindow, &Switches::mainWindowTime},
        {"create-window=", &Switches::createWindow, &Switches::createWindowTime},
        {"create-exits=", &Switches::createExits, &Switches::createExitCode},
        {"says-long=", &Switches::saysLong, &Switches::saysLongLength},
    };
    for (size_t i = 0; i < sizeof numbered / sizeof numbered[0]; ++i) {
        size_t length = strlen(numbered[i].prefix);
        if (strncmp(word, numbered[i].prefix, length) == 0 &&
            parseNumber(word + length, switches.*numbered[i].number)) {
            switches.*numbered[i].flag = true;
            return true;
        }
    }
    return false;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// jvm.control: one switch a line; a missing file means a normal run. A word
// the double does not know is a broken test, which the log then shows.
// (Unused in the variant without JNI_CreateJavaVM.)
__attribute__((unused)) void readSwitches() {
    memset(&switches, 0, sizeof switches);
    char path[sizeof moduleFolder + 16];
    if (!pathBeside("jvm.control", path, sizeof path)) return;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, 0);
    if (file == INVALID_HANDLE_VALUE) return;
    char text[4096];
    DWORD length = 0;
    BOOL read = ReadFile(file, text, sizeof text - 1, &length, 0);
    CloseHandle(file);
    if (!read) return;
    text[length] = 0;
    for (char* line = text; *line;) {
        char* end = line;
        while (*end && *end != '\n') ++end;
        char* next = *end ? end + 1 : end;
        while (end > line && isBlank(end[-1])) --end;
        *end = 0;
        while (isBlank(*line)) ++line;
        if (*line && !applySwitch(line)) {
            Line unknown;
            stop(unknown.add("unexpected control word ").add(line));
        }
        line = next;
    }
}

// ---------------------------------------------------------------- an application's windows

// user32 is loaded only when a switch asks for windows: loading it costs
// time at every start, and the timed runs of the launcher must not pay it.
template <typename Function>
Function user32Function(const char* name) {
    static HMODULE user32 = LoadLibraryA("user32.dll");
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(user32, name)));
}
#define USER32(name) user32Function<decltype(&name)>(#name)

// The launcher's splash window as this process sees it: visible, hidden or
// none.
const char* splashState() {
    HWND window = 0;
    while ((window = USER32(FindWindowExA)(0, window, "SplashScreenWindow", 0)) != 0) {
        DWORD process = 0;
        USER32(GetWindowThreadProcessId)(window, &process);
        if (process == GetCurrentProcessId()) return USER32(IsWindowVisible)(window) ? "visible" : "hidden";
    }
    return "none";
}

void logSplash(const char* moment) {
    Line line;
    log(line.add(moment).add(" splash=").add(splashState()));
}

// An application's main window: shown, and its messages pumped for the given
// time. "window splash=none after N ms" is logged the moment the splash window
// is gone, N counted from the moment the window was about to be shown; when it
// never goes, its state at the end is logged instead.
void showWindowFor(DWORD milliseconds) {
    WNDCLASSA windowClass;
    memset(&windowClass, 0, sizeof windowClass);
    windowClass.lpfnWndProc = USER32(DefWindowProcA);
    windowClass.hInstance = GetModuleHandleA(0);
    windowClass.hCursor = USER32(LoadCursorA)(0, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    windowClass.lpszClassName = "DoubleApplicationWindow";
    USER32(RegisterClassA)(&windowClass);
    const int width = 480, height = 320;
    HWND window = USER32(CreateWindowExA)(0, windowClass.lpszClassName, "Application", WS_OVERLAPPEDWINDOW,
                                  (USER32(GetSystemMetrics)(SM_CXSCREEN) - width) / 2,
                                  (USER32(GetSystemMetrics)(SM_CYSCREEN) - height) / 2, width, height, 0, 0,
                                  windowClass.hInstance, 0);
    if (!window) unexpectedCall("CreateWindowExA");
    DWORD started = GetTickCount();
    USER32(ShowWindow)(window, SW_SHOWNORMAL);
    USER32(UpdateWindow)(window);
    bool told = false;
    // Until the time is up, or somebody closed the window.
    while (GetTickCount() - started < milliseconds && USER32(IsWindow)(window)) {
        USER32(MsgWaitForMultipleObjects)(0, 0, FALSE, 10, QS_ALLINPUT);
        MSG message;
        while (USER32(PeekMessageA)(&message, 0, 0, 0, PM_REMOVE)) USER32(DispatchMessageA)(&message);
        if (!told && strcmp(splashState(), "none") == 0) {
            Line line;
            log(line.add("window splash=none after ").add(static_cast<long long>(GetTickCount() - started)).add(" ms"));
            told = true;
        }
    }
    if (!told) logSplash("window");
    if (USER32(IsWindow)(window)) USER32(DestroyWindow)(window);
}

// ---------------------------------------------------------------- objects and references

enum Kind { ClassKind, MethodKind, StringKind, ByteArrayKind, ObjectArrayKind, ThrowableKind, FrameKind, AnyKind };

// A Java object or method: classes and throwables carry their name in bytes,
// strings and byte arrays their bytes, object arrays their elements.
struct Object {
    Kind kind;
    Object* next;  // every object, so that method IDs can be checked
    char* bytes;
    jsize length;
    Object** elements;
    // Methods.
    Object* owner;
    char* signature;
    bool isStatic;
};

// A local reference: what the launcher holds. Deleting one leaves the object
// alive for whoever else refers to it (an array keeps its elements).
struct Reference {
    Object* object;
    bool deleted;
    Reference* next;
};

// GetStringUTFChars hands out copies; each must come back exactly once.
struct Chars {
    char* text;
    Object* string;
    Chars* next;
};

// A thread that the VM knows: the one that created it, and those that
// joined it since.
struct ThreadState {
    DWORD id;
    bool attached;
    // The exception pending on the thread, or null.
    Object* pending;
};

struct VmState {
    bool created;
    // The thread that created the VM.
    DWORD thread;
    ThreadState threads[8];
    // Held by every function of the environment while it runs: a thread
    // that joined the VM calls while main runs.
    CRITICAL_SECTION lock;
    Object* objects;
    Reference* references;
    Chars* chars;
    Object* stringClass;
    // The hooks the launcher gave with its options, or null.
    jint(JNICALL* vfprintfHook)(FILE*, const char*, va_list);
    void(JNICALL* exitHook)(jint);
    void(JNICALL* abortHook)();
};

VmState state;

JNINativeInterface_ envTable;
JNIInvokeInterface_ vmTable;
JNIEnv_ envObject;
JavaVM_ vmObject;

jint callPrintHook(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    jint written = state.vfprintfHook(static_cast<FILE*>(0), format, arguments);
    va_end(arguments);
    return written;
}

// The VM's words, one line at each '|' of switches.says: through the
// launcher's vfprintf hook when it gave one, else on standard error.
void vmSays() {
    if (switches.saysLong && state.vfprintfHook) {
        char* text = static_cast<char*>(malloc(switches.saysLongLength + 1));
        if (!text) unexpectedCall("malloc");
        // Letters, and a space after each 49 of them, so that a box can wrap it.
        for (DWORD i = 0; i < switches.saysLongLength; ++i) text[i] = static_cast<char>(i % 50 == 49 ? ' ' : 'a' + i % 26);
        text[switches.saysLongLength] = 0;
        callPrintHook("%s\n", text);
        free(text);
    }
    char line[sizeof switches.says + 1];
    const char* p = switches.says;
    for (;;) {
        size_t length = 0;
        while (p[length] && p[length] != '|') ++length;
        memcpy(line, p, length);
        line[length] = 0;
        if (state.vfprintfHook) {
            callPrintHook("%s\n", line);
        } else {
            writeStandardError(line);
            writeStandardError("\n");
        }
        if (!p[length]) return;
        p += length + 1;
    }
}

// The training file of -XX:DumpLoadedClassList= or -XX:AOTConfiguration=,
// and what it starts with: a class list's first line, or the magic number of
// JDK 25's recording.
char trainingFile[MAX_PATH];
const char* trainingStart;

void writeTraining() {
    if (!switches.writesTraining || !trainingFile[0]) return;
    HANDLE file = CreateFileA(trainingFile, GENERIC_WRITE, 0, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0);
    if (file == INVALID_HANDLE_VALUE) unexpectedCall("training file");
    DWORD written;
    WriteFile(file, trainingStart, static_cast<DWORD>(strlen(trainingStart)), &written, 0);
    CloseHandle(file);
    trainingFile[0] = 0;
}

// The VM ends the process, as System.exit does: the exit hook first, once
// the VM's files are written.
__attribute__((noreturn)) void vmExits(DWORD code) {
    writeTraining();
    if (state.exitHook) state.exitHook(static_cast<jint>(code));
    ExitProcess(code);
}

// The -XX:ErrorFile= that the launcher gave, if any.
char errorFile[MAX_PATH];

// The crash report where the VM would write it (the error file, %p left as
// it is), and its name on descriptor 1 of a C runtime: the universal one,
// which today's VMs use, where the process has it loaded.
void writeCrashReport() {
    HANDLE report = CreateFileA(errorFile, GENERIC_WRITE, 0, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, 0);
    if (report == INVALID_HANDLE_VALUE) unexpectedCall("crash report");
    writeHandle(report, "# the double's crash report\n");
    CloseHandle(report);
    HMODULE runtime = GetModuleHandleA("ucrtbase.dll");
    Line line;
    log(line.add("crash report, ucrtbase ").add(runtime ? "loaded" : "not loaded"));
    if (!runtime) runtime = LoadLibraryA("ucrtbase.dll");
    typedef int(__cdecl * WriteFunction)(int, const void*, unsigned);
    WriteFunction write = reinterpret_cast<WriteFunction>(reinterpret_cast<void*>(GetProcAddress(runtime, "_write")));
    if (!write) unexpectedCall("_write");
    Line banner;
    banner.add("# An error report file with more information is saved as:\n# ").add(errorFile).add("\n");
    write(1, banner.bytes(), static_cast<unsigned>(banner.length()));
}

// The VM aborts: its words, a number among them as the VM's formats have,
// then the abort hook; the process ends with 1.
__attribute__((noreturn)) void vmAborts() {
    vmSays();
    if (switches.crashReport) writeCrashReport();
    if (state.vfprintfHook) callPrintHook("Could not reserve enough space for %dKB object heap\n", 3145728);
    if (state.abortHook) state.abortHook();
    ExitProcess(1);
}

Object* newObject(Kind kind, const char* bytes, size_t length) {
    Object* object = static_cast<Object*>(calloc(1, sizeof(Object)));
    if (!object) return 0;
    object->kind = kind;
    object->bytes = copyBytes(bytes ? bytes : "", bytes ? length : 0);
    object->length = static_cast<jsize>(length);
    if (!object->bytes) {
        free(object);
        return 0;
    }
    object->next = state.objects;
    state.objects = object;
    return object;
}

jobject newReference(Object* object) {
    if (!object) return 0;
    Reference* reference = static_cast<Reference*>(calloc(1, sizeof(Reference)));
    if (!reference) return 0;
    reference->object = object;
    reference->next = state.references;
    state.references = reference;
    return reinterpret_cast<jobject>(reference);
}

Reference* findReference(const void* handle) {
    for (Reference* r = state.references; r; r = r->next) {
        if (r == handle) return r;
    }
    return 0;
}

// The object behind a live reference of the wanted kind; anything else is a
// launcher fault at that slot.
Object* deref(const void* handle, Kind kind, size_t slot) {
    Reference* reference = findReference(handle);
    if (!reference || reference->deleted || (kind != AnyKind && reference->object->kind != kind)) {
        unexpectedEnvCall(slot);
    }
    return reference->object;
}

Object* method(jmethodID id, size_t slot) {
    for (Object* o = state.objects; o; o = o->next) {
        if (o == reinterpret_cast<Object*>(id) && o->kind == MethodKind) return o;
    }
    unexpectedEnvCall(slot);
}

// The calling thread's state, made on its first call.
ThreadState& current() {
    DWORD id = GetCurrentThreadId();
    for (ThreadState& thread : state.threads) {
        if (thread.id == id) return thread;
    }
    for (ThreadState& thread : state.threads) {
        if (!thread.id) {
            thread.id = id;
            return thread;
        }
    }
    unexpectedCall("more threads than the double keeps");
}

// The environment's lock, from a call's start to its end (or to release()).
class Entered {
public:
    Entered() : held_(true) { EnterCriticalSection(&state.lock); }
    ~Entered() { release(); }
    Entered(const Entered&) = delete;
    Entered& operator=(const Entered&) = delete;
    void release() {
        if (held_) LeaveCriticalSection(&state.lock);
        held_ = false;
    }

private:
    bool held_;
};

void raise(const char* throwableClass) {
    Object* throwable = newObject(ThrowableKind, throwableClass, strlen(throwableClass));
    // Without memory for the throwable the double cannot report the failure
    // it was asked for; a stray log line is better than a silent pass.
    if (!throwable) unexpectedCall("raise");
    current().pending = throwable;
}

// Every function of the environment may only be called on a thread that is
// attached (the one that created the VM, or one that joined it), and (but
// for the few that JNI allows) never while an exception is pending. The
// caller holds the lock.
void enter(size_t slot, bool allowedWhilePending = false) {
    if (!state.created || !current().attached) unexpectedEnvCall(slot);
    if (current().pending && !allowedWhilePending) unexpectedEnvCall(slot);
}

// ---------------------------------------------------------------- the environment

const char stringClassName[] = "java/lang/String";

jclass JNICALL findClass(JNIEnv*, const char* name) {
    size_t slot = ENV_SLOT(FindClass);
    Entered entered;
    enter(slot);
    if (!name) unexpectedEnvCall(slot);
    if (strcmp(name, stringClassName) == 0) return static_cast<jclass>(newReference(state.stringClass));
    // The classes whose methods describe a throwable: not logged, so that
    // the log shows the classes of the launch.
    // And System, whose properties tell whether the VM maps a class cache.
    if (strcmp(name, "java/lang/Object") == 0 || strcmp(name, "java/lang/Throwable") == 0 ||
        strcmp(name, "java/lang/System") == 0) {
        return static_cast<jclass>(newReference(newObject(ClassKind, name, strlen(name))));
    }
    Line line;
    log(line.add("findclass ").add(name));
    if (switches.noClass) {
        raise("java/lang/NoClassDefFoundError");
        return 0;
    }
    return static_cast<jclass>(newReference(newObject(ClassKind, name, strlen(name))));
}

Object* newMethod(Object* owner, const char* name, const char* signature, bool isStatic) {
    Object* m = newObject(MethodKind, name, strlen(name));
    if (!m) return 0;
    m->signature = copyBytes(signature, strlen(signature));
    if (!m->signature) return 0;
    m->owner = owner;
    m->isStatic = isStatic;
    return m;
}

jmethodID JNICALL getMethodID(JNIEnv*, jclass type, const char* name, const char* signature) {
    size_t slot = ENV_SLOT(GetMethodID);
    Entered entered;
    enter(slot);
    Object* owner = deref(type, ClassKind, slot);
    if (!name || !signature) unexpectedEnvCall(slot);
    return reinterpret_cast<jmethodID>(newMethod(owner, name, signature, false));
}

jbyteArray JNICALL newByteArray(JNIEnv*, jsize length) {
    Entered entered;
    enter(ENV_SLOT(NewByteArray));
    if (length < 0) {
        raise("java/lang/NegativeArraySizeException");
        return 0;
    }
    Object* array = newObject(ByteArrayKind, 0, 0);
    if (!array) return 0;
    free(array->bytes);
    array->bytes = static_cast<char*>(calloc(length + 1, 1));
    if (!array->bytes) return 0;
    array->length = length;
    return static_cast<jbyteArray>(newReference(array));
}

void JNICALL setByteArrayRegion(JNIEnv*, jbyteArray handle, jsize start, jsize length, const jbyte* bytes) {
    size_t slot = ENV_SLOT(SetByteArrayRegion);
    Entered entered;
    enter(slot);
    Object* array = deref(handle, ByteArrayKind, slot);
    if (start < 0 || length < 0 || start > array->length - length) {
        raise("java/lang/ArrayIndexOutOfBoundsException");
        return;
    }
    if (length > 0 && !bytes) unexpectedEnvCall(slot);
    if (length > 0) memcpy(array->bytes + start, bytes, length);
}

jthrowable JNICALL exceptionOccurred(JNIEnv*) {
    Entered entered;
    enter(ENV_SLOT(ExceptionOccurred), true);
    return static_cast<jthrowable>(newReference(current().pending));
}

void JNICALL exceptionDescribe(JNIEnv*) {
    Entered entered;
    enter(ENV_SLOT(ExceptionDescribe), true);
    if (!current().pending) return;
    log("describe");
    writeStandardError("double: exception described\n");
    current().pending = 0;
}

void JNICALL exceptionClear(JNIEnv*) {
    Entered entered;
    enter(ENV_SLOT(ExceptionClear), true);
    current().pending = 0;
}

jboolean JNICALL exceptionCheck(JNIEnv*) {
    Entered entered;
    enter(ENV_SLOT(ExceptionCheck), true);
    return current().pending ? JNI_TRUE : JNI_FALSE;
}

jint JNICALL throwObject(JNIEnv*, jthrowable thrown) {
    size_t slot = ENV_SLOT(Throw);
    Entered entered;
    enter(slot);
    current().pending = deref(thrown, ThrowableKind, slot);
    return JNI_OK;
}

// Object.toString() of a throwable or a stack frame, and
// Throwable.getStackTrace(): twelve frames, more than the launcher shows.
jobject callObjectMethod(size_t slot, jobject handle, jmethodID id) {
    Entered entered;
    enter(slot);
    Object* self = deref(handle, AnyKind, slot);
    Object* m = method(id, slot);
    if (m->isStatic) unexpectedEnvCall(slot);
    bool toString = strcmp(m->bytes, "toString") == 0 && strcmp(m->signature, "()Ljava/lang/String;") == 0;
    if (toString && self->kind == ThrowableKind) {
        if (switches.toStringThrows) {
            raise("java/lang/UnsupportedOperationException");
            return 0;
        }
        Line text;
        for (jsize i = 0; i < self->length; ++i) text.add(self->bytes[i] == '/' ? "." : self->bytes + i, 1);
        text.add(": thrown by the double");
        return newReference(newObject(StringKind, text.bytes(), text.length()));
    }
    if (toString && self->kind == FrameKind) return newReference(newObject(StringKind, self->bytes, self->length));
    if (strcmp(m->bytes, "getStackTrace") == 0 && strcmp(m->signature, "()[Ljava/lang/StackTraceElement;") == 0 &&
        self->kind == ThrowableKind) {
        const jsize frames = 12;
        Object* array = newObject(ObjectArrayKind, 0, 0);
        if (!array) return 0;
        array->elements = static_cast<Object**>(calloc(frames, sizeof(Object*)));
        if (!array->elements) return 0;
        array->length = frames;
        for (jsize i = 0; i < frames; ++i) {
            Line frame;
            frame.add("com.example.App.step").add(static_cast<long long>(i)).add("(App.java:")
                .add(static_cast<long long>(i + 1)).add(")");
            array->elements[i] = newObject(FrameKind, frame.bytes(), frame.length());
        }
        return newReference(array);
    }
    unexpectedEnvCall(slot);
}

jobject JNICALL callObjectMethodV(JNIEnv*, jobject self, jmethodID id, va_list) {
    return callObjectMethod(ENV_SLOT(CallObjectMethodV), self, id);
}

jobject JNICALL callObjectMethodVariadic(JNIEnv*, jobject self, jmethodID id, ...) {
    return callObjectMethod(ENV_SLOT(CallObjectMethod), self, id);
}

jsize JNICALL getArrayLength(JNIEnv*, jarray handle) {
    size_t slot = ENV_SLOT(GetArrayLength);
    Entered entered;
    enter(slot);
    return deref(handle, ObjectArrayKind, slot)->length;
}

jobject JNICALL getObjectArrayElement(JNIEnv*, jobjectArray handle, jsize index) {
    size_t slot = ENV_SLOT(GetObjectArrayElement);
    Entered entered;
    enter(slot);
    Object* array = deref(handle, ObjectArrayKind, slot);
    if (index < 0 || index >= array->length) {
        raise("java/lang/ArrayIndexOutOfBoundsException");
        return 0;
    }
    return newReference(array->elements[index]);
}

// The double keeps strings as UTF-8; Java hands out UTF-16.
jsize utf16Units(const Object* string, jchar* out) {
    jsize count = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(string->bytes);
    const unsigned char* end = p + string->length;
    while (p < end) {
        unsigned long code = *p++;
        int more = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : 0;
        if (more) code &= 0x3F >> more;
        while (more-- > 0 && p < end) code = (code << 6) | (*p++ & 0x3F);
        if (code >= 0x10000) {
            if (out) out[count] = static_cast<jchar>(0xD800 + ((code - 0x10000) >> 10));
            ++count;
            code = 0xDC00 + ((code - 0x10000) & 0x3FF);
        }
        if (out) out[count] = static_cast<jchar>(code);
        ++count;
    }
    return count;
}

jsize JNICALL getStringLength(JNIEnv*, jstring handle) {
    size_t slot = ENV_SLOT(GetStringLength);
    Entered entered;
    enter(slot);
    return utf16Units(deref(handle, StringKind, slot), 0);
}

const jchar* JNICALL getStringChars(JNIEnv*, jstring handle, jboolean* isCopy) {
    size_t slot = ENV_SLOT(GetStringChars);
    Entered entered;
    enter(slot);
    Object* string = deref(handle, StringKind, slot);
    Chars* chars = static_cast<Chars*>(calloc(1, sizeof(Chars)));
    if (!chars) return 0;
    chars->text = static_cast<char*>(calloc(utf16Units(string, 0) + 1, sizeof(jchar)));
    if (!chars->text) return 0;
    utf16Units(string, reinterpret_cast<jchar*>(chars->text));
    chars->string = string;
    chars->next = state.chars;
    state.chars = chars;
    if (isCopy) *isCopy = JNI_TRUE;
    return reinterpret_cast<const jchar*>(chars->text);
}

void JNICALL releaseStringChars(JNIEnv*, jstring handle, const jchar* units) {
    size_t slot = ENV_SLOT(ReleaseStringChars);
    Entered entered;
    enter(slot, true);
    Object* string = deref(handle, StringKind, slot);
    for (Chars** link = &state.chars; *link; link = &(*link)->next) {
        Chars* chars = *link;
        if (chars->text == reinterpret_cast<const char*>(units) && chars->string == string) {
            *link = chars->next;
            free(chars->text);
            free(chars);
            return;
        }
    }
    unexpectedEnvCall(slot);
}

// The launcher only ever builds Strings from bytes: new String(byte[]). The
// C++ wrapper env->NewObject(...) reaches the table through NewObjectV, a C
// caller through NewObject itself; both come here.
jobject newString(size_t slot, jclass type, jmethodID constructor, va_list arguments) {
    Entered entered;
    enter(slot);
    Object* owner = deref(type, ClassKind, slot);
    Object* m = method(constructor, slot);
    if (owner != state.stringClass || m->owner != owner || m->isStatic || strcmp(m->bytes, "<init>") != 0 ||
        strcmp(m->signature, "([B)V") != 0) {
        unexpectedEnvCall(slot);
    }
    Object* bytes = deref(va_arg(arguments, jbyteArray), ByteArrayKind, slot);
    if (switches.stringFails) return 0;
    return newReference(newObject(StringKind, bytes->bytes, bytes->length));
}

// NewString: the launcher hands over UTF-16 that it decoded itself. The
// double keeps (and later logs) the text as UTF-8, so that the log shows the
// characters the Java program would receive.
jstring JNICALL newStringFromUnits(JNIEnv*, const jchar* units, jsize length) {
    size_t slot = ENV_SLOT(NewString);
    Entered entered;
    enter(slot);
    if (length < 0 || (length > 0 && !units)) unexpectedEnvCall(slot);
    if (switches.stringFails) return 0;
    Line text;
    for (jsize i = 0; i < length; ++i) {
        unsigned long code = units[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (units[++i] - 0xDC00);
        }
        char bytes[4];
        size_t count;
        if (code < 0x80) {
            bytes[0] = static_cast<char>(code);
            count = 1;
        } else if (code < 0x800) {
            bytes[0] = static_cast<char>(0xC0 | (code >> 6));
            bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
            count = 2;
        } else if (code < 0x10000) {
            bytes[0] = static_cast<char>(0xE0 | (code >> 12));
            bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
            count = 3;
        } else {
            bytes[0] = static_cast<char>(0xF0 | (code >> 18));
            bytes[1] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            bytes[3] = static_cast<char>(0x80 | (code & 0x3F));
            count = 4;
        }
        text.add(bytes, count);
    }
    return static_cast<jstring>(newReference(newObject(StringKind, text.bytes(), text.length())));
}

jobject JNICALL newObjectV(JNIEnv*, jclass type, jmethodID constructor, va_list arguments) {
    return newString(ENV_SLOT(NewObjectV), type, constructor, arguments);
}

jobject JNICALL newObjectVariadic(JNIEnv*, jclass type, jmethodID constructor, ...) {
    va_list arguments;
    va_start(arguments, constructor);
    jobject result = newString(ENV_SLOT(NewObject), type, constructor, arguments);
    va_end(arguments);
    return result;
}

void JNICALL deleteLocalRef(JNIEnv*, jobject handle) {
    size_t slot = ENV_SLOT(DeleteLocalRef);
    Entered entered;
    enter(slot, true);
    if (!handle) return;
    deref(handle, AnyKind, slot);
    findReference(handle)->deleted = true;
}

const char* JNICALL getStringUTFChars(JNIEnv*, jstring handle, jboolean* isCopy) {
    size_t slot = ENV_SLOT(GetStringUTFChars);
    Entered entered;
    enter(slot);
    Object* string = deref(handle, StringKind, slot);
    if (switches.utfFails) {
        raise("java/lang/OutOfMemoryError");
        return 0;
    }
    Chars* chars = static_cast<Chars*>(calloc(1, sizeof(Chars)));
    if (!chars) return 0;
    chars->text = copyBytes(string->bytes, string->length);
    if (!chars->text) {
        free(chars);
        return 0;
    }
    chars->string = string;
    chars->next = state.chars;
    state.chars = chars;
    if (isCopy) *isCopy = JNI_TRUE;
    return chars->text;
}

void JNICALL releaseStringUTFChars(JNIEnv*, jstring handle, const char* text) {
    size_t slot = ENV_SLOT(ReleaseStringUTFChars);
    Entered entered;
    enter(slot, true);
    Object* string = deref(handle, StringKind, slot);
    for (Chars** link = &state.chars; *link; link = &(*link)->next) {
        Chars* chars = *link;
        if (chars->text == text && chars->string == string) {
            *link = chars->next;
            free(chars->text);
            free(chars);
            return;
        }
    }
    unexpectedEnvCall(slot);
}

jmethodID JNICALL getStaticMethodID(JNIEnv*, jclass type, const char* name, const char* signature) {
    size_t slot = ENV_SLOT(GetStaticMethodID);
    Entered entered;
    enter(slot);
    Object* owner = deref(type, ClassKind, slot);
    if (!name || !signature) unexpectedEnvCall(slot);
    if (strcmp(name, "getProperty") == 0) return reinterpret_cast<jmethodID>(newMethod(owner, name, signature, true));
    Line line;
    log(line.add("getstaticmethod ").add(name).add(" ").add(signature));
    if (switches.noMethod && strcmp(name, "main") != 0) {
        raise("java/lang/NoSuchMethodError");
        return 0;
    }
    if (switches.noMain) {
        raise("java/lang/NoSuchMethodError");
        return 0;
    }
    if (switches.noMainQuiet) return 0;
    return reinterpret_cast<jmethodID>(newMethod(owner, name, signature, true));
}

jobjectArray JNICALL newObjectArray(JNIEnv*, jsize length, jclass elementType, jobject initial) {
    size_t slot = ENV_SLOT(NewObjectArray);
    Entered entered;
    enter(slot);
    deref(elementType, ClassKind, slot);
    Object* fill = initial ? deref(initial, AnyKind, slot) : 0;
    if (length < 0) {
        raise("java/lang/NegativeArraySizeException");
        return 0;
    }
    if (switches.arrayFails) {
        raise("java/lang/OutOfMemoryError");
        return 0;
    }
    Object* array = newObject(ObjectArrayKind, 0, 0);
    if (!array) return 0;
    array->elements = static_cast<Object**>(calloc(length + 1, sizeof(Object*)));
    if (!array->elements) return 0;
    array->length = length;
    for (jsize i = 0; i < length; ++i) array->elements[i] = fill;
    return static_cast<jobjectArray>(newReference(array));
}

void JNICALL setObjectArrayElement(JNIEnv*, jobjectArray handle, jsize index, jobject value) {
    size_t slot = ENV_SLOT(SetObjectArrayElement);
    Entered entered;
    enter(slot);
    Object* array = deref(handle, ObjectArrayKind, slot);
    Object* element = value ? deref(value, AnyKind, slot) : 0;
    if (index < 0 || index >= array->length) {
        raise("java/lang/ArrayIndexOutOfBoundsException");
        return;
    }
    array->elements[index] = element;
}

// Loads the late library by its full path (the double lies in
// bin\<variant>\, so bin is one folder up) and logs what its probe answers:
// "late 1" when its dependency came from bin, "late 2" when a planted copy
// was taken, "late failed <error>" when none was found.
void loadLate() {
    char path[sizeof moduleFolder + 80];
    if (!pathBeside("..\\", path, sizeof path) || strlen(path) + strlen(switches.lateLibrary) >= sizeof path) {
        unexpectedCall("load-late");
    }
    strcat(path, switches.lateLibrary);
    HMODULE library = LoadLibraryA(path);
    Line line;
    line.add("late ");
    if (!library) {
        log(line.add("failed ").add(static_cast<long long>(GetLastError())));
        return;
    }
    typedef int (*Probe)(void);
    Probe probe = reinterpret_cast<Probe>(reinterpret_cast<void*>(GetProcAddress(library, "tandem_late_probe")));
    if (!probe) unexpectedCall("tandem_late_probe");
    log(line.add(static_cast<long long>(probe())));
}

// "stack <bytes>": the stack that the calling thread reserves.
void logStack() {
    typedef void(WINAPI * Limits)(ULONG_PTR*, ULONG_PTR*);
    Limits limits = reinterpret_cast<Limits>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "GetCurrentThreadStackLimits")));
    if (!limits) unexpectedCall("GetCurrentThreadStackLimits");
    ULONG_PTR low = 0, high = 0;
    limits(&low, &high);
    Line line;
    log(line.add("stack ").add(static_cast<long long>(high - low)));
}

// "apartment <kind>": what a library that needs a multithreaded COM
// apartment finds on the calling thread. It asks for one: "none" when the
// thread was in no apartment, "multithreaded" when it was in that one
// already, "single-threaded" when it cannot change the thread's
// (RPC_E_CHANGED_MODE). ole32 is loaded only when asked, as user32 is.
void logApartment() {
    typedef HRESULT(WINAPI * Initialize)(void*, DWORD);
    typedef void(WINAPI * Uninitialize)();
    HMODULE ole32 = LoadLibraryA("ole32.dll");
    Initialize initialize = reinterpret_cast<Initialize>(reinterpret_cast<void*>(GetProcAddress(ole32, "CoInitializeEx")));
    Uninitialize uninitialize =
        reinterpret_cast<Uninitialize>(reinterpret_cast<void*>(GetProcAddress(ole32, "CoUninitialize")));
    if (!initialize || !uninitialize) unexpectedCall("CoInitializeEx");
    HRESULT result = initialize(0, COINIT_MULTITHREADED);
    if (SUCCEEDED(result)) uninitialize();
    Line line;
    log(line.add("apartment ").add(result == S_OK ? "none" : result == S_FALSE ? "multithreaded"
                                   : result == RPC_E_CHANGED_MODE ? "single-threaded" : "unknown"));
}

// main(String[]): logs what the Java program would receive. A null element
// logs as "arg <i>" without the space that an empty string leaves. As with
// NewObject, the C++ wrapper comes through the V slot.
void callMain(size_t slot, jclass type, jmethodID id, va_list arguments) {
    Entered entered;
    enter(slot);
    Object* owner = deref(type, ClassKind, slot);
    Object* m = method(id, slot);
    if (!m->isStatic || m->owner != owner) unexpectedEnvCall(slot);
    Object* array = deref(va_arg(arguments, jobjectArray), ObjectArrayKind, slot);

    // Any other method is the launcher's single instance method: "call
    // NAME COUNT" and the thread it runs on, the one that made the VM or
    // another.
    bool isMain = strcmp(m->bytes, "main") == 0;
    Line header;
    if (isMain) {
        header.add("main ").add(static_cast<long long>(array->length));
    } else {
        header.add("call ").add(m->bytes).add(" ").add(static_cast<long long>(array->length));
        header.add(GetCurrentThreadId() == state.thread ? " on main's thread" : " on another thread");
    }
    log(header);
    for (jsize i = 0; i < array->length; ++i) {
        Object* element = array->elements[i];
        if (element && element->kind != StringKind) unexpectedEnvCall(slot);
        Line line;
        line.add("arg ").add(static_cast<long long>(i));
        if (element) line.add(" ").add(element->bytes, element->length);
        log(line);
    }
    if (!isMain) {
        if (switches.methodThrows) raise("java/lang/IllegalStateException");
        return;
    }
    // main runs on while other threads call.
    entered.release();
    if (switches.lateLibrary[0]) loadLate();
    if (switches.mainStack) logStack();
    if (switches.mainApartment) logApartment();
    if (switches.mainWaits || switches.mainWindow || switches.mainBox) logSplash("main");
    if (switches.mainWaits) {
        // A main that waits without a window, and without pumping messages.
        Sleep(switches.mainWaitTime);
        logSplash("wait");
    }
    if (switches.mainReadsInput) {
        log("main reads its input");
        char buffer[256];
        DWORD read;
        while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, 0) && read > 0) {
        }
    }
    if (switches.mainWindow) showWindowFor(switches.mainWindowTime);
    if (switches.mainBox) {
        Line line;
        log(line.add("box ").add(static_cast<long long>(USER32(MessageBoxA)(0, "A box from main.", "App", MB_OK | MB_ICONINFORMATION))));
    }
    if (switches.mainPrints) {
        // What Java's System.out and System.err write: to the handles the
        // process has when the VM starts.
        writeHandle(GetStdHandle(STD_OUTPUT_HANDLE), "printed by main\n");
        writeHandle(GetStdHandle(STD_ERROR_HANDLE), "printed by main on System.err\n");
    }
    if (switches.mainAborts) vmAborts();
    if (switches.mainExits) vmExits(switches.mainExitCode);
    if (switches.mainThrows) raise("java/lang/RuntimeException");
}

void JNICALL callStaticVoidMethodV(JNIEnv*, jclass type, jmethodID id, va_list arguments) {
    callMain(ENV_SLOT(CallStaticVoidMethodV), type, id, arguments);
}

void JNICALL callStaticVoidMethodVariadic(JNIEnv*, jclass type, jmethodID id, ...) {
    va_list arguments;
    va_start(arguments, id);
    callMain(ENV_SLOT(CallStaticVoidMethod), type, id, arguments);
    va_end(arguments);
}

jstring JNICALL newStringUTF(JNIEnv*, const char* bytes) {
    size_t slot = ENV_SLOT(NewStringUTF);
    Entered entered;
    enter(slot);
    if (!bytes) unexpectedEnvCall(slot);
    return static_cast<jstring>(newReference(newObject(StringKind, bytes, strlen(bytes))));
}

// System.getProperty: only java.vm.info, "sharing" in it unless the switch
// says otherwise; logged, as what a launch asks of the VM.
jobject getProperty(size_t slot, jclass type, jmethodID id, va_list arguments) {
    Entered entered;
    enter(slot);
    deref(type, ClassKind, slot);
    Object* called = method(id, slot);
    Object* name = deref(va_arg(arguments, jobject), StringKind, slot);
    if (!called->isStatic || strcmp(called->bytes, "getProperty") != 0 || strcmp(name->bytes, "java.vm.info") != 0) {
        unexpectedEnvCall(slot);
    }
    log("vm info");
    const char* info = switches.notSharing ? "mixed mode" : "mixed mode, sharing";
    return newReference(newObject(StringKind, info, strlen(info)));
}

jobject JNICALL callStaticObjectMethodV(JNIEnv*, jclass type, jmethodID id, va_list arguments) {
    return getProperty(ENV_SLOT(CallStaticObjectMethodV), type, id, arguments);
}

jobject JNICALL callStaticObjectMethodVariadic(JNIEnv*, jclass type, jmethodID id, ...) {
    va_list arguments;
    va_start(arguments, id);
    jobject result = getProperty(ENV_SLOT(CallStaticObjectMethod), type, id, arguments);
    va_end(arguments);
    return result;
}

// ---------------------------------------------------------------- the VM

jint JNICALL destroyJavaVM(JavaVM*) {
    // Any thread may end the VM, attached or not, but only once.
    Entered entered;
    if (!state.created) unexpectedVmCall(VM_SLOT(DestroyJavaVM));
    log("destroy");
    writeTraining();
    state.created = false;
    for (ThreadState& thread : state.threads) thread.attached = false;
    return JNI_OK;
}

// "attach" or "attach daemon": a thread joins the VM, as the launcher's
// single instance joins the one for each later start.
jint attach(size_t slot, void** env, const char* what) {
    Entered entered;
    if (!state.created || !env || current().attached) unexpectedVmCall(slot);
    log(what);
    current().attached = true;
    *env = &envObject;
    return JNI_OK;
}

jint JNICALL attachCurrentThread(JavaVM*, void** env, void*) {
    return attach(VM_SLOT(AttachCurrentThread), env, "attach");
}

jint JNICALL attachCurrentThreadAsDaemon(JavaVM*, void** env, void*) {
    return attach(VM_SLOT(AttachCurrentThreadAsDaemon), env, "attach daemon");
}

jint JNICALL detachCurrentThread(JavaVM*) {
    Entered entered;
    if (!state.created || (GetCurrentThreadId() != state.thread && !current().attached)) {
        unexpectedVmCall(VM_SLOT(DetachCurrentThread));
    }
    log("detach");
    // A thread that leaves with an exception pending hands it to its
    // uncaught-exception handler, whose default describes it.
    if (current().pending) {
        log("uncaught");
        writeStandardError("double: exception described\n");
    }
    if (switches.detachFails) return JNI_ERR;
    current().attached = false;
    current().pending = 0;
    return JNI_OK;
}

// One stub per slot, each knowing its own index. They take no parameters and
// never return, which makes them safe under either calling convention.
template <size_t Slot>
void JNICALL strayEnvCall() {
    unexpectedEnvCall(Slot);
}

template <size_t Slot>
void JNICALL strayVmCall() {
    unexpectedVmCall(Slot);
}

typedef void(JNICALL* Stub)();

// memcpy rather than a store through void**: the slots are of many types.
template <size_t... Slot>
void fillEnvTable(JNINativeInterface_& table, std::index_sequence<Slot...>) {
    const Stub stubs[] = {&strayEnvCall<Slot>...};
    for (size_t i = 0; i < sizeof...(Slot); ++i) memcpy(reinterpret_cast<char*>(&table) + i * sizeof(Stub), &stubs[i], sizeof(Stub));
}

template <size_t... Slot>
void fillVmTable(JNIInvokeInterface_& table, std::index_sequence<Slot...>) {
    const Stub stubs[] = {&strayVmCall<Slot>...};
    for (size_t i = 0; i < sizeof...(Slot); ++i) memcpy(reinterpret_cast<char*>(&table) + i * sizeof(Stub), &stubs[i], sizeof(Stub));
}

static_assert(sizeof(JNINativeInterface_) % sizeof(Stub) == 0, "the JNIEnv table holds pointers only");
static_assert(sizeof(JNIInvokeInterface_) % sizeof(Stub) == 0, "the JavaVM table holds pointers only");


// (Unused in the variant without JNI_CreateJavaVM.)
__attribute__((unused)) void buildTables() {
    fillEnvTable(envTable, std::make_index_sequence<sizeof(JNINativeInterface_) / sizeof(Stub)>());
    envTable.FindClass = findClass;
    envTable.GetMethodID = getMethodID;
    envTable.NewByteArray = newByteArray;
    envTable.SetByteArrayRegion = setByteArrayRegion;
    envTable.ExceptionOccurred = exceptionOccurred;
    envTable.ExceptionDescribe = exceptionDescribe;
    envTable.NewObject = newObjectVariadic;
    envTable.NewObjectV = newObjectV;
    envTable.NewString = newStringFromUnits;
    envTable.DeleteLocalRef = deleteLocalRef;
    envTable.GetStringUTFChars = getStringUTFChars;
    envTable.NewStringUTF = newStringUTF;
    envTable.CallStaticObjectMethod = callStaticObjectMethodVariadic;
    envTable.CallStaticObjectMethodV = callStaticObjectMethodV;
    envTable.ReleaseStringUTFChars = releaseStringUTFChars;
    envTable.GetStaticMethodID = getStaticMethodID;
    envTable.NewObjectArray = newObjectArray;
    envTable.SetObjectArrayElement = setObjectArrayElement;
    envTable.CallStaticVoidMethod = callStaticVoidMethodVariadic;
    envTable.CallStaticVoidMethodV = callStaticVoidMethodV;
    envTable.ExceptionClear = exceptionClear;
    envTable.ExceptionCheck = exceptionCheck;
    envTable.Throw = throwObject;
    envTable.CallObjectMethod = callObjectMethodVariadic;
    envTable.CallObjectMethodV = callObjectMethodV;
    envTable.GetArrayLength = getArrayLength;
    envTable.GetObjectArrayElement = getObjectArrayElement;
    envTable.GetStringLength = getStringLength;
    envTable.GetStringChars = getStringChars;
    envTable.ReleaseStringChars = releaseStringChars;
    envObject.functions = &envTable;

    fillVmTable(vmTable, std::make_index_sequence<sizeof(JNIInvokeInterface_) / sizeof(Stub)>());
    vmTable.DestroyJavaVM = destroyJavaVM;
    vmTable.DetachCurrentThread = detachCurrentThread;
    vmTable.AttachCurrentThread = attachCurrentThread;
    vmTable.AttachCurrentThreadAsDaemon = attachCurrentThreadAsDaemon;
    vmObject.functions = &vmTable;
}

}  // namespace

#ifndef TANDEM_DOUBLE_NO_CREATE
extern "C" jint JNICALL JNI_CreateJavaVM(JavaVM** vm, void** env, void* args) {
    Line load;
    log(load.add("load ").add(findOwnFolder() ? modulePath : "?"));
#ifdef TANDEM_DOUBLE_DEPENDENCY
    TANDEM_DOUBLE_DEPENDENCY();
#endif
    readSwitches();
    // One VM per process, as with a real runtime.
    if (!vm || !env || !args || state.created) unexpectedCall("JNI_CreateJavaVM");

    const JavaVMInitArgs* arguments = static_cast<const JavaVMInitArgs*>(args);
    if (arguments->nOptions < 0 || (arguments->nOptions > 0 && !arguments->options)) {
        unexpectedCall("JNI_CreateJavaVM");
    }
    // The hooks are options with a function; the log lists the others, as
    // the launcher's settings made them, and the hooks only when asked.
    jint hooks = 0;
    for (jint i = 0; i < arguments->nOptions; ++i) {
        const JavaVMOption& option = arguments->options[i];
        if (!option.optionString) unexpectedCall("JNI_CreateJavaVM");
        void* function = option.extraInfo;
        if (strcmp(option.optionString, "vfprintf") == 0 && function) {
            memcpy(&state.vfprintfHook, &function, sizeof function);
        } else if (strcmp(option.optionString, "exit") == 0 && function) {
            memcpy(&state.exitHook, &function, sizeof function);
        } else if (strcmp(option.optionString, "abort") == 0 && function) {
            memcpy(&state.abortHook, &function, sizeof function);
        } else {
            continue;
        }
        ++hooks;
    }
    Line create;
    log(create.add("create version=")
            .add(static_cast<long long>(arguments->version))
            .add(" options=")
            .add(static_cast<long long>(arguments->nOptions - hooks))
            .add(" ignoreUnrecognized=")
            .add(static_cast<long long>(arguments->ignoreUnrecognized)));
    for (jint i = 0; i < arguments->nOptions; ++i) {
        const JavaVMOption& option = arguments->options[i];
        Line line;
        if (option.extraInfo) {
            if (switches.logHooks) log(line.add("hook ").add(option.optionString));
            continue;
        }
        log(line.add("option ").add(option.optionString));
        static const char errorFileOption[] = "-XX:ErrorFile=";
        if (strncmp(option.optionString, errorFileOption, sizeof errorFileOption - 1) == 0 &&
            strlen(option.optionString) < sizeof errorFile + sizeof errorFileOption - 1) {
            strcpy(errorFile, option.optionString + sizeof errorFileOption - 1);
        }
        static const struct {
            const char* prefix;
            const char* start;
        } trainings[] = {{"-XX:DumpLoadedClassList=", "# NOTE: Do not modify this file.\r\njava/lang/Shutdown\r\n"},
                         {"-XX:AOTConfiguration=", "\x7c\xa0\xfe\xca recording"}};
        for (const auto& training : trainings) {
            size_t length = strlen(training.prefix);
            if (strncmp(option.optionString, training.prefix, length) == 0 &&
                strlen(option.optionString + length) < sizeof trainingFile) {
                strcpy(trainingFile, option.optionString + length);
                trainingStart = training.start;
            }
        }
    }
    char folder[MAX_PATH];
    DWORD folderLength = GetCurrentDirectoryA(sizeof folder, folder);
    Line folderLine;
    if (switches.logFolder) log(folderLine.add("folder ").add(folderLength && folderLength < sizeof folder ? folder : "?"));
    if (switches.createFailsSaying) {
        vmSays();
        return JNI_ERR;
    }
    if (switches.createExits) {
        vmSays();
        vmExits(switches.createExitCode);
    }
    if (switches.createAborts) vmAborts();

    if (switches.createFails || switches.createFailsDirty) {
        // A failed VM that still wrote pointers: whoever uses them crashes.
        void* bogus = switches.createFailsDirty ? reinterpret_cast<void*>(static_cast<uintptr_t>(0x10)) : 0;
        *vm = static_cast<JavaVM*>(bogus);
        *env = bogus;
        return JNI_ERR;
    }

    // A VM that shows a window while it starts, as one given a splash
    // option of its own does.
    if (switches.createWindow) showWindowFor(switches.createWindowTime);

    InitializeCriticalSection(&state.lock);
    buildTables();
    state.stringClass = newObject(ClassKind, stringClassName, sizeof stringClassName - 1);
    if (!state.stringClass) return JNI_ENOMEM;
    state.created = true;
    state.thread = GetCurrentThreadId();
    current().attached = true;
    *vm = &vmObject;
    *env = &envObject;
    return JNI_OK;
}
#endif

#ifndef TANDEM_DOUBLE_NO_INIT
// The launcher only checks that this export exists.
extern "C" jint JNICALL JNI_GetDefaultJavaVMInitArgs(void*) {
    unexpectedCall("JNI_GetDefaultJavaVMInitArgs");
}
#endif
