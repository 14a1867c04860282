// The set properties dialog on a large host, in the Windows build under
// Wine: the time from the command to the dialog showing its tree (made,
// initialised, painted), then opening every branch and scrolling to the end.
//
//   cmake/wine-display-run.sh build/windows/vantro_bench_win.exe [N]
#include "app/PlugInAP.h"
#include "app/PlugInSet.h"
#include "app/VantroDoc.h"
#include "app/win/PlugInSetPropertiesDlg.h"
#include "lib/base/STRINGLIST.h"
#include "lib/zkl/TREELIST.h"
#include "tests/app/VantroDocTestUtil.h"
#include "tests/support/host/HostFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/resource.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// Paints and handles everything pending.
void Flush() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
}

const char* const kCategories[] = {"Photoshop Filters",      "Photoshop Format",
                                   "Photoshop Acquire",      "Photoshop Exporters",
                                   "Photoshop Accelerators", "Photoshop Selection Plug-Ins"};

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
    HostFixture host;
    host.MakeHost("Photoshp.exe", "7.0");
    CVantroDoc doc;
    CVantroDoc::Current = &doc;
    CPlugInAP::ClearCategoryCounts();
    for (int i = 0; i < n; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Vendor%03d\\Plug-in %05d.8bf", i / 400, i);
        const char* category = kCategories[i % 6];
        CPlugInAP* pRecord = doctest::AddRecord(doc, name);
        pRecord->m_Category = category;
        pRecord->SetDescription(std::string("Effect ") + name);
        CPlugInAP::AddCategoryCount(category);
    }
    for (int b = 0; b < 20; ++b) {
        doc.m_BaseSets.AddTail(new CPlugInSet(("Base " + std::to_string(b)).c_str(), 128));
    }
    auto* pSet = new CPlugInSet("Big", 128);
    for (int i = 0; i < n; i += 3) {
        char name[64];
        std::snprintf(name, sizeof name, "Vendor%03d\\Plug-in %05d.8bf", i / 400, i);
        STRINGLIST_Add(pSet->m_pPlugIns, name);
    }
    doc.m_Sets.AddTail(pSet);

    CWnd owner;
    owner.CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)(COLOR_BTNFACE + 1)), "Owner",
                   WS_OVERLAPPED | WS_VISIBLE, 40, 40, 500, 400, nullptr, nullptr);

    std::vector<double> open, expand, scroll;
    for (int run = 0; run < 6; ++run) {
        const auto t0 = Clock::now();
        CPlugInSetPropertiesDlg dlg(pSet, &owner, FALSE, &doc);
        dlg.Create(IDD_SET_PROPERTIES, &owner);
        dlg.ShowWindow(SW_SHOW);
        dlg.UpdateWindow();
        Flush();
        const auto t1 = Clock::now();
        // Every branch open (from the bottom, so that the indices above stay).
        CTreeListModel& m = dlg.Tree().Model();
        for (int i = m.GetCount() - 1; i >= 0; --i) {
            CTreeListItem* pItem = m.GetItem(i);
            if (pItem->IsContainerItem() &&
                !static_cast<CTreeContainerItem*>(pItem)->IsExpanded()) {
                static_cast<CTreeContainerItem*>(pItem)->Expand();
            }
        }
        dlg.UpdateWindow();
        Flush();
        const auto t2 = Clock::now();
        dlg.Tree().SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
        dlg.Tree().UpdateWindow();
        Flush();
        const auto t3 = Clock::now();
        if (run > 0) { // the first run warms up
            open.push_back(Ms(t1 - t0));
            expand.push_back(Ms(t2 - t1));
            scroll.push_back(Ms(t3 - t2));
        }
        std::printf("run %d: rows %d\n", run, m.GetCount());
        dlg.DestroyWindow();
        Flush();
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::printf("plug-ins %d: dialog shown with its tree %.1f ms; every branch opened %.1f ms; "
                "scrolled to the end %.1f ms (medians of %zu)\n",
                n, median(open), median(expand), median(scroll), open.size());
    CVantroDoc::Current = nullptr;
    return 0;
}
