// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows system layer, run on a Windows system (Wine in CI): drives and
// their kinds, volume labels, folder listing, the regular-file test and the
// CF_HDROP block through the real clipboard, judged by the shell's own
// DragQueryFileW. Standard library and Win32 only, like the layer itself.
//
//   tst_win32system.exe FIXTURE_FOLDER LABEL NEW_LABEL
//
// FIXTURE_FOLDER holds what scripts/test-windows made: "a.mp3", "歌曲.flac",
// ".hidden.m3u" and the folder "sub". LABEL is the label the script gave
// drive C:, NEW_LABEL the label the test writes there (the script checks it
// reached the volume). Prints one line per check and exits 0 when every
// check passed.
#include "hdropblock.h"
#include "win32system.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int failures = 0;

std::string utf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

void check(bool ok, const std::string &what)
{
    std::printf("%s %s\n", ok ? "PASS" : "FAIL", what.c_str());
    if (!ok)
        ++failures;
}

std::u16string u16(const std::wstring &w)
{
    return std::u16string(w.begin(), w.end());
}

void testDrives()
{
    const std::vector<Win32System::Drive> drives = Win32System::drives();
    bool cFixed = false;
    bool zSeen = false;
    for (const Win32System::Drive &d : drives) {
        std::printf("  drive %s kind %d label '%s' fs '%s'\n", utf8(d.root).c_str(), int(d.kind),
                    utf8(d.label).c_str(), utf8(d.fileSystem).c_str());
        if (d.root == L"C:\\" && d.kind == Win32System::DriveKind::Fixed)
            cFixed = true;
        if (d.root == L"Z:\\")
            zSeen = true;
    }
    check(cFixed, "C: is listed as a fixed drive");
    check(zSeen, "Z: (the host's root) is listed");
    check(std::is_sorted(drives.begin(), drives.end(),
                         [](const Win32System::Drive &a, const Win32System::Drive &b) {
                             return a.root < b.root;
                         }),
          "drives come in letter order");
}

void testLabel(const std::wstring &expected, const std::string &newLabel)
{
    // The label the script gave drive C: before the system started.
    std::wstring label;
    const bool read = Win32System::volumeLabel(L"C:\\", label);
    check(read && label == expected,
          "the label of C: reads as '" + utf8(expected) + "' (got '" + utf8(label) + "')");
    label.clear();
    check(Win32System::volumeLabel(L"C:", label) && label == expected,
          "\"C:\" names the same volume as \"C:\\\"");
    std::uint32_t error = 0;
    check(!Win32System::volumeLabel(L"Q:\\", label, &error) && error != 0,
          "a drive that does not exist has no label, with a reason");
    // Written as code-page bytes; the script reads what reached the volume.
    error = 0;
    const bool written = Win32System::setVolumeLabelBytes(L"C:\\", newLabel, &error);
    check(written, "SetVolumeLabelA on C: (" + utf8(Win32System::errorText(error)) + ")");
    check(!Win32System::setVolumeLabelText(L"Q:\\", L"X", &error) && error != 0,
          "a label for a drive that does not exist is refused, with a reason");
}

void testListing(const std::wstring &fixture)
{
    std::vector<Win32System::FolderItem> items;
    std::uint32_t error = 0;
    check(Win32System::listFolder(fixture, items, &error),
          "the fixture folder is listed (" + utf8(Win32System::errorText(error)) + ")");
    std::vector<std::wstring> names;
    for (const Win32System::FolderItem &item : items)
        names.push_back(item.name);
    std::sort(names.begin(), names.end());
    std::vector<std::wstring> expected { L".hidden.m3u", L"a.mp3", L"sub", L"\u6b4c\u66f2.flac" };
    std::sort(expected.begin(), expected.end());
    std::string got;
    for (const std::wstring &n : names)
        got += " '" + utf8(n) + "'";
    check(names == expected, "the listing holds exactly the fixture's names:" + got);
    for (const Win32System::FolderItem &item : items) {
        if (item.name == L"sub")
            check(item.folder && !item.file, "sub is a folder");
        if (item.name == L"a.mp3")
            check(item.file && !item.folder && !item.hidden, "a.mp3 is a visible file");
        if (item.name == L".hidden.m3u")
            check(item.hidden, ".hidden.m3u carries the hidden attribute");
    }
    check(!Win32System::listFolder(fixture + L"\\missing", items, &error) && error != 0,
          "a missing folder cannot be listed, with a reason");

    check(Win32System::isRegularFile(fixture + L"\\a.mp3"), "a.mp3 is a regular file");
    check(Win32System::isRegularFile(fixture + L"\\\u6b4c\u66f2.flac"),
          "a file with a Chinese name is a regular file");
    check(!Win32System::isRegularFile(fixture + L"\\sub"), "a folder is not a regular file");
    check(!Win32System::isRegularFile(fixture + L"\\none.mp3"), "a missing file is not one");
    check(!Win32System::isRegularFile(L""), "an empty path is not one");

    const std::wstring id = Win32System::folderIdentity(fixture);
    check(!id.empty() && id == Win32System::folderIdentity(fixture + L"\\sub\\.."),
          "a folder reached two ways has one identity");
    check(id != Win32System::folderIdentity(fixture + L"\\sub"), "two folders have two identities");
}

// What the shell itself reads out of a CF_HDROP handle.
std::vector<std::wstring> shellNames(HDROP drop)
{
    std::vector<std::wstring> names;
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        std::wstring name(length + 1, L'\0');
        DragQueryFileW(drop, i, name.data(), length + 1);
        name.resize(length);
        names.push_back(name);
    }
    return names;
}

void testClipboard()
{
    const std::vector<std::wstring> paths { L"C:\\Music\\a.mp3",
                                            L"D:/\u534e\u8bed/\u6674\u5929.flac",
                                            L"\\\\server\\share\\b.ogg" };
    std::vector<std::u16string> u16paths;
    for (const std::wstring &p : paths)
        u16paths.push_back(u16(p));
    const std::string block = HdropBlock::encode(u16paths);

    // The block in memory, as DragQueryFileW sees it.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, block.size());
    std::memcpy(GlobalLock(memory), block.data(), block.size());
    GlobalUnlock(memory);
    const std::vector<std::wstring> fromShell = shellNames(static_cast<HDROP>(memory));
    std::vector<std::wstring> expected = paths;
    for (std::wstring &p : expected)
        std::replace(p.begin(), p.end(), L'/', L'\\');
    check(fromShell == expected, "the shell reads our CF_HDROP block as the paths given");

    // Through the real clipboard, owned by a window of our own.
    HWND window = CreateWindowExW(0, L"STATIC", L"clipboard", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window || !OpenClipboard(window)) {
        std::printf("SKIP the clipboard cannot be opened here (%lu)\n", GetLastError());
        GlobalFree(memory);
        return;
    }
    EmptyClipboard();
    const bool put = SetClipboardData(CF_HDROP, memory) != nullptr;
    if (!put)
        GlobalFree(memory);
    CloseClipboard();
    check(put, "SetClipboardData takes the block from the window that owns the clipboard");

    std::vector<std::wstring> back;
    std::vector<std::wstring> backShell;
    if (OpenClipboard(window)) {
        HANDLE handle = GetClipboardData(CF_HDROP);
        if (handle) {
            const void *data = GlobalLock(handle);
            const HdropBlock::Names names
                = HdropBlock::decode(static_cast<const unsigned char *>(data), GlobalSize(handle));
            for (const std::u16string &n : names.wideNames)
                back.emplace_back(n.begin(), n.end());
            GlobalUnlock(handle);
            backShell = shellNames(static_cast<HDROP>(handle));
        }
        CloseClipboard();
    }
    check(back == expected, "our decoder reads the clipboard's CF_HDROP back");
    check(backShell == expected, "the shell reads the clipboard's CF_HDROP back");
    DestroyWindow(window);

    // The decoder's limits on a block that lies about itself.
    std::string broken = block;
    broken[0] = char(0xff); // pFiles far outside the block
    check(HdropBlock::decode(reinterpret_cast<const unsigned char *>(broken.data()), broken.size())
              .wideNames.empty(),
          "a block pointing outside itself gives no names");
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: tst_win32system FIXTURE_FOLDER LABEL NEW_LABEL\n");
        return 2;
    }
    testDrives();
    testLabel(argv[2], utf8(argv[3]));
    testListing(argv[1]);
    testClipboard();
    std::printf("administrator: %s\n", Win32System::isAdministrator() ? "yes" : "no");
    std::printf("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
