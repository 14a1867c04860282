#include "app/SetTransfer.h"

#include "app/HostFiles.h"
#include "app/LineIO.h"
#include "app/PlugInSet.h"
#include "app/PlugInSetList.h"
#include "app/VantroDoc.h"
#include "lib/os/Files.h"

#include <vector>

BOOL CollectReferencedBaseSets(const CPlugInSet& set, CPlugInSetList& list) {
    CVantroDoc* doc = CVantroDoc::Current;
    if (doc == nullptr) {
        return TRUE;
    }
    POSITION pos = set.m_BaseSetStates.GetStartPosition();
    while (pos != nullptr) {
        std::string name;
        char state = ' ';
        set.m_BaseSetStates.GetNextState(pos, name, state);
        const CPlugInSet* base = doc->m_BaseSets.FindSetByName(name);
        if (base != nullptr && (state == '+' || state == '-')) {
            list.AddTail(new CPlugInSet(*base));
        }
    }
    return TRUE;
}

namespace {

// Moves every set of from to the end of to, in order.
void MoveSets(CPlugInSetList& from, CPlugInSetList& to) {
    std::vector<CPlugInSet*> taken;
    taken.reserve(static_cast<std::size_t>(from.GetCount()));
    while (!from.IsEmpty()) {
        taken.push_back(from.Detach(from.GetCount() - 1));
    }
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
        to.AddTail(*it);
    }
}

} // namespace

EXPORT_FILE ResolveExportFile(const char* path, std::string& file) {
    file.clear();
    if (path == nullptr || *path == '\0' || !OS_GetLongPathName(path, file)) {
        return EXPORT_FILE::NoFile;
    }
    return HOSTFILES_IsOwnFile(file.c_str()) ? EXPORT_FILE::ProgramFile : EXPORT_FILE::Ok;
}

BOOL WriteExportFile(const char* path, const std::function<BOOL(CPETWriter&)>& write) {
    std::string file;
    if (ResolveExportFile(path, file) != EXPORT_FILE::Ok) {
        return FALSE;
    }
    CFileLineWriter writer(file.c_str());
    if (!writer.IsOpen()) {
        return FALSE;
    }
    // The _PLUGIN lines describe the plug-ins the open document knows.
    const CVantroDoc* pDoc = CVantroDoc::Current;
    CPETWriter pet(writer, pDoc != nullptr ? &pDoc->m_MasterList : nullptr);
    BOOL ok = write(pet);
    return writer.Close() && ok;
}

BOOL ExportSetToTextFile(const char* path, const CPlugInSet& set, BOOL bBaseSet,
                         BOOL bExportBaseSets) {
    return WriteExportFile(path, [&](CPETWriter& pet) -> BOOL {
        if (bBaseSet) {
            return pet.WriteSet(set, TRUE);
        }
        if (!bExportBaseSets) {
            return pet.WriteSet(set, FALSE);
        }
        CPlugInSetList baseSets;
        CollectReferencedBaseSets(set, baseSets);
        BOOL ok = pet.WriteSets(baseSets, TRUE);
        return pet.WriteSet(set, FALSE) && ok;
    });
}

BOOL ExportAllSets(const char* path, CVantroDoc& doc, BOOL bMasterList) {
    CPlugInSetList sets;
    for (int i = 0; i < doc.m_Sets.GetCount(); ++i) {
        sets.AddTail(new CPlugInSet(*doc.m_Sets.GetAt(i)));
    }
    if (bMasterList) {
        auto* installed = new CPlugInSet("Installed Plug-Ins", DefaultIconID);
        doc.GetAllPlugInsAsSet(*installed);
        sets.AddTail(installed);
    }
    return WriteExportFile(path,
                           [&](CPETWriter& pet) { return pet.WriteAll(doc.m_BaseSets, sets); });
}

int ImportSetsFromTextFile(const char* path, CVantroDoc& doc) {
    CFileLineReader reader(path);
    if (!reader.IsOpen()) {
        return -1;
    }
    // Read whole first: a file that could not be read to its end adds
    // nothing, so that part of it is never taken for all of it.
    CPlugInSetList baseSets;
    CPlugInSetList sets;
    CPETCollector collector(baseSets, sets);
    collector.Read(reader);
    if (!reader.IsReadWhole()) {
        return -1;
    }
    MoveSets(baseSets, doc.m_BaseSets);
    MoveSets(sets, doc.m_Sets);
    return collector.m_nBaseSets + collector.m_nSets;
}
