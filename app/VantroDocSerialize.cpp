// The stored form of the document (the master file config.VantroHX): four
// signatures around the master list and the two set lists.
#include "app/PlugInAP.h"
#include "app/SharedPaths.h"
#include "app/VantroDoc.h"
#include "lib/fw/Archive.h"
#include "lib/fw/MessageBox.h"
#include "lib/zkl/ZKLDBG.h"

#include <optional>

namespace {

// 'vnhx' with its first character in the most significant byte; stored
// little-endian it reads "xhnv".
constexpr DWORD kSignature = (DWORD{'v'} << 24) | (DWORD{'n'} << 16) | (DWORD{'h'} << 8) | 'x';

// A signature that differs is reported and reading goes on. FALSE when it
// differed (always TRUE when storing).
bool SerializeSignature(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kSignature;
        return true;
    }
    DWORD signature = 0;
    ar >> signature;
    const bool bSignature = signature == kSignature;
    ZKL_VERIFY_TEXT(bSignature, "signature=='vnhx'");
    return bSignature;
}

} // namespace

void CVantroDoc::Serialize(CArchive& ar) {
    // Set when everything but the last signature was read undamaged.
    bool bAllPartsRead = false;
    // A signature between the parts, or the last one, that differs: the
    // part before it may not have ended where it should. The file still
    // counts as read whole when nothing else was damaged and it ends just
    // where the last signature does: a part cut short or read too far
    // would leave the parts after it misread, or bytes over at the end.
    // (The first signature guards nothing that was read.)
    bool bWrongSignature = false;
    const int nDamageBefore = ar.GetDamageCount();
    const auto serialize = [&] {
        SerializeSignature(ar);
        SERIALIZE_OB_MAP_HOOKS hooks;
        // A value that refers back to a record read before (one record under
        // two keys) never comes from the writer: it is not taken as a record.
        hooks.onBackReference = [&ar](std::string_view key, const CArchiveRef&) {
            const bool bNewRecord = false;
            ZKL_VERIFY_TEXT(bNewRecord, ("back reference for " + std::string(key)).c_str());
            ar.NoteDamage();
        };
        SerializeMapStringToOb(ar, m_MasterList, RUNTIME_CLASS(CPlugInAP), hooks);
        // The sets read refer to the master list's paths instead of copying them.
        std::optional<CSharedPathsScope> sharedPaths;
        if (ar.IsLoading()) {
            sharedPaths.emplace(m_MasterList);
        }
        bWrongSignature = !SerializeSignature(ar) || bWrongSignature;
        m_BaseSets.Serialize(ar);
        bWrongSignature = !SerializeSignature(ar) || bWrongSignature;
        m_Sets.Serialize(ar);
        bAllPartsRead = ar.GetDamageCount() == nDamageBefore;
        bWrongSignature = !SerializeSignature(ar) || bWrongSignature;
    };
    if (ar.IsStoring()) {
        // A failure while storing is the save's: the framework reports it and
        // keeps the old file.
        serialize();
        return;
    }
    // Reading stops at the first damage; the records read completely before
    // it stay in the document. A file that ends where its last signature
    // should be has lost nothing: every record and set was read (unless a
    // signature before was wrong).
    if (!AfxCatchArchiveErrors(serialize)) {
        if (!bAllPartsRead || bWrongSignature) {
            m_bLoadIncomplete = TRUE;
        }
        AfxMessageBox("CVantroDoc::Serialize - Error", MB_OK);
    } else if (bWrongSignature && ar.BytesLeft() != 0) {
        m_bLoadIncomplete = TRUE;
    }
    if (ar.GetDamageCount() != nDamageBefore) {
        m_bLoadIncomplete = TRUE;
    }
}
