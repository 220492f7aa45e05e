// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows system calls behind win32system.h. Win32 API and the standard
// library only: no Qt, so the cross-compiled tests build it as it is.
#include "win32system.h"

#include <windows.h>

#include <shlobj.h>
#include <winnetwk.h>

#include <cwchar>
#include <iterator>

namespace Win32System {

namespace {

void setError(std::uint32_t *error)
{
    if (error)
        *error = GetLastError();
}

// "E:" and "E:\" both name the root of drive E.
std::wstring asRoot(const std::wstring &root)
{
    std::wstring r = root;
    if (!r.empty() && r.back() != L'\\' && r.back() != L'/')
        r += L'\\';
    for (wchar_t &c : r) {
        if (c == L'/')
            c = L'\\';
    }
    return r;
}

DriveKind kindOf(UINT type)
{
    switch (type) {
    case DRIVE_NO_ROOT_DIR:
        return DriveKind::NoRoot;
    case DRIVE_REMOVABLE:
        return DriveKind::Removable;
    case DRIVE_FIXED:
        return DriveKind::Fixed;
    case DRIVE_REMOTE:
        return DriveKind::Remote;
    case DRIVE_CDROM:
        return DriveKind::CdRom;
    case DRIVE_RAMDISK:
        return DriveKind::RamDisk;
    default:
        return DriveKind::Unknown;
    }
}

// Listing a folder needs the "\*" pattern; a root keeps its own backslash.
std::wstring pattern(const std::wstring &path)
{
    std::wstring p = path;
    for (wchar_t &c : p) {
        if (c == L'/')
            c = L'\\';
    }
    if (!p.empty() && p.back() != L'\\')
        p += L'\\';
    return p + L'*';
}

} // namespace

std::vector<Drive> drives()
{
    std::vector<Drive> result;
    // The list is a run of "C:\" strings ended by an empty one.
    std::vector<wchar_t> buffer(512);
    DWORD size = GetLogicalDriveStringsW(DWORD(buffer.size()), buffer.data());
    if (size > buffer.size()) {
        buffer.resize(size + 1);
        size = GetLogicalDriveStringsW(DWORD(buffer.size()), buffer.data());
    }
    if (size == 0 || size > buffer.size())
        return result;
    // No "insert a disk" box for an empty card reader or CD drive.
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    for (const wchar_t *p = buffer.data(); *p; p += std::wcslen(p) + 1) {
        Drive d;
        d.root = p;
        d.kind = kindOf(GetDriveTypeW(p));
        wchar_t label[MAX_PATH + 1] = { 0 };
        wchar_t fileSystem[MAX_PATH + 1] = { 0 };
        if (GetVolumeInformationW(p, label, MAX_PATH + 1, nullptr, nullptr, nullptr, fileSystem,
                                  MAX_PATH + 1)) {
            d.label = label;
            d.fileSystem = fileSystem;
        }
        result.push_back(std::move(d));
    }
    SetErrorMode(oldMode);
    return result;
}

std::vector<NetworkMapping> networkMappings()
{
    std::vector<NetworkMapping> result;
    for (const Drive &d : drives()) {
        if (d.kind != DriveKind::Remote)
            continue;
        const std::wstring drive = d.root.substr(0, 2);
        wchar_t remote[MAX_PATH + 1] = { 0 };
        DWORD length = MAX_PATH + 1;
        if (WNetGetConnectionW(drive.c_str(), remote, &length) == NO_ERROR)
            result.push_back({ drive, remote });
    }
    return result;
}

bool volumeLabel(const std::wstring &root, std::wstring &label, std::uint32_t *error)
{
    wchar_t buffer[MAX_PATH + 1] = { 0 };
    const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    const BOOL ok = GetVolumeInformationW(asRoot(root).c_str(), buffer, MAX_PATH + 1, nullptr,
                                          nullptr, nullptr, nullptr, 0);
    if (!ok)
        setError(error);
    SetErrorMode(oldMode);
    if (!ok)
        return false;
    label = buffer;
    return true;
}

bool setVolumeLabelBytes(const std::wstring &root, const std::string &bytes, std::uint32_t *error)
{
    // The root goes through the wide call's conversion rules: a drive
    // letter and a backslash are the same in every code page.
    std::string narrowRoot;
    for (const wchar_t c : asRoot(root))
        narrowRoot += char(c);
    if (!SetVolumeLabelA(narrowRoot.c_str(), bytes.c_str())) {
        setError(error);
        return false;
    }
    return true;
}

bool setVolumeLabelText(const std::wstring &root, const std::wstring &label, std::uint32_t *error)
{
    if (!SetVolumeLabelW(asRoot(root).c_str(), label.c_str())) {
        setError(error);
        return false;
    }
    return true;
}

bool isAdministrator()
{
    // The token's own answer; IsUserAnAdmin is kept by the shell only for
    // compatibility.
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return IsUserAnAdmin() != FALSE;
    TOKEN_ELEVATION elevation {};
    DWORD size = 0;
    const BOOL ok = GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size);
    CloseHandle(token);
    if (!ok)
        return IsUserAnAdmin() != FALSE;
    return elevation.TokenIsElevated != 0;
}

bool listFolder(const std::wstring &path, std::vector<FolderItem> &items, std::uint32_t *error)
{
    WIN32_FIND_DATAW data;
    // The basic level skips the short 8.3 names; the large fetch reads the
    // directory in bigger pieces.
    HANDLE find = FindFirstFileExW(pattern(path).c_str(), FindExInfoBasic, &data,
                                   FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // An empty root has no entries at all, not even "." and "..".
        if (code == ERROR_FILE_NOT_FOUND)
            return true;
        if (error)
            *error = code;
        return false;
    }
    do {
        const std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        FolderItem item;
        item.name = name;
        const DWORD a = data.dwFileAttributes;
        item.folder = (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
        item.file = !item.folder && (a & FILE_ATTRIBUTE_DEVICE) == 0;
        item.hidden = (a & FILE_ATTRIBUTE_HIDDEN) != 0;
        items.push_back(std::move(item));
    } while (FindNextFileW(find, &data));
    const DWORD code = GetLastError();
    FindClose(find);
    if (code != ERROR_NO_MORE_FILES) {
        if (error)
            *error = code;
        return false;
    }
    return true;
}

std::wstring folderIdentity(const std::wstring &path)
{
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFile open a folder.
    HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return {};
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!ok)
        return {};
    wchar_t text[64];
    std::swprintf(text, std::size(text), L"%08lx:%08lx%08lx",
                  static_cast<unsigned long>(info.dwVolumeSerialNumber),
                  static_cast<unsigned long>(info.nFileIndexHigh),
                  static_cast<unsigned long>(info.nFileIndexLow));
    return text;
}

bool isRegularFile(const std::wstring &path)
{
    if (path.empty())
        return false;
    const DWORD a = GetFileAttributesW(path.c_str());
    if (a == INVALID_FILE_ATTRIBUTES)
        return false;
    if ((a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return false;
    if ((a & FILE_ATTRIBUTE_REPARSE_POINT) == 0)
        return true;
    // A link: what it points to decides.
    HANDLE h = CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL ok = GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    return ok && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::wstring errorText(std::uint32_t error)
{
    wchar_t *buffer = nullptr;
    const DWORD n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&buffer), 0, nullptr);
    std::wstring text;
    if (n && buffer) {
        text.assign(buffer, n);
        while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r'))
            text.pop_back();
    }
    if (buffer)
        LocalFree(buffer);
    if (text.empty())
        text = L"error " + std::to_wstring(error);
    return text;
}

} // namespace Win32System
