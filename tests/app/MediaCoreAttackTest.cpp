// Attacks on the shared MediaCore folder: files of one relative path in the
// host's own folder and the shared one, in both the shared folder and its
// sibling, two versions at once, two hosts switching at once, hostile
// journals and records. Whatever happens, no plug-in file is lost, none is
// moved outside the folders, and each lies where its host's set wants it.
#include "app/HostApp.h"
#include "app/HostSession.h"
#include "app/PlugInAP.h"
#include "app/PlugInLocation.h"
#include "app/SwitchJournal.h"
#include "app/SwitchRecovery.h"
#include "app/Uninstall.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Files.h"
#include "lib/os/Lock.h"
#include "lib/os/Paths.h"
#include "tests/app/VantroDocTestUtil.h"
#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

fs::path NativeOf(const std::string& win) {
    return fs::path(OS_ToNativePath(win.c_str()));
}

std::vector<SWITCH_MOVE> SwitchTo(CVantroDoc& doc, const std::vector<std::string>& keys,
                                  const SWITCH_OPTIONS& options = {}) {
    return doctest::SwitchToKeys(doc, keys, options);
}

// The bytes of every file below a folder, sorted: what must never change,
// wherever the files lie.
std::vector<std::string> AllBytes(const fs::path& root) {
    std::vector<std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().filename().string().find("config.VantroHX") == 0) {
            continue;
        }
        std::ifstream in(e.path(), std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        all.push_back(bytes.str());
    }
    std::sort(all.begin(), all.end());
    return all;
}

// Where each file lies: "E:" or "D:", the folder's prefix and the path
// below it (the bytes left out, for a short report).
std::vector<std::string> Placement(const CHostApp& host) {
    std::vector<std::string> placement;
    for (const auto& [tagged, bytes] : doctest::SnapshotHostFolders(host)) {
        placement.push_back(tagged);
    }
    return placement;
}

} // namespace

// One relative path in the host's own folder, in MediaCore 7.0 and in
// MediaCore 8.0, and one plug-in in both MediaCore and its sibling: each
// switch moves the one file its key names, and the uninstall brings every
// one back; no file is lost.
TEST(MediaCoreAttack, OneRelativePathInEveryFolderAndAPlugInInBothSides) {
    AdobeFolderFixture adobe;
    const std::string program = adobe.AddPremierePro();
    adobe.Dir().WriteFile("Adobe Premiere Pro 2025/Plug-ins/Blur.aex",
                          HostFixture::PlugInBytes({}) + "own");
    adobe.AddShared("Blur.aex", true, "7.0");
    adobe.AddShared("Blur.aex", true, "8.0");
    adobe.AddShared("Twice.aex", true, "7.0");
    adobe.Dir().WriteFile("Common/Plug-ins/7.0/MediaCore (disabled)/Twice.aex",
                          HostFixture::PlugInBytes({}) + "other bytes");
    const std::vector<std::string> allBefore = AllBytes(adobe.Dir().Native());
    CMessageBoxCapture messages;
    CHostSession session;
    ASSERT_EQ(session.Open(program.c_str(), TRUE), HOST_OPEN::Opened);
    CVantroDoc& doc = session.Doc();
    ASSERT_TRUE(session.Host().GetPlugInFolders().size() == 3u);
    const std::vector<std::string> keys = {"Blur.aex", "<MediaCore 7.0>\\Blur.aex",
                                           "<MediaCore 8.0>\\Blur.aex"};
    for (const std::string& key : keys) {
        ASSERT_NE(doc.FindPlugIn(key), nullptr) << key;
    }
    for (const std::string& only : keys) {
        SCOPED_TRACE(only);
        SwitchTo(doc, {only});
        for (const std::string& key : keys) {
            EXPECT_EQ(GetPlugInLocation(session.Host(), *doc.FindPlugIn(key)),
                      key == only ? PLUGIN_LOCATION::Enabled : PLUGIN_LOCATION::Disabled)
                << key;
        }
        EXPECT_EQ(AllBytes(adobe.Dir().Native()), allBefore);
    }
    const UNINSTALL_RESULT r = RunUninstall(doc);
    EXPECT_EQ(AllBytes(adobe.Dir().Native()), allBefore);
    for (const std::string& key : keys) {
        EXPECT_EQ(GetPlugInLocation(session.Host(), *doc.FindPlugIn(key)), PLUGIN_LOCATION::Enabled)
            << key;
    }
    // The pair in both sides stays, counted as left, and so does its folder.
    EXPECT_EQ(r.filesLeft, 1);
    EXPECT_EQ(r.sharedDisabledRemoved, std::vector<std::string>{adobe.SharedPath("8.0", false)});
    EXPECT_TRUE(
        fs::exists(adobe.Dir().Native() / "Common/Plug-ins/7.0/MediaCore (disabled)/Twice.aex"));
}

// After Effects' set disables a shared plug-in; Premiere Pro's uninstall
// brings it back; After Effects then finds it enabled, its next switch puts
// it where its set wants it, and its own uninstall brings everything back.
TEST(MediaCoreAttack, TheUninstallOfOneHostWhileTheOtherHasSharedPlugInsDisabled) {
    AdobeFolderFixture adobe;
    const std::string ppro = adobe.AddPremierePro();
    const std::string ae = adobe.AddAfterEffects();
    adobe.AddShared("Blur.aex");
    adobe.AddShared("Glow.aex");
    const std::vector<std::string> allBefore = AllBytes(adobe.Dir().Native());
    CMessageBoxCapture messages;
    const std::string blur = "<MediaCore 7.0>\\Blur.aex";
    {
        CHostSession s;
        ASSERT_EQ(s.Open(ae.c_str(), TRUE), HOST_OPEN::Opened);
        SwitchTo(s.Doc(), {"<MediaCore 7.0>\\Glow.aex"});
        ASSERT_TRUE(s.Doc().SaveMaster());
    }
    {
        CHostSession s;
        ASSERT_EQ(s.Open(ppro.c_str(), TRUE), HOST_OPEN::Opened);
        ASSERT_EQ(GetPlugInLocation(s.Host(), *s.Doc().FindPlugIn(blur)),
                  PLUGIN_LOCATION::Disabled);
        const UNINSTALL_RESULT r = RunUninstall(s.Doc());
        EXPECT_EQ(r.failed, 0);
        EXPECT_TRUE(s.UnlockAndRemoveLockFile());
    }
    EXPECT_EQ(AllBytes(adobe.Dir().Native()), allBefore);
    CHostSession s;
    ASSERT_EQ(s.Open(ae.c_str(), TRUE), HOST_OPEN::Opened);
    ASSERT_NE(s.Doc().FindPlugIn(blur), nullptr);
    EXPECT_EQ(GetPlugInLocation(s.Host(), *s.Doc().FindPlugIn(blur)), PLUGIN_LOCATION::Enabled);
    SwitchTo(s.Doc(), {"<MediaCore 7.0>\\Glow.aex"});
    EXPECT_EQ(GetPlugInLocation(s.Host(), *s.Doc().FindPlugIn(blur)), PLUGIN_LOCATION::Disabled);
    const UNINSTALL_RESULT r = RunUninstall(s.Doc());
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(AllBytes(adobe.Dir().Native()), allBefore);
    EXPECT_FALSE(fs::exists(NativeOf(adobe.SharedPath("7.0", false))));
}

// Premiere Pro and After Effects switch at once, each to its own sets, on
// threads of their own: the second lock keeps their moves apart; no file is
// lost, and each switch's moves all succeed.
TEST(MediaCoreAttack, TwoHostsSwitchingAtOnce) {
    AdobeFolderFixture adobe;
    const std::string ppro = adobe.AddPremierePro();
    const std::string ae = adobe.AddAfterEffects();
    std::vector<std::string> keys;
    for (int i = 0; i < 30; ++i) {
        const std::string name = "Fx" + std::to_string(i) + ".aex";
        adobe.AddShared("Pack\\" + name);
        keys.push_back("<MediaCore 7.0>\\Pack\\" + name);
    }
    const std::vector<std::string> allBefore = AllBytes(adobe.Dir().Native());
    std::atomic<int> failed{0};
    std::atomic<int> busy{0};
    const auto run = [&](const std::string& program, int parity) {
        CMessageBoxCapture messages;
        for (int round = 0; round < 15; ++round) {
            CHostSession s;
            if (s.Open(program.c_str(), TRUE, 20000) != HOST_OPEN::Opened) {
                ++busy;
                continue;
            }
            std::vector<std::string> set;
            for (std::size_t i = 0; i < keys.size(); ++i) {
                if ((i + round + parity) % 2 == 0) {
                    set.push_back(keys[i]);
                }
            }
            for (const SWITCH_MOVE& m : SwitchTo(s.Doc(), set)) {
                failed += m.ok ? 0 : 1;
            }
            s.Doc().SaveMaster();
        }
        // What a switching thread kept for itself goes with it, as the
        // program's own threads let it go.
        CPlugInAP::TakeCategoryCounts();
        CPlugInAP::ForgetRecentHeads();
    };
    std::thread a(run, ppro, 0);
    std::thread b(run, ae, 1);
    a.join();
    b.join();
    EXPECT_EQ(failed.load(), 0);
    EXPECT_EQ(busy.load(), 0);
    EXPECT_EQ(AllBytes(adobe.Dir().Native()), allBefore);
}

// A record whose key holds a NUL (a damaged master file) names, as the file
// operations take it, the file of the key up to the NUL: it is enabled or
// disabled as that key is, so that the two records never pull one file in
// opposite directions, and its moves are journalled under that key (a
// journal never holds a NUL, and would be refused with one).
TEST(MediaCoreAttack, AKeyWithANulMovesWithTheKeyBeforeIt) {
    for (const std::string real : {"<MediaCore 7.0>\\Light.aex", "Common\\Own Importer.prm"}) {
        SCOPED_TRACE(real);
        AdobeFolderFixture adobe;
        const std::string program = adobe.AddPremierePro();
        adobe.AddShared("Light.aex");
        CMessageBoxCapture messages;
        CHostSession session;
        ASSERT_EQ(session.Open(program.c_str(), TRUE), HOST_OPEN::Opened);
        CVantroDoc& doc = session.Doc();
        ASSERT_NE(doc.FindPlugIn(real), nullptr);
        std::vector<std::string> all;
        for (const auto& entry : doc.m_MasterList) {
            all.push_back(entry.key.c_str());
        }
        // Planted after the real record, as a damaged master file has it.
        const std::string planted = real + std::string(1, '\0') + "x";
        auto* pPlanted = new CPlugInAP(adobe.Dir().Win("x.aex").c_str(), "x.aex");
        pPlanted->m_RelativePath = CPooledText(std::string_view(planted));
        doc.m_MasterList[planted] = pPlanted;
        const auto before = Placement(session.Host());
        // Every record's set: nothing moves.
        EXPECT_TRUE(SwitchTo(doc, all).empty());
        EXPECT_EQ(Placement(session.Host()), before);
        // None, then all: the file moves once each way, journalled under
        // the key before the NUL.
        for (const bool none : {true, false}) {
            int moved = 0;
            SWITCH_OPTIONS options;
            options.onMove = [&](const SWITCH_MOVE& m) {
                // Both records name the file: the move is made once (the
                // second finds nothing left to move).
                if (m.relativePath.compare(0, real.size(), real) == 0) {
                    EXPECT_EQ(m.relativePath, real);
                    moved += m.ok ? 1 : 0;
                }
                std::string bytes;
                std::string why;
                JOURNAL_PLAN plan;
                ASSERT_TRUE(OS_ReadWholeFile(JOURNAL_Path(session.Host()).c_str(), bytes));
                EXPECT_TRUE(JOURNAL_Parse(bytes, plan, why)) << why;
            };
            SwitchTo(doc, none ? std::vector<std::string>{} : all, options);
            EXPECT_EQ(moved, 1);
        }
        EXPECT_EQ(Placement(session.Host()), before);
    }
}

namespace {

// The journal's bytes with the checksum line made anew for them, as a
// hostile writer would make it.
std::string Resealed(std::string body) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const unsigned char c : body) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    char end[32];
    std::snprintf(end, sizeof end, "end %016llx\n", static_cast<unsigned long long>(h));
    return body + end;
}

} // namespace

// A journal of the second form, changed line by line (each line dropped,
// doubled, or swapped with the next; its prefixes and folders replaced by
// hostile ones) and sealed with a right checksum: whatever the recovery
// accepts of it, finishing or undoing moves files only between a host's
// folders, and no file is lost.
TEST(MediaCoreAttack, HostileJournalsOfTheSecondForm) {
    AdobeFolderFixture adobe;
    const std::string program = adobe.AddPremierePro();
    adobe.Dir().WriteFile("Adobe Premiere Pro 2025/Plug-ins/Blur.aex",
                          HostFixture::PlugInBytes({}));
    adobe.AddShared("Blur.aex", true, "7.0");
    adobe.AddShared("Glow.aex", false, "7.0");
    adobe.AddShared("Blur.aex", true, "8.0");
    // Outside every folder of the host: never touched.
    adobe.Dir().WriteFile("Common/Plug-ins/7.0/Blur.aex", "outside");
    adobe.Dir().WriteFile("Common/Plug-ins/Blur.aex", "outside too");
    CMessageBoxCapture messages;
    const CHostApp host(program.c_str());
    ASSERT_EQ(host.GetPlugInFolders().size(), 3u);
    JOURNAL_PLAN plan;
    plan.setName = "None";
    plan.enabledFolder = host.GetPlugInFolders()[0].enabled;
    plan.disabledFolder = host.GetPlugInFolders()[0].disabled;
    for (std::size_t i = 1; i < 3; ++i) {
        const HOST_FOLDERS& f = host.GetPlugInFolders()[i];
        plan.shared.push_back({f.prefix, f.enabled, f.disabled});
    }
    plan.moves = {{"Blur.aex", false},
                  {"<MediaCore 7.0>\\Blur.aex", false},
                  {"<MediaCore 7.0>\\Glow.aex", true},
                  {"<MediaCore 8.0>\\Blur.aex", false}};
    const std::string good = JOURNAL_Format(plan);
    std::vector<std::string> lines;
    {
        std::istringstream in(good);
        std::string line;
        while (std::getline(in, line)) {
            lines.push_back(line + "\n");
        }
    }
    lines.pop_back(); // the checksum
    const auto join = [](const std::vector<std::string>& v) {
        std::string s;
        for (const std::string& l : v) {
            s += l;
        }
        return s;
    };
    std::vector<std::pair<std::string, std::string>> journals;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::string> v = lines;
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
        journals.emplace_back("line " + std::to_string(i) + " dropped", Resealed(join(v)));
        v = lines;
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(i), lines[i]);
        journals.emplace_back("line " + std::to_string(i) + " doubled", Resealed(join(v)));
        if (i + 1 < lines.size()) {
            v = lines;
            std::swap(v[i], v[i + 1]);
            journals.emplace_back("lines " + std::to_string(i) + " swapped", Resealed(join(v)));
        }
    }
    const std::string own = host.GetPlugInFolders()[0].enabled;
    const std::string mc7 = host.GetPlugInFolders()[1].enabled;
    const std::string mc8 = host.GetPlugInFolders()[2].enabled;
    const std::string common = adobe.Dir().Win("Common\\Plug-ins\\7.0");
    const struct {
        const char* what;
        std::string from;
        std::string to;
    } replaced[] = {
        {"a prefix alone", "prefix <MediaCore 7.0>\\\n", "prefix <MediaCore 7.0>\n"},
        {"an empty name", "prefix <MediaCore 7.0>\\\n", "prefix <MediaCore >\\\n"},
        {"an open prefix", "prefix <MediaCore 7.0>\\\n", "prefix <MediaCore 7.0\\\n"},
        {"a prefix in other case", "prefix <MediaCore 7.0>\\\n", "prefix <MEDIACORE 7.0>\\\n"},
        {"a prefix with a NUL", "prefix <MediaCore 7.0>\\\n", "prefix <MediaCore 7.0%00>\\\n"},
        {"a long prefix", "prefix <MediaCore 7.0>\\\n",
         "prefix <" + std::string(5000, 'M') + ">\\\n"},
        {"odd UTF-8", "prefix <MediaCore 7.0>\\\n", "prefix <MediaCore 7.0\xC3\x28\xFF>\\\n"},
        {"a version that is not there", "prefix <MediaCore 7.0>\\\n", "prefix <MediaCore 9.9>\\\n"},
        {"the two versions' prefixes swapped", "prefix <MediaCore 7.0>\\\n",
         "prefix <MediaCore 8.0>\\\n"},
        {"the shared folder's parent", "enabled " + mc7 + "\n", "enabled " + common + "\n"},
        {"the host's own folder as shared", "enabled " + mc7 + "\n", "enabled " + own + "\n"},
        {"8.0's folder for 7.0", "enabled " + mc7 + "\n", "enabled " + mc8 + "\n"},
        {"a move out of the folder", "- <MediaCore 7.0>\\Blur.aex\n",
         "- <MediaCore 7.0>\\..\\Blur.aex\n"},
        {"a move of the prefix alone", "- <MediaCore 7.0>\\Blur.aex\n", "- <MediaCore 7.0>\\\n"},
        {"a move under the other case", "- <MediaCore 7.0>\\Blur.aex\n",
         "- <mediacore 7.0>\\Blur.aex\n"},
        {"a move of an absolute path", "- <MediaCore 7.0>\\Blur.aex\n",
         "- <MediaCore 7.0>\\" + common + "\\Blur.aex\n"},
        {"a count of shared folders too large", "shared 2\n", "shared 3\n"},
        {"a count of shared folders of 0", "shared 2\n", "shared 0\n"},
        {"a huge count", "shared 2\n", "shared 99999999999999999999\n"},
    };
    for (const auto& r : replaced) {
        std::string body = join(lines);
        const std::size_t at = body.find(r.from);
        ASSERT_NE(at, std::string::npos) << r.what;
        body.replace(at, r.from.size(), r.to);
        journals.emplace_back(r.what, Resealed(body));
    }
    // A prefix of a version the host does not have, its moves under it too.
    {
        std::string body = join(lines);
        for (std::size_t at; (at = body.find("<MediaCore 7.0>")) != std::string::npos;) {
            body.replace(at, 15, "<MediaCore 9.9>");
        }
        journals.emplace_back("a version that is not there, with its moves", Resealed(body));
    }
    // Two entries for one shared folder, the second in other letter case.
    {
        std::string body = join(lines);
        const std::string entry = "prefix <MediaCore 7.0>\\\nenabled " + mc7 + "\ndisabled " +
                                  host.GetPlugInFolders()[1].disabled + "\n";
        const std::size_t at = body.find(entry);
        ASSERT_NE(at, std::string::npos);
        std::string other = entry;
        other.replace(0, 23, "prefix <mediacore 7.0>\\");
        body.insert(at + entry.size(), other);
        body.replace(body.find("shared 2\n"), 9, "shared 3\n");
        body.replace(body.find("moves 4\n"), 8, "moves 5\n");
        body += "+ <mediacore 7.0>\\Blur.aex\n";
        journals.emplace_back("one folder under two prefixes", Resealed(body));
    }
    const std::vector<std::string> allBefore = AllBytes(adobe.Dir().Native());
    // Every file outside the host's folders, by path.
    const auto outside = [&] {
        std::vector<std::string> paths;
        for (const auto& e : fs::recursive_directory_iterator(adobe.Dir().Native())) {
            const std::string path = e.path().string();
            bool inside = false;
            for (const HOST_FOLDERS& f : host.GetPlugInFolders()) {
                for (const std::string& folder : {f.enabled, f.disabled}) {
                    const std::string native = NativeOf(folder).string();
                    inside = inside || path.compare(0, native.size(), native) == 0;
                }
            }
            if (!inside && e.is_regular_file()) {
                paths.push_back(path);
            }
        }
        std::sort(paths.begin(), paths.end());
        return paths;
    };
    const std::vector<std::string> outsideBefore = outside();
    int readable = 0;
    for (const auto& [what, bytes] : journals) {
        for (const bool finish : {true, false}) {
            SCOPED_TRACE(what + (finish ? ", finished" : ", undone"));
            const fs::path journal = NativeOf(JOURNAL_Path(host));
            std::ofstream(journal, std::ios::binary) << bytes;
            const RECOVERY_EXAMINATION exam = RECOVERY_Examine(host);
            ASSERT_TRUE(exam.present);
            if (exam.readable) {
                const RECOVERY_RESULT r =
                    finish ? RECOVERY_Finish(host, exam) : RECOVERY_Undo(host, exam);
                EXPECT_TRUE(r.done);
            }
            fs::remove(journal);
            EXPECT_EQ(AllBytes(adobe.Dir().Native()), allBefore);
            EXPECT_EQ(outside(), outsideBefore);
            readable += exam.readable ? 1 : 0;
        }
    }
    // Some were taken up (a doubled or swapped move line, a doubled set line).
    EXPECT_GT(readable, 0);
}

namespace {

// Where the lock hook makes a MediaCore folder of another version, once.
std::string g_MakeSharedBelow;

void MakeSharedFolderOnLock(const char* path) {
    if (!g_MakeSharedBelow.empty() && std::string(path).find("7.0") != std::string::npos) {
        fs::create_directories(fs::path(g_MakeSharedBelow) / "8.0" / "MediaCore");
        std::ofstream(fs::path(g_MakeSharedBelow) / "8.0" / "MediaCore" / "New.aex")
            << HostFixture::PlugInBytes({});
        g_MakeSharedBelow.clear();
    }
}

} // namespace

// A shared folder made while a writer takes its locks (an installer puts a
// MediaCore of another version in place), after the locks were chosen and
// before the host is read: the document moves its files too, so the writer
// holds its lock too, and the other host's writer waits for it.
TEST(MediaCoreAttack, ASharedFolderMadeWhileTheLocksAreTakenIsLockedToo) {
    AdobeFolderFixture adobe;
    const std::string program = adobe.AddPremierePro();
    adobe.AddShared("Blur.aex");
    CMessageBoxCapture messages;
    g_MakeSharedBelow = (adobe.Dir().Native() / "Common" / "Plug-ins").string();
    OS_SetLockOpenedHookForTests(&MakeSharedFolderOnLock);
    CHostSession session;
    const HOST_OPEN opened = session.Open(program.c_str(), TRUE);
    OS_SetLockOpenedHookForTests(nullptr);
    ASSERT_EQ(opened, HOST_OPEN::Opened);
    ASSERT_EQ(session.Host().GetPlugInFolders().size(), 3u);
    ASSERT_NE(session.Doc().FindPlugIn("<MediaCore 8.0>\\New.aex"), nullptr);
    OS_LOCK other;
    EXPECT_EQ(OS_TakeLock(session.Host().GetPlugInFolders()[2].lockPath.c_str(), 0, &other),
              OS_LOCK_BUSY);
    OS_ReleaseLock(&other);
}

// Every shared plug-in disabled leaves MediaCore empty, and an empty folder
// may go (the user, or an installer tidying up): the plug-ins in
// "MediaCore (disabled)" are still the host's, listed as disabled, and the
// uninstall makes MediaCore again and brings them back.
TEST(MediaCoreAttack, TheDisabledSiblingAloneIsStillTheSharedFolders) {
    AdobeFolderFixture adobe;
    const std::string program = adobe.AddPremierePro();
    adobe.AddShared("BorisFX\\Blur.aex");
    adobe.AddShared("Glow.aex");
    const std::vector<std::string> allBefore = AllBytes(adobe.Dir().Native());
    const std::string blur = "<MediaCore 7.0>\\BorisFX\\Blur.aex";
    CMessageBoxCapture messages;
    {
        CHostSession s;
        ASSERT_EQ(s.Open(program.c_str(), TRUE), HOST_OPEN::Opened);
        SwitchTo(s.Doc(), {"Common\\Own Importer.prm"});
        ASSERT_TRUE(s.Doc().SaveMaster());
    }
    const fs::path mediaCore = NativeOf(adobe.SharedPath());
    // No file is left in it (an emptied sub-folder is).
    for (const auto& e : fs::recursive_directory_iterator(mediaCore)) {
        ASSERT_FALSE(e.is_regular_file()) << e.path();
    }
    fs::remove_all(mediaCore);
    CHostSession s;
    ASSERT_EQ(s.Open(program.c_str(), TRUE), HOST_OPEN::Opened);
    ASSERT_TRUE(s.Host().HasSharedFolders());
    ASSERT_NE(s.Doc().FindPlugIn(blur), nullptr);
    EXPECT_EQ(GetPlugInLocation(s.Host(), *s.Doc().FindPlugIn(blur)), PLUGIN_LOCATION::Disabled);
    const UNINSTALL_RESULT r = RunUninstall(s.Doc());
    EXPECT_EQ(r.failed, 0);
    EXPECT_EQ(r.filesLeft, 0);
    EXPECT_TRUE(fs::exists(mediaCore / "BorisFX" / "Blur.aex"));
    EXPECT_TRUE(fs::exists(mediaCore / "Glow.aex"));
    EXPECT_FALSE(fs::exists(NativeOf(adobe.SharedPath("7.0", false))));
    EXPECT_EQ(AllBytes(adobe.Dir().Native()), allBefore);
}
