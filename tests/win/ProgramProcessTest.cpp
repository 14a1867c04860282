// VantroHX.exe itself, started as its own process in a demo host's folder as
// a user starts it, and driven from outside as a person would: keys, the
// File menu's Save, the answers to its message boxes. Other programs act on
// the same host meanwhile (vantrohx.exe writing the master file, a writer
// holding the host's lock, a crash's journal left behind), and the files on
// disk show what the program did. Every message box met is saved as a
// screenshot.
#include "app/HostApp.h"
#include "app/SwitchJournal.h"
#include "app/resource.h"
#include "lib/os/Lock.h"
#include "tests/support/Child.h"
#include "tests/support/TempDir.h"
#include "tests/win/support/WinTest.h"
#include "tools/demohost/DemoHost.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::string Utf8(const std::wstring& w) {
    if (w.empty()) {
        return {};
    }
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr,
                                        0, nullptr, nullptr);
    std::string s(static_cast<std::size_t>(n), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                          nullptr);
    return s;
}

std::string WindowText(HWND h) {
    wchar_t buf[4096] = {};
    ::GetWindowTextW(h, buf, 4096);
    return Utf8(buf);
}

std::string ClassName(HWND h) {
    wchar_t buf[256] = {};
    ::GetClassNameW(h, buf, 256);
    return Utf8(buf);
}

std::string Bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every plug-in file below a folder, as relative paths in the program's form.
std::vector<std::string> FilesBelow(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file()) {
            std::string rel = fs::relative(it->path(), folder).string();
            std::replace(rel.begin(), rel.end(), '/', '\\');
            out.push_back(rel);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The master file and what writers make beside it (temporary files, the
// journal); the lock's file and the catalogue of plug-ins read aside.
std::vector<std::string> MasterFiles(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("config.VantroHX", 0) == 0 && name != "config.VantroHX.lock" &&
            name != "config.VantroHX.catalogue") {
            out.push_back(name);
        }
    }
    return out;
}

// VantroHX.exe running in a host folder.
class CProgram {
public:
    CProgram() = default;
    ~CProgram() {
        if (m_pi.hProcess != nullptr) {
            if (::WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT) {
                ::TerminateProcess(m_pi.hProcess, 137);
                ::WaitForSingleObject(m_pi.hProcess, 10000);
            }
            ::CloseHandle(m_pi.hThread);
            ::CloseHandle(m_pi.hProcess);
        }
    }
    CProgram(const CProgram&) = delete;
    CProgram& operator=(const CProgram&) = delete;

    // The program copied into the folder and started there, as a user does.
    bool Start(const fs::path& folder) {
        const fs::path exe = folder / "VantroHX.exe";
        std::error_code ec;
        fs::copy_file(BuiltProgram("VantroHX"), exe, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            return false;
        }
        std::wstring line = L"\"" + exe.wstring() + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        const std::wstring dir = folder.wstring();
        return ::CreateProcessW(exe.wstring().c_str(), line.data(), nullptr, nullptr, FALSE, 0,
                                nullptr, dir.c_str(), &si, &m_pi) != FALSE;
    }

    bool Ended() const { return ::WaitForSingleObject(m_pi.hProcess, 0) == WAIT_OBJECT_0; }
    // The exit code once it ended within the time; -1 otherwise.
    int WaitForEnd(int seconds) const {
        if (::WaitForSingleObject(m_pi.hProcess, static_cast<DWORD>(seconds) * 1000) !=
            WAIT_OBJECT_0) {
            return -1;
        }
        DWORD code = 0;
        ::GetExitCodeProcess(m_pi.hProcess, &code);
        return static_cast<int>(code);
    }

    // A visible top-level window of the program that the test takes.
    HWND Find(const std::function<bool(HWND)>& test) const {
        struct Search {
            DWORD pid;
            const std::function<bool(HWND)>* test;
            HWND found;
        } s{m_pi.dwProcessId, &test, nullptr};
        ::EnumWindows(
            [](HWND h, LPARAM l) -> BOOL {
                auto* p = reinterpret_cast<Search*>(l);
                DWORD pid = 0;
                ::GetWindowThreadProcessId(h, &pid);
                if (pid == p->pid && ::IsWindowVisible(h) && (*p->test)(h)) {
                    p->found = h;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&s));
        return s.found;
    }
    // Waits for such a window; null when the time ran out or the program ended.
    HWND WaitFor(const std::function<bool(HWND)>& test, int seconds) const {
        const auto end = Clock::now() + std::chrono::seconds(seconds);
        while (Clock::now() < end) {
            if (HWND h = Find(test)) {
                ::WaitForInputIdle(m_pi.hProcess, 5000);
                return h;
            }
            if (Ended()) {
                return nullptr;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return nullptr;
    }

    // The main window, once it shows its sets.
    static bool IsMain(HWND h) {
        if (WindowText(h) != "Vantro HX") {
            return false;
        }
        HWND list = ::GetDlgItem(h, IDC_SETS_LIST);
        return list != nullptr && ::SendMessageW(list, LB_GETCOUNT, 0, 0) > 0;
    }
    // A message box of the program.
    static bool IsMessageBox(HWND h) {
        return ClassName(h) == "#32770" && WindowText(h) == "VantroHX";
    }
    HWND WaitForMain(int seconds = 60) const { return WaitFor(IsMain, seconds); }
    HWND WaitForMessageBox(int seconds = 60) const { return WaitFor(IsMessageBox, seconds); }

private:
    PROCESS_INFORMATION m_pi{};
};

// What a message box says: the longest text of its static controls.
std::string MessageBoxText(HWND box) {
    std::string text;
    ::EnumChildWindows(
        box,
        [](HWND h, LPARAM l) -> BOOL {
            auto* t = reinterpret_cast<std::string*>(l);
            if (ClassName(h) == "Static") {
                const std::string s = WindowText(h);
                if (s.size() > t->size()) {
                    *t = s;
                }
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&text));
    return text;
}

// The buttons a message box offers, as their command numbers.
std::vector<int> MessageBoxButtons(HWND box) {
    std::vector<int> ids;
    for (int id : {IDOK, IDCANCEL, IDABORT, IDRETRY, IDIGNORE, IDYES, IDNO}) {
        HWND b = ::GetDlgItem(box, id);
        if (b != nullptr && ::IsWindowVisible(b)) {
            ids.push_back(id);
        }
    }
    return ids;
}

// The button drawn as the default one (the one Enter presses).
int DefaultButton(HWND box) {
    for (int id : MessageBoxButtons(box)) {
        const LONG style = ::GetWindowLongW(::GetDlgItem(box, id), GWL_STYLE);
        if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            return id;
        }
    }
    return 0;
}

// What the screen shows of a window of the program, after it has painted.
void Screenshot(HWND h, const std::string& name) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(WinTestSaveScreenArea(h, name)) << name;
    EXPECT_TRUE(WinTestSaveWindow(::GetDesktopWindow(), name + "_screen"));
}

// The visible windows of the same program that lie over a part of a window
// (above it in the stacking order): none, when a message box can be read.
std::vector<std::string> WindowsOver(HWND h) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(h, &pid);
    RECT r;
    ::GetWindowRect(h, &r);
    std::vector<std::string> over;
    for (HWND w = ::GetWindow(h, GW_HWNDPREV); w != nullptr; w = ::GetWindow(w, GW_HWNDPREV)) {
        DWORD wpid = 0;
        ::GetWindowThreadProcessId(w, &wpid);
        RECT wr, both;
        ::GetWindowRect(w, &wr);
        if (wpid == pid && ::IsWindowVisible(w) && ::IntersectRect(&both, &r, &wr)) {
            over.push_back(ClassName(w));
        }
    }
    return over;
}

// Presses a button of a message box as a click does.
void Answer(HWND box, int id) {
    ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(box, id));
}

// A key posted to the sets list, as the program's own message loop gets it
// when the list has the focus (Enter, Escape).
void PostKey(HWND main, UINT vk) {
    HWND list = ::GetDlgItem(main, IDC_SETS_LIST);
    ::PostMessageW(list, WM_KEYDOWN, vk, 1);
    ::PostMessageW(list, WM_KEYUP, vk, 0xC0000001);
}

// Ctrl and a key pressed on the keyboard, into the program's window.
void PressCtrlKey(HWND main, WORD vk) {
    ::SetForegroundWindow(main);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    INPUT in[4] = {};
    for (INPUT& i : in) {
        i.type = INPUT_KEYBOARD;
    }
    in[0].ki.wVk = VK_CONTROL;
    in[1].ki.wVk = vk;
    in[2].ki.wVk = vk;
    in[2].ki.dwFlags = KEYEVENTF_KEYUP;
    in[3].ki.wVk = VK_CONTROL;
    in[3].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(4, in, sizeof(INPUT));
}

// The File menu's Save, as the menu sends it to the window.
void MenuSave(HWND main) {
    ::PostMessageW(main, WM_COMMAND, MAKEWPARAM(ID_FILE_SAVE, 0), 0);
}

class ProgramProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        const demohost::DemoKind* kind = demohost::FindKind("premiere5");
        ASSERT_NE(kind, nullptr);
        const demohost::DemoResult made = demohost::MakeDemoHost(Folder().string(), *kind);
        ASSERT_TRUE(made.ok) << made.error;
        const CHostApp host(Folder().string().c_str());
        m_Enabled = Folder() / host.PlugInsFolder;
        m_Disabled = Folder() / host.DisabledFolder;
        m_sEnabledWin = std::string(host.AppRoot) + host.PlugInsFolder;
        m_sDisabledWin = std::string(host.AppRoot) + host.DisabledFolder;
    }

    const fs::path& Folder() const { return m_Dir.Native(); }
    fs::path Master() const { return Folder() / "config.VantroHX"; }
    fs::path Journal() const { return Folder() / kJournalFileName; }

    // vantrohx.exe on this host; its exit status.
    int Cli(const std::vector<std::string>& args) {
        std::vector<std::string> argv{BuiltProgram("cli/vantrohx"), "--host", Folder().string()};
        argv.insert(argv.end(), args.begin(), args.end());
        const CHILD_RESULT r = RunChild(argv);
        EXPECT_EQ(r.status, 0) << r.err;
        return r.status;
    }
    // The names of the sets the master file holds, as vantrohx.exe lists them.
    std::string SetsOnDisk() {
        const CHILD_RESULT r =
            RunChild({BuiltProgram("cli/vantrohx"), "--host", Folder().string(), "sets", "--json"});
        return r.out;
    }

    // A message box the program shows, saved as a screenshot and answered.
    std::string MeetBox(CProgram& program, const std::string& shot, int answer,
                        std::vector<int>* pButtons = nullptr, int* pDefault = nullptr) {
        HWND box = program.WaitForMessageBox();
        if (box == nullptr) {
            ADD_FAILURE() << "no message box for " << shot;
            return {};
        }
        const std::string text = MessageBoxText(box);
        if (pButtons != nullptr) {
            *pButtons = MessageBoxButtons(box);
        }
        if (pDefault != nullptr) {
            *pDefault = DefaultButton(box);
        }
        Screenshot(box, shot);
        EXPECT_TRUE(WindowsOver(box).empty()) << WindowsOver(box)[0] << " over " << shot;
        Answer(box, answer);
        // Gone before the test goes on.
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (::IsWindow(box) && ::IsWindowVisible(box) && Clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return text;
    }

    TempDir m_Dir;
    fs::path m_Enabled, m_Disabled;
    std::string m_sEnabledWin, m_sDisabledWin;
};

// The names of the libraries a program's file imports (upper case), read
// from its import directory in the file as the system's loader maps it (as
// an image, nothing of it run, nothing it imports loaded); empty when it
// cannot be mapped.
std::set<std::string> ImportedLibraries(const fs::path& exe) {
    std::set<std::string> names;
    HMODULE hImage = ::LoadLibraryExW(exe.wstring().c_str(), nullptr,
                                      LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE);
    if (hImage == nullptr) {
        return names;
    }
    // The handle of an image mapped as a resource has its low bits set.
    const auto* base =
        reinterpret_cast<const BYTE*>(reinterpret_cast<ULONG_PTR>(hImage) & ~ULONG_PTR{3});
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const DWORD imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    for (const auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports);
         imports != 0 && d->Name != 0; ++d) {
        std::string name(reinterpret_cast<const char*>(base + d->Name));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        names.insert(name);
    }
    ::FreeLibrary(hImage);
    return names;
}

} // namespace

// Another program wrote the master file while the window was open: each way
// of saving asks first, with No as the default; Yes replaces the file with
// the window's sets, No keeps the other program's file byte for byte.
TEST_F(ProgramProcessTest, SavingOverAFileAnotherProgramWroteAsksFirst) {
    const fs::path pet = Folder() / "none.pet";
    std::ofstream(pet, std::ios::binary) << "PLUGINSET:\"None\"\r\n";
    enum class Way { Enter, CtrlS, Menu };
    struct Case {
        Way way;
        int answer;
        const char* shot;
    } cases[] = {
        {Way::Enter, IDYES, "process_master_changed"},
        {Way::Enter, IDNO, nullptr},
        {Way::CtrlS, IDNO, nullptr},
        {Way::Menu, IDYES, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.way) * 100 + c.answer);
        fs::remove(Master());
        CProgram program;
        ASSERT_TRUE(program.Start(Folder()));
        HWND main = program.WaitForMain();
        ASSERT_NE(main, nullptr);
        // The other program: vantrohx.exe imports a set and saves.
        ASSERT_EQ(Cli({"import", pet.string()}), 0);
        const std::string theirs = Bytes(Master());
        ASSERT_FALSE(theirs.empty());
        switch (c.way) {
        case Way::Enter:
            PostKey(main, VK_RETURN);
            break;
        case Way::CtrlS:
            PressCtrlKey(main, 'S');
            break;
        case Way::Menu:
            MenuSave(main);
            break;
        }
        std::vector<int> buttons;
        int def = 0;
        const std::string question =
            MeetBox(program, c.shot != nullptr ? c.shot : "process_master_changed_again", c.answer,
                    &buttons, &def);
        EXPECT_EQ(question, Master().string() +
                                " was changed by another program after Vantro HX read it.\n\n"
                                "Replace it with the sets shown here? No keeps the file as the "
                                "other program wrote it.");
        EXPECT_EQ(buttons, (std::vector<int>{IDYES, IDNO}));
        EXPECT_EQ(def, IDNO);
        if (c.way == Way::Enter && c.answer == IDYES) {
            EXPECT_EQ(program.WaitForEnd(30), 0); // saved, and ended as Enter does
        } else {
            // The window stays; Escape then ends it without a question.
            ASSERT_NE(program.WaitForMain(10), nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_TRUE(program.Find(CProgram::IsMessageBox) == nullptr);
            PostKey(main, VK_ESCAPE);
            EXPECT_EQ(program.WaitForEnd(30), 1);
        }
        const std::string now = Bytes(Master());
        if (c.answer == IDYES) {
            EXPECT_NE(now, theirs);
            EXPECT_EQ(SetsOnDisk().find("\"None\""), std::string::npos); // the window's sets
        } else {
            EXPECT_EQ(now, theirs);
        }
        EXPECT_EQ(MasterFiles(Folder()), std::vector<std::string>{"config.VantroHX"});
    }
}

// A master file that could not be read completely: the program says so at
// the start, then refuses to save over it with the document's message, and
// the file stays as it was.
TEST_F(ProgramProcessTest, ADamagedMasterFileIsNotSavedOver) {
    ASSERT_EQ(Cli({"save"}), 0);
    std::string bytes = Bytes(Master());
    ASSERT_GT(bytes.size(), 100u);
    bytes.resize(bytes.size() * 2 / 3); // cut inside the sets
    std::ofstream(Master(), std::ios::binary | std::ios::trunc) << bytes;
    CProgram program;
    ASSERT_TRUE(program.Start(Folder()));
    // What the load said, each box answered, until the main window shows.
    std::vector<std::string> atStart;
    HWND main = nullptr;
    for (int i = 0; i < 5 && main == nullptr; ++i) {
        HWND h = program.WaitFor(
            [](HWND w) { return CProgram::IsMain(w) || CProgram::IsMessageBox(w); }, 60);
        ASSERT_NE(h, nullptr);
        if (CProgram::IsMain(h)) {
            main = h;
        } else {
            atStart.push_back(MessageBoxText(h));
            Screenshot(h, "process_damaged_load_" + std::to_string(i));
            Answer(h, IDOK);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
    }
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(atStart.empty());
    PostKey(main, VK_RETURN);
    const std::string refusal = MeetBox(program, "process_damaged_save", IDOK);
    EXPECT_EQ(refusal, "config.VantroHX was not saved: it could not be read completely, and "
                       "writing it now would lose what was not read.");
    // The window stays open; the file is untouched.
    ASSERT_NE(program.WaitForMain(10), nullptr);
    PostKey(main, VK_ESCAPE);
    EXPECT_EQ(program.WaitForEnd(30), 1);
    EXPECT_EQ(Bytes(Master()), bytes);
    EXPECT_EQ(MasterFiles(Folder()), std::vector<std::string>{"config.VantroHX"});
}

// A switch a crash cut off half-way: the program offers it at its start;
// Yes finishes it, No undoes it, Cancel leaves it; the files are where the
// answer says, and the journal goes unless it was left.
TEST_F(ProgramProcessTest, AnInterruptedSwitchIsOfferedAtTheStart) {
    const std::vector<std::string> all = FilesBelow(m_Enabled);
    ASSERT_GE(all.size(), 4u);
    // The plan: the first four plug-ins to the disabled folder; a crash
    // after the first two.
    const std::vector<std::string> planned(all.begin(), all.begin() + 4);
    struct Case {
        int answer;
        bool disabled; // where the four are after it
        bool journal;
        const char* shot;
    } cases[] = {
        {IDYES, true, false, "process_interrupted_switch"},
        {IDNO, false, false, nullptr},
        {IDCANCEL, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        fs::remove(Journal());
        for (const std::string& rel : planned) {
            if (fs::exists(m_Disabled / rel)) {
                fs::create_directories((m_Enabled / rel).parent_path());
                fs::rename(m_Disabled / rel, m_Enabled / rel);
            }
        }
        JOURNAL_PLAN plan;
        plan.setName = "Lean";
        plan.enabledFolder = m_sEnabledWin;
        plan.disabledFolder = m_sDisabledWin;
        for (const std::string& rel : planned) {
            plan.moves.push_back({rel, false});
        }
        ASSERT_TRUE(JOURNAL_Write((Folder() / kJournalFileName).string().c_str(), plan));
        for (int i = 0; i < 2; ++i) {
            fs::create_directories((m_Disabled / planned[i]).parent_path());
            fs::rename(m_Enabled / planned[i], m_Disabled / planned[i]);
        }
        CProgram program;
        ASSERT_TRUE(program.Start(Folder()));
        std::vector<int> buttons;
        const std::string question =
            MeetBox(program, c.shot != nullptr ? c.shot : "process_interrupted_switch_again",
                    c.answer, &buttons);
        EXPECT_EQ(question.rfind("A switch to \"Lean\" was interrupted: 2 of 4 moves made.", 0), 0u)
            << question;
        EXPECT_EQ(buttons, (std::vector<int>{IDCANCEL, IDYES, IDNO}));
        HWND main = program.WaitForMain();
        ASSERT_NE(main, nullptr);
        EXPECT_TRUE(program.Find(CProgram::IsMessageBox) == nullptr);
        for (std::size_t i = 0; i < planned.size(); ++i) {
            const bool inDisabled = c.journal ? i < 2 : c.disabled;
            EXPECT_EQ(fs::exists(m_Disabled / planned[i]), inDisabled) << planned[i];
            EXPECT_EQ(fs::exists(m_Enabled / planned[i]), !inDisabled) << planned[i];
        }
        EXPECT_EQ(FilesBelow(m_Enabled).size() + FilesBelow(m_Disabled).size(), all.size());
        EXPECT_EQ(fs::exists(Journal()), c.journal);
        PostKey(main, VK_ESCAPE);
        EXPECT_EQ(program.WaitForEnd(30), 1);
    }
}

// Another writer holds the host's lock: a save from the window waits for it;
// when the other writer finishes in time the save goes through, otherwise
// the program says why and writes nothing.
TEST_F(ProgramProcessTest, ASaveWaitsForAnotherWriterOrRefuses) {
    const std::string lockPath = (Folder() / "config.VantroHX.lock").string();
    CProgram program;
    ASSERT_TRUE(program.Start(Folder()));
    HWND main = program.WaitForMain();
    ASSERT_NE(main, nullptr);
    // Held for longer than the program waits: it refuses.
    OS_LOCK lock;
    ASSERT_EQ(OS_TakeLock(lockPath.c_str(), 0, &lock), OS_LOCK_TAKEN);
    MenuSave(main);
    std::vector<int> buttons;
    const std::string refusal = MeetBox(program, "process_host_busy", IDOK, &buttons);
    EXPECT_EQ(refusal, "Another Vantro HX is changing the plug-ins or sets of this host. Try "
                       "again when it has finished.");
    EXPECT_EQ(buttons, std::vector<int>{IDOK});
    EXPECT_FALSE(fs::exists(Master()));
    EXPECT_TRUE(MasterFiles(Folder()).empty());
    // Released a second after the save began: the save waits and goes through.
    ASSERT_NE(program.WaitForMain(10), nullptr);
    PressCtrlKey(main, 'S');
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_FALSE(fs::exists(Master()));
    OS_ReleaseLock(&lock);
    const auto end = Clock::now() + std::chrono::seconds(30);
    while (!fs::exists(Master()) && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(fs::exists(Master()));
    ASSERT_NE(program.WaitForMain(10), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(program.Find(CProgram::IsMessageBox) == nullptr);
    PostKey(main, VK_ESCAPE);
    EXPECT_EQ(program.WaitForEnd(30), 1);
    EXPECT_EQ(MasterFiles(Folder()), std::vector<std::string>{"config.VantroHX"});
}

// A switch some of whose moves fail says which plug-ins stay where they
// were and why; Launch With Set then asks before it starts the host, No
// being the default.
TEST_F(ProgramProcessTest, AFailedMoveIsShownAndTheHostStartsOnlyWhenAsked) {
    CProgram program;
    ASSERT_TRUE(program.Start(Folder()));
    HWND main = program.WaitForMain();
    ASSERT_NE(main, nullptr);
    // "Lean" (the second row) disables some plug-ins: which ones, a first
    // switch shows.
    PostKey(main, VK_HOME);
    PostKey(main, VK_DOWN);
    ::PostMessageW(main, WM_COMMAND, MAKEWPARAM(ID_SWITCH_TO_SET, 0), 0);
    auto end = Clock::now() + std::chrono::seconds(30);
    while (FilesBelow(m_Disabled).empty() && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::vector<std::string> lean = FilesBelow(m_Disabled);
    ASSERT_GE(lean.size(), 2u);
    EXPECT_TRUE(program.Find(CProgram::IsMessageBox) == nullptr);
    // Two of them back, each with a folder of its name in the disabled
    // folder: their moves cannot be made.
    for (std::size_t i = 0; i < 2; ++i) {
        fs::rename(m_Disabled / lean[i], m_Enabled / lean[i]);
        fs::create_directory(m_Disabled / lean[i]);
    }
    ::PostMessageW(main, WM_COMMAND, MAKEWPARAM(ID_LAUNCH_WITH_SET, 0), 0);
    std::vector<int> buttons;
    int nDefault = 0;
    const std::string text = MeetBox(program, "process_failed_switch", IDNO, &buttons, &nDefault);
    EXPECT_EQ(
        text.rfind("The switch to \"Lean\" is not complete: 2 plug-ins could not be moved", 0), 0u)
        << text;
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NE(text.find(lean[i] + " (to disable): "), std::string::npos) << text;
    }
    EXPECT_NE(text.find("\n\nStart Adobe Premiere anyway, with the plug-ins as they are now?"),
              std::string::npos)
        << text;
    EXPECT_EQ(buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(nDefault, IDNO);
    // The two stay enabled; the others were moved; nothing else is asked.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(fs::is_regular_file(m_Enabled / lean[i])) << lean[i];
    }
    ASSERT_NE(program.WaitForMain(10), nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(program.Find(CProgram::IsMessageBox) == nullptr);
    PostKey(main, VK_ESCAPE);
    EXPECT_EQ(program.WaitForEnd(30), 1);
}

// A folder of plug-ins without its host: the program says so at its start
// and when the host icon is clicked, naming the executables it looks for.
TEST_F(ProgramProcessTest, AFolderWithoutAHostSaysSo) {
    ASSERT_TRUE(fs::remove(Folder() / "Premiere.exe"));
    CProgram program;
    ASSERT_TRUE(program.Start(Folder()));
    const std::string atStart = MeetBox(program, "process_no_host", IDOK);
    EXPECT_EQ(atStart.rfind("No host program was found in\n", 0), 0u) << atStart;
    for (const std::string& exe : CHostApp::GetLookedForExecutables()) {
        EXPECT_NE(atStart.find(exe), std::string::npos) << exe << " in " << atStart;
    }
    HWND main = program.WaitFor([](HWND h) { return WindowText(h) == "Vantro HX"; }, 30);
    ASSERT_NE(main, nullptr);
    ::PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_HOST_ICON, STN_CLICKED),
                   (LPARAM)::GetDlgItem(main, IDC_HOST_ICON));
    EXPECT_EQ(MeetBox(program, "process_no_host_icon", IDOK), atStart);
    PostKey(main, VK_ESCAPE);
    EXPECT_EQ(program.WaitForEnd(30), 1);
}

// Help with no manual beside the program says where it is looked for.
TEST_F(ProgramProcessTest, HelpWithoutItsManualSaysWhereItIsLookedFor) {
    CProgram program;
    ASSERT_TRUE(program.Start(Folder()));
    HWND main = program.WaitForMain();
    ASSERT_NE(main, nullptr);
    ::PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_HELP_BUTTON, BN_CLICKED),
                   (LPARAM)::GetDlgItem(main, IDC_HELP_BUTTON));
    const std::string text = MeetBox(program, "process_help_not_found", IDOK);
    EXPECT_EQ(text.rfind("The manual is not where Vantro HX looks for it:", 0), 0u) << text;
    EXPECT_NE(text.find(Folder().filename().string() + "\\VantroHX.html"), std::string::npos)
        << text;
    ASSERT_NE(program.WaitForMain(10), nullptr);
    PostKey(main, VK_ESCAPE);
    EXPECT_EQ(program.WaitForEnd(30), 1);
}

// The libraries that only rare paths need (dropped files, file dialogs, the
// millisecond clock, the list of a set's plug-ins) are loaded when first
// used: linked, each would be loaded, with what it brings along, before the
// program's first line at every start.
TEST(ProgramFile, LinksNoLibraryItsStartDoesNotUse) {
    const std::set<std::string> imports = ImportedLibraries(BuiltProgram("VantroHX"));
    ASSERT_TRUE(imports.count("USER32.DLL") == 1 && imports.count("KERNEL32.DLL") == 1)
        << "the import directory was not read";
    for (const char* name : {"SHELL32.DLL", "WINMM.DLL", "COMDLG32.DLL", "COMCTL32.DLL"}) {
        EXPECT_EQ(imports.count(name), 0u) << name;
    }
}
