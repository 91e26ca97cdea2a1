#include "folders.h"

#include "win32.h"

bool makeFolder(const char* path) { return CreateDirectoryA(path, 0) || GetLastError() == ERROR_ALREADY_EXISTS; }

bool renameFile(const char* from, const char* to) { return MoveFileExA(from, to, 0) != 0; }

bool deleteFile(const char* path) {
    // The VM writes its archives read-only.
    SetFileAttributesA(path, FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(path) != 0;
}

bool setCurrentFolder(const char* path) { return SetCurrentDirectoryA(path) != 0; }

bool currentFolder(String& out) {
    char folder[MAX_PATH + 1];
    DWORD length = GetCurrentDirectoryA(MAX_PATH, folder);
    return length && length < MAX_PATH && out.assign(folder, static_cast<int>(length)) &&
           (folder[length - 1] == '\\' || out.append('\\'));
}

bool temporaryFolder(String& out) {
    char folder[MAX_PATH + 1];
    DWORD length = GetTempPathA(MAX_PATH + 1, folder);
    return length && length <= MAX_PATH && out.assign(folder, static_cast<int>(length));
}

namespace {

// The current user's SID, kept in the token's own record.
class CurrentUser {
public:
    bool read() {
        HANDLE token;
        DWORD length = 0;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
        bool read = GetTokenInformation(token, TokenUser, record_, sizeof record_, &length) != 0;
        CloseHandle(token);
        return read;
    }
    PSID sid() const { return reinterpret_cast<const TOKEN_USER*>(record_)->User.Sid; }

private:
    // A TOKEN_USER and the SID it points to; a SID takes at most 68 bytes.
    alignas(8) BYTE record_[128];
};

bool isAdministrators(PSID sid) { return IsWellKnownSid(sid, WinBuiltinAdministratorsSid) != 0; }

// The rights with which someone could change what a file holds, or who
// may: write, append, delete, a folder's children, the access list, the
// owner.
const DWORD writeRights = FILE_WRITE_DATA | FILE_APPEND_DATA | FILE_DELETE_CHILD | DELETE | WRITE_DAC | WRITE_OWNER |
                          GENERIC_WRITE | GENERIC_ALL;

}  // namespace

bool makePrivateFolder(const char* path) {
    CurrentUser user;
    alignas(8) BYTE list[256];
    PACL acl = reinterpret_cast<PACL>(list);
    SECURITY_DESCRIPTOR descriptor;
    // The user alone, for the folder and, inherited, for all that is made
    // in it; nothing inherited from the folders above.
    if (!user.read() || !InitializeAcl(acl, sizeof list, ACL_REVISION) ||
        !AddAccessAllowedAceEx(acl, ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS,
                               user.sid()) ||
        !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) ||
        !SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
        return false;
    }
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, &descriptor, FALSE};
    return CreateDirectoryA(path, &attributes) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool onlyUserMayWrite(const char* path) {
    CurrentUser user;
    const SECURITY_INFORMATION wanted = OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD needed = 0;
    if (!user.read()) return false;
    GetFileSecurityA(path, wanted, 0, 0, &needed);
    if (!needed) return false;
    String buffer;
    if (!buffer.reserve(static_cast<int>(needed))) return false;
    PSECURITY_DESCRIPTOR descriptor = buffer.data();
    PSID owner = 0;
    PACL acl = 0;
    BOOL present = FALSE, defaulted = FALSE;
    if (!GetFileSecurityA(path, wanted, descriptor, needed, &needed) ||
        !GetSecurityDescriptorOwner(descriptor, &owner, &defaulted) || !owner ||
        !(EqualSid(owner, user.sid()) || isAdministrators(owner)) ||
        !GetSecurityDescriptorDacl(descriptor, &present, &acl, &defaulted) || !present || !acl) {
        // No access list at all lets everybody in.
        return false;
    }
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* entry;
        if (!GetAce(acl, i, &entry)) return false;
        const ACE_HEADER* header = static_cast<const ACE_HEADER*>(entry);
        // What only the files made in a folder inherit, and what denies or
        // audits, grants nothing here.
        if ((header->AceFlags & INHERIT_ONLY_ACE) || header->AceType == ACCESS_DENIED_ACE_TYPE ||
            header->AceType == SYSTEM_AUDIT_ACE_TYPE || header->AceType == SYSTEM_MANDATORY_LABEL_ACE_TYPE) {
            continue;
        }
        // Any other kind of entry that grants is taken as granting everyone.
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) return false;
        const ACCESS_ALLOWED_ACE* allowed = static_cast<const ACCESS_ALLOWED_ACE*>(entry);
        PSID sid = const_cast<DWORD*>(&allowed->SidStart);
        if ((allowed->Mask & writeRights) && !EqualSid(sid, user.sid()) && !isAdministrators(sid) &&
            !IsWellKnownSid(sid, WinLocalSystemSid)) {
            return false;
        }
    }
    return true;
}

bool freeSpace(const char* folder, long long& bytes) {
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExA(folder, &available, 0, 0)) return false;
    bytes = static_cast<long long>(available.QuadPart);
    return true;
}

bool writeNewFile(const char* path, const char* bytes, int length) {
    FileHandle file(CreateFileA(path, GENERIC_WRITE, 0, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, 0));
    DWORD written = 0;
    if (!file.valid()) return false;
    if (WriteFile(file.get(), bytes, static_cast<DWORD>(length), &written, 0) && written == static_cast<DWORD>(length)) {
        return true;
    }
    CloseHandle(file.release());
    DeleteFileA(path);
    return false;
}
