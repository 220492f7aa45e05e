// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The Windows system calls the program needs, behind plain standard types:
// this header and its implementation (win32system_win.cpp) depend on the
// Win32 API and the standard library only, so they are built and tested
// with a cross compiler without Qt. The Qt adapters (systembackend_win.cpp,
// folderlister_win.cpp, regularfile_win.cpp) turn these into the program's
// own types. Error codes are the system's (GetLastError).

#include <cstdint>
#include <string>
#include <vector>

namespace Win32System {

// What GetDriveType says of a drive root.
enum class DriveKind { Unknown, NoRoot, Removable, Fixed, Remote, CdRom, RamDisk };

struct Drive
{
    std::wstring root; // "C:\"
    DriveKind kind = DriveKind::Unknown;
    std::wstring label; // empty when unreadable (no medium, no access)
    std::wstring fileSystem; // "NTFS", "FAT32", ...; empty when unreadable
};

// Every drive letter in use, in letter order.
std::vector<Drive> drives();

// A mapped network drive and the shared folder it shows ("\\server\share").
struct NetworkMapping
{
    std::wstring drive; // "Z:"
    std::wstring remote;
};
std::vector<NetworkMapping> networkMappings();

// The volume label of a drive root ("E:\" or "E:"). False when the volume
// cannot be read; `error` then holds the system's code.
bool volumeLabel(const std::wstring &root, std::wstring &label, std::uint32_t *error = nullptr);
// Writes a label given as bytes of the system's ANSI code page (the label
// dialog encodes the user's text in the code page the player reads).
bool setVolumeLabelBytes(const std::wstring &root, const std::string &bytes,
                         std::uint32_t *error = nullptr);
// Writes a label given as Unicode text.
bool setVolumeLabelText(const std::wstring &root, const std::wstring &label,
                        std::uint32_t *error = nullptr);

// Whether the process runs with administrator rights (an elevated token).
bool isAdministrator();

// One entry of a folder, classified from the same call that lists it.
struct FolderItem
{
    std::wstring name;
    bool folder = false;
    bool file = false; // a regular file (not a folder, not a device)
    bool hidden = false; // the hidden attribute
};
// All entries except "." and "..", in the order the file system gives.
bool listFolder(const std::wstring &path, std::vector<FolderItem> &items,
                std::uint32_t *error = nullptr);
// The same text for the same folder however it was reached (volume serial
// and file index); empty when the folder cannot be opened.
std::wstring folderIdentity(const std::wstring &path);

// Whether the path names an existing regular file (links followed).
bool isRegularFile(const std::wstring &path);

// The text of a system error code, for messages.
std::wstring errorText(std::uint32_t error);

} // namespace Win32System
