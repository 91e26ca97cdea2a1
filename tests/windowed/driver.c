/* windowed_driver.exe run TIMEOUT_MS HEXCOMMANDLINE [HOLD_MS [SCREEN.bmp|- [LOG]]]
 * windowed_driver.exe metrics
 * windowed_driver.exe screen SCREEN.bmp
 * windowed_driver.exe twice TIMEOUT_MS HEXCOMMANDLINE1 HEXCOMMANDLINE2 [splash] [forge] [await FILE HEXTEXT]
 *                                                                  (see twice below)
 * windowed_driver.exe backdrop MS     (see backdrop below)
 *
 * run: starts the command line (hexadecimal bytes, passed to CreateProcessA
 * exactly) in the current folder and watches the top-level windows of that
 * process until it ends. Each error box ("#32770") is read, then watched for
 * whether the splash window stays (a box the splash owns, for half a second)
 * or goes (any other box, up to five seconds), then its OK button is pressed
 * HOLD_MS later; with SCREEN.bmp, the screen is saved there as a 24-bit bitmap
 * before the first box is closed. LOG names a file (the VM double's log) whose
 * last line is read when a box is first seen. The splash window
 * ("SplashScreenWindow") is read at every look and printed whenever what was
 * read changed, so the last splash line before a box line is its state while
 * the box shows. While a splash window exists it is probed five times a
 * second, from this other process: does it answer a message within half a
 * second, and does it repaint within half a second after being invalidated.
 * Other visible top-level windows of the process are printed once when seen.
 * A 64-bit driver sees the windows of 32-bit and 64-bit programs alike.
 * metrics: the full-screen area that a program centres its splash on.
 * screen: saves the screen.
 *
 * Output, one fact a line, "key value", numbers in decimal, flushed at once:
 *   splash class=.. style=.. exstyle=.. classstyle=.. rect=l,t,r,b owner=.. visible=.. title=<hex>
 *   gone splash                  (the splash window seen before no longer exists)
 *   window class=.. rect=l,t,r,b (another visible top-level window of the process)
 *   box n=.. splash=0|1 owner=none|splash|other caption=active|inactive|other title=<hex> text=<hex>
 *       icon=error|warning|information|question|other|none buttons=<hex>[,<hex>..] rect=l,t,r,b log=<hex>
 *       (splash: whether a splash window was there after the watch)
 *   probes n=.. answered=.. painted=..
 *   exit <full 32-bit exit code>      or     timeout
 *   fullscreen <cx> <cy>
 * Texts are hexadecimal bytes ("-" when empty), so that line feeds and blanks
 * survive. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

static DWORD targetProcess;

struct Found {
    HWND splash;
    HWND box;
};

/* Other windows of the program, each printed once. */
static HWND knownWindows[64];
static int knownCount;

static void noteWindow(HWND window, const char* name) {
    for (int i = 0; i < knownCount; ++i) {
        if (knownWindows[i] == window) return;
    }
    if (knownCount == sizeof knownWindows / sizeof knownWindows[0]) return;
    knownWindows[knownCount++] = window;
    RECT rect;
    GetWindowRect(window, &rect);
    printf("window class=%s rect=%ld,%ld,%ld,%ld\n", name, rect.left, rect.top, rect.right, rect.bottom);
}

static BOOL CALLBACK findWindows(HWND window, LPARAM data) {
    struct Found* found = (struct Found*)data;
    DWORD process = 0;
    char name[64];
    GetWindowThreadProcessId(window, &process);
    if (process != targetProcess || !GetClassNameA(window, name, sizeof name)) return TRUE;
    if (strcmp(name, "SplashScreenWindow") == 0) {
        if (!found->splash) found->splash = window;
    } else if (strcmp(name, "#32770") == 0) {
        if (!found->box && IsWindowVisible(window)) found->box = window;
    } else if (IsWindowVisible(window)) {
        noteWindow(window, name);
    }
    return TRUE;
}

static HWND findSplash(void) {
    struct Found found = {0, 0};
    EnumWindows(findWindows, (LPARAM)&found);
    return found.splash;
}

/* Does the splash window answer, and repaint, from another process? A probe
 * of a window that was destroyed meanwhile does not count. */
static int probes, answered, painted;

static void probe(HWND splash) {
    DWORD_PTR result;
    BOOL answer = SendMessageTimeoutA(splash, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 500, &result) != 0;
    BOOL paint = FALSE;
    if (answer) {
        InvalidateRect(splash, 0, FALSE);
        DWORD started = GetTickCount();
        while (!(paint = !GetUpdateRect(splash, 0, FALSE)) && GetTickCount() - started < 500) Sleep(10);
    }
    if (!IsWindow(splash)) return;
    ++probes;
    answered += answer;
    painted += paint;
}

static void printHex(const char* text) {
    if (!*text) putchar('-');
    for (; *text; ++text) printf("%02x", (unsigned char)*text);
}

static void describeSplash(HWND splash, char* out, size_t size) {
    char name[64] = "", title[256] = "", titleHex[513] = "-";
    RECT rect;
    GetClassNameA(splash, name, sizeof name);
    GetWindowTextA(splash, title, sizeof title);
    GetWindowRect(splash, &rect);
    for (size_t i = 0; title[i]; ++i) sprintf(titleHex + 2 * i, "%02x", (unsigned char)title[i]);
    snprintf(out, size, "splash class=%s style=%lu exstyle=%lu classstyle=%lu rect=%ld,%ld,%ld,%ld owner=%s visible=%d title=%s",
             name, (unsigned long)GetWindowLongA(splash, GWL_STYLE), (unsigned long)GetWindowLongA(splash, GWL_EXSTYLE),
             (unsigned long)GetClassLongA(splash, GCL_STYLE), rect.left, rect.top, rect.right, rect.bottom,
             GetWindow(splash, GW_OWNER) ? "some" : "none", IsWindowVisible(splash) ? 1 : 0, titleHex);
}

/* A 32 x 32 picture: either what the screen shows at a point, or an icon
 * drawn on a given background. */
struct Picture {
    DWORD pixels[32 * 32];
};

static BOOL draw(struct Picture* out, HICON icon, DWORD background, POINT screen) {
    BITMAPINFO info;
    ZeroMemory(&info, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 32;
    info.bmiHeader.biHeight = -32;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = 0;
    HDC context = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateDIBSection(context, &info, DIB_RGB_COLORS, &bits, 0, 0);
    BOOL drawn = FALSE;
    if (context && bitmap) {
        HGDIOBJ kept = SelectObject(context, bitmap);
        if (icon) {
            for (int i = 0; i < 32 * 32; ++i) ((DWORD*)bits)[i] = background;
            drawn = DrawIconEx(context, 0, 0, icon, 32, 32, 0, 0, DI_NORMAL);
        } else {
            HDC desktop = GetDC(0);
            drawn = BitBlt(context, 0, 0, 32, 32, desktop, screen.x, screen.y, SRCCOPY);
            ReleaseDC(0, desktop);
        }
        GdiFlush();
        for (int i = 0; i < 32 * 32; ++i) out->pixels[i] = ((DWORD*)bits)[i] & 0xffffff;
        SelectObject(context, kept);
    }
    if (bitmap) DeleteObject(bitmap);
    if (context) DeleteDC(context);
    return drawn;
}

/* Which system icon the box's icon control shows. Icon handles do not cross
 * processes under Wine, so the control's pixels on the screen are compared
 * with the system's icons drawn here on the same background. */
static const char* iconName(HWND control) {
    static const struct {
        LPCSTR id;
        const char* name;
    } icons[] = {{IDI_HAND, "error"}, {IDI_EXCLAMATION, "warning"}, {IDI_ASTERISK, "information"},
                 {IDI_QUESTION, "question"}};
    static struct Picture seen, candidate;
    RECT rect;
    if (!SendMessageA(control, STM_GETICON, 0, 0)) return "none";
    if (!GetWindowRect(control, &rect)) return "unreadable";
    POINT corner = {rect.left, rect.top};
    if (!draw(&seen, 0, 0, corner)) return "unreadable";
    for (size_t i = 0; i < sizeof icons / sizeof icons[0]; ++i) {
        if (draw(&candidate, LoadIconA(0, icons[i].id), seen.pixels[0], corner) &&
            memcmp(&seen, &candidate, sizeof seen) == 0) {
            return icons[i].name;
        }
    }
    return "other";
}

struct Controls {
    char buttons[512];
    HWND okButton;
    const char* icon;
};

static BOOL CALLBACK readControl(HWND control, LPARAM data) {
    struct Controls* controls = (struct Controls*)data;
    char name[64], text[64] = "";
    if (!GetClassNameA(control, name, sizeof name) || !IsWindowVisible(control)) return TRUE;
    LONG style = GetWindowLongA(control, GWL_STYLE);
    if (_stricmp(name, "Button") == 0) {
        GetWindowTextA(control, text, sizeof text);
        size_t used = strlen(controls->buttons);
        if (used) controls->buttons[used++] = ',';
        for (const char* p = text; *p && used + 3 < sizeof controls->buttons; ++p) {
            used += sprintf(controls->buttons + used, "%02x", (unsigned char)*p);
        }
        if (GetDlgCtrlID(control) == IDOK) controls->okButton = control;
    } else if (_stricmp(name, "Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
        controls->icon = iconName(control);
    }
    return TRUE;
}

/* The whole screen as Windows draws it, saved as a 24-bit BMP file. */
static BOOL saveScreen(const char* path) {
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    int stride = (width * 3 + 3) & ~3;
    BITMAPINFO info;
    ZeroMemory(&info, sizeof info);
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biSizeImage = (DWORD)(stride * height);
    void* bits = 0;
    HDC screen = GetDC(0);
    HDC context = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(context, &info, DIB_RGB_COLORS, &bits, 0, 0);
    BOOL saved = FALSE;
    if (context && bitmap) {
        HGDIOBJ kept = SelectObject(context, bitmap);
        if (BitBlt(context, 0, 0, width, height, screen, 0, 0, SRCCOPY)) {
            GdiFlush();
            BITMAPFILEHEADER file;
            ZeroMemory(&file, sizeof file);
            file.bfType = 0x4D42;
            file.bfOffBits = sizeof file + sizeof info.bmiHeader;
            file.bfSize = file.bfOffBits + info.bmiHeader.biSizeImage;
            FILE* out = fopen(path, "wb");
            if (out) {
                saved = fwrite(&file, sizeof file, 1, out) == 1 && fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, out) == 1 &&
                        fwrite(bits, info.bmiHeader.biSizeImage, 1, out) == 1;
                saved = fclose(out) == 0 && saved;
            }
        }
        SelectObject(context, kept);
    }
    if (bitmap) DeleteObject(bitmap);
    if (context) DeleteDC(context);
    ReleaseDC(0, screen);
    return saved;
}

/* The last line of a file, or "" when there is none. */
static const char* lastLine(const char* path) {
    static char text[65536];
    size_t length = 0;
    FILE* file = path ? fopen(path, "rb") : 0;
    if (file) {
        length = fread(text, 1, sizeof text - 1, file);
        fclose(file);
    }
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) --length;
    text[length] = 0;
    size_t start = length;
    while (start > 0 && text[start - 1] != '\n') --start;
    return text + start;
}

/* Whether the box's caption shows it active: its colour in the middle of the
 * caption bar, right of the short title. */
static const char* captionState(HWND box) {
    RECT rect;
    GetWindowRect(box, &rect);
    HDC screen = GetDC(0);
    COLORREF seen = GetPixel(screen, (rect.left + rect.right) / 2,
                             rect.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2);
    ReleaseDC(0, screen);
    if (seen == GetSysColor(COLOR_ACTIVECAPTION)) return "active";
    return seen == GetSysColor(COLOR_INACTIVECAPTION) ? "inactive" : "other";
}

static void readAndCloseBox(HWND box, int number, HWND splash, DWORD hold, const char* screenFile, const char* log) {
    char title[256] = "", text[4096] = "";
    const char* logged = lastLine(log);
    struct Controls controls;
    GetWindowTextA(box, title, sizeof title);
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    /* The box may not be painted yet when it is first seen. */
    for (int attempt = 0; attempt < 100; ++attempt) {
        memset(&controls, 0, sizeof controls);
        controls.icon = "none";
        EnumChildWindows(box, readControl, (LPARAM)&controls);
        if (strcmp(controls.icon, "other") != 0 && strcmp(controls.icon, "unreadable") != 0) break;
        Sleep(50);
    }
    HWND owner = GetWindow(box, GW_OWNER);
    printf("box n=%d", number);
    /* The launcher's own box must leave the splash in place (half a second is
     * ten looks of its thread); any other box must see it go. */
    DWORD watched = GetTickCount(), watch = owner && owner == splash ? 500 : 5000;
    HWND left = splash;
    while (left && GetTickCount() - watched < watch) {
        Sleep(20);
        left = findSplash();
    }
    printf(" splash=%d owner=%s caption=%s title=", left ? 1 : 0,
           !owner ? "none" : owner == splash ? "splash" : "other", captionState(box));
    printHex(title);
    printf(" text=");
    printHex(text);
    RECT rect;
    GetWindowRect(box, &rect);
    printf(" icon=%s buttons=%s rect=%ld,%ld,%ld,%ld log=", controls.icon, controls.buttons[0] ? controls.buttons : "-",
           rect.left, rect.top, rect.right, rect.bottom);
    printHex(logged);
    printf("\n");
    Sleep(hold);
    if (screenFile && number == 1) printf("screen %s\n", saveScreen(screenFile) ? "saved" : "failed");
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)controls.okButton);
}

static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

/* Starts the command line, hexadecimal bytes: in the code page, or with
 * utf8 in UTF-8 (started in UTF-16, so that any character reaches it). */
static BOOL startAs(const char* hex, BOOL utf8, PROCESS_INFORMATION* process) {
    static char commandLine[32768];
    static WCHAR wideLine[32768];
    size_t length = strlen(hex) / 2;
    if (length >= sizeof commandLine) return FALSE;
    for (size_t i = 0; i < length; ++i) {
        int high = hexValue(hex[2 * i]), low = hexValue(hex[2 * i + 1]);
        if (high < 0 || low < 0) return FALSE;
        commandLine[i] = (char)(high * 16 + low);
    }
    commandLine[length] = 0;
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    BOOL started = utf8 ? MultiByteToWideChar(CP_UTF8, 0, commandLine, -1, wideLine, 32768) &&
                              CreateProcessW(NULL, wideLine, NULL, NULL, FALSE, 0, NULL, NULL,
                                             (STARTUPINFOW*)&startup, process)
                        : CreateProcessA(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, process);
    if (started) return TRUE;
    fprintf(stderr, "driver: cannot start '%s' (error %lu)\n", commandLine, GetLastError());
    return FALSE;
}

static BOOL start(const char* hex, PROCESS_INFORMATION* process) { return startAs(hex, FALSE, process); }

static int run(DWORD timeout, const char* hex, DWORD hold, const char* screenFile, const char* log) {
    PROCESS_INFORMATION process;
    if (!start(hex, &process)) return 3;
    targetProcess = process.dwProcessId;
    DWORD started = GetTickCount();
    HWND lastBox = 0;
    int boxes = 0;
    DWORD probed = 0;
    static char splashSeen[1024], splashNow[1024];
    for (;;) {
        struct Found found = {0, 0};
        EnumWindows(findWindows, (LPARAM)&found);
        if (found.splash) {
            describeSplash(found.splash, splashNow, sizeof splashNow);
            if (strcmp(splashNow, splashSeen) != 0) {
                strcpy(splashSeen, splashNow);
                printf("%s\n", splashNow);
            }
            if (GetTickCount() - probed >= 200) {
                probe(found.splash);
                probed = GetTickCount();
            }
        } else if (splashSeen[0]) {
            printf("gone splash\n");
            splashSeen[0] = 0;
        }
        if (found.box && found.box != lastBox) {
            lastBox = found.box;
            readAndCloseBox(found.box, ++boxes, found.splash, hold, screenFile, log);
        }
        if (WaitForSingleObject(process.hProcess, 10) == WAIT_OBJECT_0) break;
        if (GetTickCount() - started > timeout) {
            printf("probes n=%d answered=%d painted=%d\n", probes, answered, painted);
            printf("timeout\n");
            TerminateProcess(process.hProcess, 1);
            return 0;
        }
    }
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    printf("probes n=%d answered=%d painted=%d\n", probes, answered, painted);
    printf("exit %lu\n", (unsigned long)code);
    return 0;
}

/* The first visible top-level window of the process that is neither a
 * splash window nor a box. */
static DWORD applicationProcess;
static HWND applicationWindow;
/* Wait for the splash window instead (twice ... splash). */
static BOOL awaitSplash;

static BOOL CALLBACK findApplicationWindow(HWND window, LPARAM unused) {
    DWORD process = 0;
    char name[64];
    (void)unused;
    GetWindowThreadProcessId(window, &process);
    if (process != applicationProcess || !IsWindowVisible(window) || !GetClassNameA(window, name, sizeof name) ||
        (strcmp(name, "SplashScreenWindow") == 0) != awaitSplash || strcmp(name, "#32770") == 0) {
        return TRUE;
    }
    applicationWindow = window;
    return FALSE;
}

/* Waits until done() holds or the process ends, up to timeout ms from now;
 * looks every 20 ms. TRUE when done() held. */
static BOOL awaitOrEnd(BOOL (*done)(void), HANDLE process, DWORD timeout) {
    DWORD started = GetTickCount();
    for (;;) {
        if (done()) return TRUE;
        if ((process && WaitForSingleObject(process, 0) == WAIT_OBJECT_0) || GetTickCount() - started > timeout) {
            return FALSE;
        }
        MSG message;
        while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(20);
    }
}

static BOOL applicationWindowShown(void) {
    applicationWindow = 0;
    EnumWindows(findApplicationWindow, 0);
    return applicationWindow != 0;
}

static HWND otherWindow;

static BOOL otherInFront(void) { return GetForegroundWindow() == otherWindow; }

static HWND firstWindow;

/* The file and the text that the first start must have written before its
 * window is closed (twice ... await FILE HEXTEXT). */
static const char* awaitedFile;
static char awaitedText[256];

static BOOL fileHoldsText(void) {
    static char content[1 << 16];
    HANDLE file = CreateFileA(awaitedFile, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0,
                              OPEN_EXISTING, 0, 0);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    DWORD read = 0;
    BOOL whole = ReadFile(file, content, sizeof content - 1, &read, 0);
    CloseHandle(file);
    content[whole ? read : 0] = 0;
    return strstr(content, awaitedText) != 0;
}

static BOOL firstInFront(void) { return !IsIconic(firstWindow) && GetForegroundWindow() == firstWindow; }

/* Closes the application's window and waits for its process to end; the
 * exit code, or -1 after the timeout. */
static long closeAndWait(HWND window, HANDLE process, DWORD timeout) {
    PostMessageA(window, WM_CLOSE, 0, 0);
    DWORD code = 0;
    if (WaitForSingleObject(process, timeout) != WAIT_OBJECT_0) {
        TerminateProcess(process, 1);
        return -1;
    }
    GetExitCodeProcess(process, &code);
    return (long)code;
}

/* twice: the first command line runs until it shows a window, which is
 * minimized and another window of the driver's put in front of it; then the
 * second command line starts (both in UTF-8, started in UTF-16; the second
 * with TANDEM_TRACE set to SECOND_TANDEM_TRACE when that is set). With
 * "splash" after the command lines, the first runs until it shows its splash
 * window, which is left as it is. A second start that shows a window of its
 * own runs beside the first: that window is closed. Prints
 *   first window class=..          (or "first exit N" when it ended before)
 *   second window                  (when it showed one)
 *   second exit N ms=..            (from its start to its end)
 *   first iconic=0|1 foreground=0|1  (after a second start that ended with 0
 *                                   without a window of its own: once the
 *                                   first is in front, or after 5 s)
 *   forged N                       (with forge: before the second start, the
 *                                   messages that this driver posted to the
 *                                   first's hidden window of later starts as
 *                                   any process of the session can, with
 *                                   made-up contents)
 *   awaited 0|1                    (with await FILE HEXTEXT: whether FILE came
 *                                   to hold the text before the first's
 *                                   window is closed)
 *   exit N                         (the first's, once its window was closed)
 * or "timeout". Each step waits for what it waits for, up to TIMEOUT_MS. */
static BOOL forge;

/* Posts the first's window of later starts the message with which it queues
 * a command line for itself, with made-up pointers; the number posted. */
static int forgeHandOvers(DWORD process) {
    int posted = 0;
    for (HWND window = 0; (window = FindWindowExW(HWND_MESSAGE, window, L"TandemInstanceServer", 0)) != 0;) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner != process) continue;
        posted += PostMessageW(window, WM_APP, 0, (LPARAM)0x12345670) ? 1 : 0;
        posted += PostMessageW(window, WM_APP, 0, (LPARAM)&posted) ? 1 : 0;
    }
    return posted;
}

static int twice(DWORD timeout, const char* first, const char* second) {
    PROCESS_INFORMATION one, two;
    BOOL splashOnly = awaitSplash;
    if (!startAs(first, TRUE, &one)) return 3;
    applicationProcess = one.dwProcessId;
    if (!awaitOrEnd(applicationWindowShown, one.hProcess, timeout)) {
        DWORD code = 0;
        if (WaitForSingleObject(one.hProcess, 0) == WAIT_OBJECT_0 && GetExitCodeProcess(one.hProcess, &code)) {
            printf("first exit %lu\n", (unsigned long)code);
        } else {
            printf("timeout\n");
            TerminateProcess(one.hProcess, 1);
        }
        return 0;
    }
    firstWindow = applicationWindow;
    char name[64] = "";
    GetClassNameA(firstWindow, name, sizeof name);
    printf("first window class=%s\n", name);
    if (!splashOnly) ShowWindow(firstWindow, SW_MINIMIZE);
    /* A window of this driver takes the foreground meanwhile. */
    otherWindow = CreateWindowExA(0, "STATIC", "other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, 0, 0, 0, 0);
    SetForegroundWindow(otherWindow);
    awaitOrEnd(otherInFront, 0, timeout);
    /* The second start traces into a file of its own when asked: Wine puts
     * two processes' appends to one file at the same place. */
    char secondTrace[MAX_PATH];
    DWORD traceLength = GetEnvironmentVariableA("SECOND_TANDEM_TRACE", secondTrace, sizeof secondTrace);
    if (traceLength > 0 && traceLength < sizeof secondTrace) SetEnvironmentVariableA("TANDEM_TRACE", secondTrace);
    if (forge) printf("forged %d\n", forgeHandOvers(one.dwProcessId));
    DWORD before = GetTickCount();
    if (!startAs(second, TRUE, &two)) return 3;
    applicationProcess = two.dwProcessId;
    awaitSplash = FALSE;
    BOOL secondWindow = awaitOrEnd(applicationWindowShown, two.hProcess, timeout);
    if (secondWindow) {
        printf("second window\n");
        closeAndWait(applicationWindow, two.hProcess, timeout);
    }
    DWORD secondCode = 0;
    if (WaitForSingleObject(two.hProcess, timeout) != WAIT_OBJECT_0) {
        printf("timeout\n");
        TerminateProcess(two.hProcess, 1);
        TerminateProcess(one.hProcess, 1);
        return 0;
    }
    GetExitCodeProcess(two.hProcess, &secondCode);
    printf("second exit %lu ms=%lu\n", (unsigned long)secondCode, (unsigned long)(GetTickCount() - before));
    if (secondCode == 0 && !secondWindow) awaitOrEnd(firstInFront, one.hProcess, 5000);
    printf("first iconic=%d foreground=%d\n", IsIconic(firstWindow) ? 1 : 0,
           GetForegroundWindow() == firstWindow ? 1 : 0);
    DestroyWindow(otherWindow);
    if (awaitedFile) printf("awaited %d\n", awaitOrEnd(fileHoldsText, one.hProcess, timeout) ? 1 : 0);
    /* The first's window, unless it shows only its splash screen, whose main
     * ends by itself. */
    long code = splashOnly ? 0 : closeAndWait(firstWindow, one.hProcess, timeout);
    if (code >= 0 && WaitForSingleObject(one.hProcess, timeout) == WAIT_OBJECT_0) {
        DWORD exitCode = 0;
        GetExitCodeProcess(one.hProcess, &exitCode);
        printf("exit %lu\n", (unsigned long)exitCode);
    } else {
        printf("timeout\n");
        TerminateProcess(one.hProcess, 1);
    }
    return 0;
}

/* backdrop: a window over the whole screen, light with a grid, for MS
 * milliseconds: the pictures of a translucent splash screen show what it
 * lets through. */
static LRESULT CALLBACK paintBackdrop(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_PAINT) return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC context = BeginPaint(window, &paint);
    RECT rect;
    GetClientRect(window, &rect);
    HBRUSH light = CreateSolidBrush(RGB(236, 236, 236)), line = CreateSolidBrush(RGB(200, 205, 215));
    FillRect(context, &rect, light);
    for (int x = 0; x < rect.right; x += 24) {
        RECT stripe = {x, 0, x + 2, rect.bottom};
        FillRect(context, &stripe, line);
    }
    for (int y = 0; y < rect.bottom; y += 24) {
        RECT stripe = {0, y, rect.right, y + 2};
        FillRect(context, &stripe, line);
    }
    DeleteObject(light);
    DeleteObject(line);
    EndPaint(window, &paint);
    return 0;
}

static int backdrop(DWORD milliseconds) {
    WNDCLASSA windowClass;
    ZeroMemory(&windowClass, sizeof windowClass);
    windowClass.lpfnWndProc = paintBackdrop;
    windowClass.hInstance = GetModuleHandleA(0);
    windowClass.lpszClassName = "Backdrop";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "Backdrop", 0, WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                  GetSystemMetrics(SM_CYSCREEN), 0, 0, windowClass.hInstance, 0);
    DWORD started = GetTickCount();
    printf("backdrop shown\n");
    while (window && GetTickCount() - started < milliseconds) {
        MsgWaitForMultipleObjects(0, 0, FALSE, 20, QS_ALLINPUT);
        MSG message;
        while (PeekMessageA(&message, 0, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
    }
    return 0;
}

int main(int argc, char** argv) {
    /* Whoever reads the lines may act on them while the program runs. */
    setvbuf(stdout, 0, _IONBF, 0);
    if (argc == 2 && strcmp(argv[1], "metrics") == 0) {
        printf("fullscreen %d %d\n", GetSystemMetrics(SM_CXFULLSCREEN), GetSystemMetrics(SM_CYFULLSCREEN));
        return 0;
    }
    if (argc == 3 && strcmp(argv[1], "screen") == 0) return saveScreen(argv[2]) ? 0 : 1;
    if (argc == 3 && strcmp(argv[1], "backdrop") == 0) return backdrop((DWORD)strtoul(argv[2], 0, 10));
    if (argc >= 5 && strcmp(argv[1], "twice") == 0) {
        for (int i = 5; i < argc; ++i) {
            if (strcmp(argv[i], "splash") == 0) {
                awaitSplash = TRUE;
            } else if (strcmp(argv[i], "forge") == 0) {
                forge = TRUE;
            } else if (strcmp(argv[i], "await") == 0 && i + 2 < argc && strlen(argv[i + 2]) / 2 < sizeof awaitedText) {
                awaitedFile = argv[i + 1];
                const char* hex = argv[i + 2];
                for (size_t k = 0; 2 * k + 1 < strlen(hex); ++k) {
                    awaitedText[k] = (char)(hexValue(hex[2 * k]) * 16 + hexValue(hex[2 * k + 1]));
                }
                i += 2;
            } else {
                return 2;
            }
        }
        return twice((DWORD)strtoul(argv[2], 0, 10), argv[3], argv[4]);
    }
    if (argc >= 4 && argc <= 7 && strcmp(argv[1], "run") == 0) {
        const char* screenFile = argc >= 6 && strcmp(argv[5], "-") != 0 ? argv[5] : 0;
        return run((DWORD)strtoul(argv[2], 0, 10), argv[3], argc >= 5 ? (DWORD)strtoul(argv[4], 0, 10) : 0,
                   screenFile, argc == 7 ? argv[6] : 0);
    }
    fprintf(stderr, "usage: windowed_driver run TIMEOUT_MS HEXCOMMANDLINE [HOLD_MS [SCREEN.bmp|- [LOG]]]"
                    " | metrics | screen SCREEN.bmp | twice TIMEOUT_MS HEX1 HEX2 [splash] [forge] [await FILE HEXTEXT]"
                    " | backdrop MS\n");
    return 2;
}
