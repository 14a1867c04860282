// The shared MediaCore folder on Windows (under Wine): a MediaCore or its
// disabled sibling that is a junction or a symbolic link to a folder
// elsewhere is not taken, so no switch moves files through it.
#include "app/HostApp.h"
#include "app/HostSession.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Paths.h"
#include "lib/os/Win32.h"
#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>
#include <winioctl.h>

#include <cstring>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// A mount point's reparse data, as FSCTL_SET_REPARSE_POINT takes it.
struct MOUNT_POINT_DATA {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
    WCHAR path[1024];
};

// Makes link a junction to target (both full Windows paths): with a mount
// point's reparse data, as `mklink /J` does. False when the system refuses.
bool MakeJunction(const std::wstring& link, const std::wstring& target) {
    if (!::CreateDirectoryW(link.c_str(), nullptr)) {
        return false;
    }
    const std::wstring substitute = L"\\??\\" + target;
    MOUNT_POINT_DATA data{};
    data.tag = IO_REPARSE_TAG_MOUNT_POINT;
    const WORD subBytes = static_cast<WORD>(substitute.size() * sizeof(WCHAR));
    data.substituteOffset = 0;
    data.substituteLength = subBytes;
    data.printOffset = static_cast<WORD>(subBytes + sizeof(WCHAR));
    data.printLength = 0;
    std::memcpy(data.path, substitute.c_str(), subBytes);
    data.dataLength = static_cast<WORD>(8 + subBytes + 2 * sizeof(WCHAR));
    HANDLE h = ::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        ::RemoveDirectoryW(link.c_str());
        return false;
    }
    DWORD returned = 0;
    const BOOL ok = ::DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, &data, 8 + data.dataLength,
                                      nullptr, 0, &returned, nullptr);
    ::CloseHandle(h);
    if (!ok) {
        ::RemoveDirectoryW(link.c_str());
    }
    return ok != FALSE;
}

bool MakeSymbolicLink(const std::wstring& link, const std::wstring& target) {
    return ::CreateSymbolicLinkW(link.c_str(), target.c_str(),
                                 SYMBOLIC_LINK_FLAG_DIRECTORY |
                                     SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != FALSE;
}

std::wstring Wide(const std::string& utf8) {
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n > 0 ? n - 1 : 0), L'\0');
    if (n > 1) {
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), -1, w.data(), n);
    }
    return w;
}

} // namespace

TEST(MediaCoreWin32, AJunctionOrALinkIsNotTaken) {
    struct Case {
        const char* what;
        bool junction;     // else a symbolic link
        bool disabledSide; // the disabled sibling is the link; else MediaCore itself
    } cases[] = {
        {"MediaCore a junction", true, false},
        {"MediaCore (disabled) a junction", true, true},
        {"MediaCore a symbolic link", false, false},
        {"MediaCore (disabled) a symbolic link", false, true},
    };
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdobeFolderFixture adobe;
        const std::string program = adobe.AddPremierePro();
        adobe.Dir().WriteFile("elsewhere/Stranger.aex", HostFixture::PlugInBytes({}));
        const std::string elsewhere = adobe.Dir().Win("elsewhere");
        std::string link;
        if (c.disabledSide) {
            adobe.AddShared("Blur.aex");
            link = adobe.SharedPath("7.0", false);
        } else {
            fs::create_directories(adobe.Dir().Native() / "Common" / "Plug-ins" / "7.0");
            link = adobe.SharedPath("7.0", true);
        }
        const std::wstring wLink = Wide(OS_ToNativePath(link.c_str()));
        const std::wstring wTarget = Wide(OS_ToNativePath(elsewhere.c_str()));
        const bool ok =
            c.junction ? MakeJunction(wLink, wTarget) : MakeSymbolicLink(wLink, wTarget);
        // Wine 8 makes no junction (ERROR_NOT_SUPPORTED), and a symbolic
        // link whose attributes cannot be read: neither is a link a user
        // has. (A link of the Unix side, which Wine shows as a reparse
        // point, is not taken either: the POSIX build's test shows it.)
        const DWORD attributes = ok ? ::GetFileAttributesW(wLink.c_str()) : INVALID_FILE_ATTRIBUTES;
        if (attributes == INVALID_FILE_ATTRIBUTES ||
            (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            std::printf("%s: this system cannot make it (error %lu)\n", c.what,
                        static_cast<unsigned long>(::GetLastError()));
            ::RemoveDirectoryW(wLink.c_str());
            ::DeleteFileW(wLink.c_str());
            continue;
        }
        ++made;
        CMessageBoxCapture messages;
        const CHostApp host(program.c_str());
        EXPECT_FALSE(host.HasSharedFolders());
        // No writer moves a file through it.
        CHostSession session;
        ASSERT_EQ(session.Open(program.c_str(), TRUE), HOST_OPEN::Opened);
        STRINGLIST_HOLDER none(PATHLIST_Construct());
        session.Doc().SwitchPlugIns(none.Get(), SWITCH_OPTIONS());
        EXPECT_TRUE(fs::exists(adobe.Dir().Native() / "elsewhere" / "Stranger.aex"));
        if (c.disabledSide) {
            EXPECT_TRUE(
                fs::exists(adobe.Dir().Native() / "Common/Plug-ins/7.0/MediaCore/Blur.aex"));
        }
        ::RemoveDirectoryW(wLink.c_str());
    }
    if (made == 0) {
        GTEST_SKIP() << "this system makes neither junctions nor symbolic links to folders";
    }
}
