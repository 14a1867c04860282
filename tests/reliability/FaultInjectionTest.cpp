// Every file operation of a switch, of a save of the master file and of a
// move across file systems, made to fail in turn (lib/os fault seam): no
// plug-in file is ever lost, doubled or changed, the master file is always
// either the old one or the complete new one, and a second attempt finishes
// the job.
#include "app/PlugInSet.h"
#include "app/VantroDoc.h"
#include "lib/base/STRINGLIST.h"
#include "lib/fw/Archive.h"
#include "lib/fw/MessageBox.h"
#include "lib/os/Files.h"
#include "lib/os/Sys.h"
#include "tests/reliability/Invariant.h"
#include "tests/support/TempDir.h"
#include "tests/support/host/HostFixture.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using reliability::CheckInvariant;
using reliability::CheckSides;
using reliability::PLACEMENT;

namespace {

const std::vector<int> kErrors = {EACCES, ENOSPC, EXDEV, EIO, EROFS};

// The n-th error of the rotation, so that every step meets every error
// somewhere in the loop.
int ErrorFor(long n) {
    return kErrors[static_cast<std::size_t>(n) % kErrors.size()];
}

std::string WinToSlash(std::string path) {
    for (char& c : path) {
        c = c == '\\' ? '/' : c;
    }
    return path;
}

// A host of a few dozen plug-ins in nested sub-folders, some starting
// disabled, a few large enough to take several chunks when copied; every
// file's bytes its own.
class SwitchFaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Illustrator: no stand-in host of the other tests shows its window,
        // so a switch here is never refused for a host seen running.
        host.MakeHost("Illustrator.exe", "7.0");
        const std::vector<std::string> folders = {"",
                                                  "Filters\\",
                                                  "Filters\\Blur\\",
                                                  "Filters\\Blur\\Soft\\",
                                                  "Formats\\",
                                                  "Import-Export\\Twain\\"};
        for (int i = 0; i < 36; ++i) {
            const std::string rel = folders[static_cast<std::size_t>(i) % folders.size()] + "p" +
                                    std::to_string(i) + (i % 3 == 0 ? ".8bi" : ".8bf");
            PlugInOptions o;
            if (i % 9 == 4) {
                o.raw = true; // a large file that is no PE file at all
                o.rawBytes =
                    std::string(150000 + static_cast<std::size_t>(i), 'a' + (i % 26)) + rel;
            } else {
                o.kind = "8BFM";
                o.name = "Plug-in " + std::to_string(i);
                o.catg = i % 2 == 0 ? "Blur" : "Render";
            }
            host.AddPlugIn(rel, i % 5 != 0, o);
            all.push_back(rel);
        }
        doc = std::make_unique<CVantroDoc>(&host.Host());
        CMessageBoxCapture quiet;
        ASSERT_TRUE(doc->LoadMaster());
        ASSERT_EQ(doc->m_MasterList.GetCount(), static_cast<int>(all.size()));
    }
    void TearDown() override {
        OS_FaultDisarm();
        OS_FaultSplitFileSystems(false);
    }

    PLACEMENT Now() {
        return reliability::Snapshot(host.Native("Plug-ins"), host.Native("Plug-ins (disabled)"));
    }

    // Switches to the plug-ins for which wanted(index) is true.
    void Switch(const std::set<std::string>& enabled) {
        STRINGLIST* pList = PATHLIST_Construct();
        for (const std::string& rel : enabled) {
            STRINGLIST_Add(pList, rel.c_str());
        }
        doc->SwitchPlugIns(pList);
        STRINGLIST_Destruct(pList);
    }
    std::set<std::string> Every(int modulo, int rest) const {
        std::set<std::string> out;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (static_cast<int>(i) % modulo == rest) {
                out.insert(all[i]);
            }
        }
        return out;
    }
    static std::function<bool(const std::string&)> Wants(const std::set<std::string>& enabled) {
        std::set<std::string> slashed;
        for (const std::string& rel : enabled) {
            slashed.insert(WinToSlash(rel));
        }
        return [slashed](const std::string& path) { return slashed.count(path) != 0; };
    }

    HostFixture host;
    std::vector<std::string> all;
    std::unique_ptr<CVantroDoc> doc;
};

TEST_F(SwitchFaultTest, EveryOperationOfASwitchFailingInTurnLosesNothing) {
    struct Mode {
        const char* name;
        bool split;    // every folder its own file system: moves copy
        unsigned mask; // the operations counted
    };
    const std::vector<Mode> modes = {
        {"renames on one file system", false, OS_FAULT_FILEOPS},
        {"copies across file systems", true, OS_FAULT_FILEOPS},
        {"copies, stat and folder reads failing too", true, OS_FAULT_ALL},
    };
    const std::set<std::string> start = Every(2, 0);  // half enabled
    const std::set<std::string> target = Every(3, 1); // another third enabled
    CMessageBoxCapture quiet;
    long injected = 0;
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        OS_FaultSplitFileSystems(mode.split);
        bool completed = false;
        for (long n = 1; n < 5000 && !completed; ++n) {
            SCOPED_TRACE("operation " + std::to_string(n));
            Switch(start);
            const PLACEMENT before = Now();
            ASSERT_EQ(CheckSides(before, Wants(start)), "");

            OS_FaultArm(n, ErrorFor(n), mode.mask);
            Switch(target);
            completed = !OS_FaultFired();
            OS_FaultDisarm();
            injected += completed ? 0 : 1;
            ASSERT_EQ(CheckInvariant(before, Now()), "");

            // The next switch finishes the job.
            Switch(target);
            const PLACEMENT after = Now();
            ASSERT_EQ(CheckInvariant(before, after), "");
            ASSERT_EQ(CheckSides(after, Wants(target)), "");
        }
        EXPECT_TRUE(completed) << "the switch never ran without its fault";
    }
    RecordProperty("faults_injected", static_cast<int>(injected));
    std::printf("switch: %ld faults injected\n", injected);
}

// The master file of a host with records and sets; each operation of a save
// fails in turn.
TEST(SaveFaultTest, EveryOperationOfASaveFailingInTurnKeepsOneWholeFile) {
    HostFixture host;
    host.MakeHost("Illustrator.exe", "7.0");
    for (int i = 0; i < 12; ++i) {
        host.AddPlugIn("Filters\\f" + std::to_string(i) + ".8bf", i % 2 == 0);
    }
    CMessageBoxCapture quiet;
    const fs::path master = host.Native("config.VantroHX");
    const auto stored = [](CVantroDoc& doc) {
        CArchive ar(CArchive::store);
        doc.Serialize(ar);
        return ar.TakeData();
    };

    struct Case {
        const char* name;
        bool oldFile; // a master file is there before the save
    };
    long injected = 0;
    for (const Case& c : {Case{"replacing a master file", true}, Case{"the first save", false}}) {
        SCOPED_TRACE(c.name);
        CVantroDoc doc(&host.Host());
        ASSERT_TRUE(doc.LoadMaster());
        doc.AddFirstStartDefaults();
        std::string oldBytes;
        if (c.oldFile) {
            ASSERT_TRUE(doc.SaveMaster());
            oldBytes = reliability::ReadAll(master);
            ASSERT_FALSE(oldBytes.empty());
        } else {
            fs::remove(master);
        }
        // The new contents: one more set (and a long one, so that the file
        // grows past the old one).
        auto* pSet = new CPlugInSet("Added by the test", DefaultIconID);
        for (int i = 0; i < 400; ++i) {
            STRINGLIST_Add(pSet->m_pPlugIns,
                           ("Filters\\many\\f" + std::to_string(i) + ".8bf").c_str());
        }
        doc.m_Sets.AddTail(pSet);
        const std::string newBytes = stored(doc);
        ASSERT_NE(newBytes, oldBytes);
        const std::set<std::string> names = [&] {
            std::set<std::string> out;
            for (const auto& e : fs::directory_iterator(host.Dir().Native())) {
                out.insert(e.path().filename().string());
            }
            out.erase("config.VantroHX");
            return out;
        }();

        bool completed = false;
        for (long n = 1; n < 1000 && !completed; ++n) {
            SCOPED_TRACE("operation " + std::to_string(n));
            if (c.oldFile) {
                host.Dir().WriteFile("config.VantroHX", oldBytes);
            } else {
                fs::remove(master);
            }
            OS_FaultArm(n, ErrorFor(n), OS_FAULT_ALL);
            doc.SaveMaster();
            completed = !OS_FaultFired();
            OS_FaultDisarm();
            injected += completed ? 0 : 1;
            if (fs::exists(master)) {
                const std::string now = reliability::ReadAll(master);
                ASSERT_TRUE(now == newBytes || (c.oldFile && now == oldBytes))
                    << "a partial master file of " << now.size() << " bytes";
                if (completed) {
                    EXPECT_EQ(now, newBytes);
                }
            } else {
                ASSERT_FALSE(c.oldFile) << "the master file has gone";
                ASSERT_FALSE(completed);
            }
            // Nothing else beside it: no temporary file left.
            std::set<std::string> now;
            for (const auto& e : fs::directory_iterator(host.Dir().Native())) {
                now.insert(e.path().filename().string());
            }
            now.erase("config.VantroHX");
            ASSERT_EQ(now, names);
        }
        EXPECT_TRUE(completed);
    }
    std::printf("save: %ld faults injected\n", injected);
}

// A move from one file system to another (copy, flush, put in place, remove
// the source), failing at every step with every error: the source stays
// whole until the copy is complete in place, and at most one file remains.
TEST(CrossFileSystemMoveFaultTest, EveryStepFailingLeavesTheSourceWhole) {
    TempDir dir;
    OS_FaultSplitFileSystems(true);
    struct Case {
        const char* name;
        std::size_t size;
    };
    long injected = 0;
    for (const Case& c : {Case{"empty", 0}, Case{"small", 100}, Case{"several chunks", 300000}}) {
        SCOPED_TRACE(c.name);
        std::string content(c.size, '\0');
        for (std::size_t i = 0; i < content.size(); ++i) {
            content[i] = static_cast<char>((i * 131) % 251);
        }
        const std::string from = dir.Win("src\\sub\\a.8bf");
        const std::string to = dir.Win("dst\\a.8bf");
        fs::create_directories(dir.Native() / "dst");
        bool completed = false;
        for (long n = 1; n < 1000 && !completed; ++n) {
            SCOPED_TRACE("step " + std::to_string(n));
            fs::remove(dir.Native() / "dst" / "a.8bf");
            dir.WriteFile("src/sub/a.8bf", content);
            OS_FaultArm(n, ErrorFor(n), OS_FAULT_ALL);
            const BOOL ok = OS_MoveFile(from.c_str(), to.c_str());
            completed = !OS_FaultFired();
            OS_FaultDisarm();
            injected += completed ? 0 : 1;
            const reliability::FILES src = reliability::Snapshot(dir.Native() / "src");
            const reliability::FILES dst = reliability::Snapshot(dir.Native() / "dst");
            if (ok) {
                EXPECT_TRUE(src.empty());
                ASSERT_EQ(dst.size(), 1u);
                EXPECT_EQ(dst.at("a.8bf"), content);
            } else {
                ASSERT_EQ(src.size(), 1u);
                EXPECT_EQ(src.at("sub/a.8bf"), content);
                EXPECT_TRUE(dst.empty()) << "a destination or temporary file after a failed move";
            }
        }
        EXPECT_TRUE(completed);
    }
    OS_FaultSplitFileSystems(false);
    std::printf("cross-file-system move: %ld faults injected\n", injected);
}

} // namespace
