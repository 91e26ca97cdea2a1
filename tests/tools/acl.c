/* acl.exe PATH
 * Prints who owns the file or folder and its access list, in the system's
 * own text form (SDDL), with the SID of the user who runs it written USER:
 * "O:USER", then "D:..." */
#include <stdio.h>
#include <string.h>
#include <windows.h>
#include <sddl.h>

/* Writes text with every occurrence of sid replaced by USER. */
static void printReplaced(const char* text, const char* sid) {
    size_t length = strlen(sid);
    while (*text) {
        if (length && strncmp(text, sid, length) == 0) {
            fputs("USER", stdout);
            text += length;
        } else {
            putchar(*text++);
        }
    }
    putchar('\n');
}

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    HANDLE token;
    BYTE user[256];
    DWORD length = 0;
    char* sid = 0;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token) ||
        !GetTokenInformation(token, TokenUser, user, sizeof user, &length) ||
        !ConvertSidToStringSidA(((TOKEN_USER*)user)->User.Sid, &sid)) {
        return 3;
    }
    const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    static BYTE descriptor[65536];
    char* text = 0;
    if (!GetFileSecurityA(argv[1], wanted, descriptor, sizeof descriptor, &length) ||
        !ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, wanted, &text, 0)) {
        printf("error %lu\n", GetLastError());
        return 4;
    }
    printReplaced(text, sid);
    return 0;
}
