// The record of one plug-in file of the host (its category, description,
// version and file time) and the rules that classify plug-ins: the fixed
// category table, the file extensions the scan looks for, the category of a
// file name and of a PiPL/TYPE kind code, and the process-wide count of
// plug-ins per category.
#pragma once

#include "lib/fw/FixedAlloc.h"
#include "lib/fw/Object.h"
#include "lib/fw/PooledText.h"
#include "lib/os/Types.h"

#include <memory>
#include <string>
#include <string_view>

class CArchive;
class CHostApp;
class OS_PEFile;

// The number of categories in the table: the 24 the program always had
// (indices 0..23, whose numbers stored sets and files rely on), then the
// categories of today's hosts.
constexpr int PLUGIN_CATEGORY_COUNT = 26;
constexpr int PLUGIN_ORIGINAL_CATEGORY_COUNT = 24;
// The plug-in file extensions the scan walks: the ten of the original hosts
// first, then the ones today's hosts load as well.
constexpr int PLUGIN_EXTENSION_COUNT = 14;
constexpr int PLUGIN_ORIGINAL_EXTENSION_COUNT = 10;

// The counts of the categories met (CPlugInAP::TakeCategoryCounts).
class CCategoryCounts;
struct CATEGORY_COUNTS_DELETE {
    void operator()(CCategoryCounts* p) const;
};
using CATEGORY_COUNTS = std::unique_ptr<CCategoryCounts, CATEGORY_COUNTS_DELETE>;

class CPlugInAP : public CObject {
    DECLARE_SERIAL(CPlugInAP)
    // A master file holds thousands of records: they are made from blocks
    // of their own size.
    DECLARE_FIXED_ALLOC(CPlugInAP)
public:
    // Every text empty, m_FileTime 0 (records read from the master file).
    CPlugInAP();
    // A record for a file found by the scan: the two paths set, the rest empty.
    CPlugInAP(const char* fullPathName, const char* relativePath);
    ~CPlugInAP() override;

    CPooledText m_Category;     // one of the names of the category table
    CPooledText m_RelativePath; // below the plug-ins folder: the plug-in's identity
    CPooledText m_Version;      // the file's "FileVersion" text, or empty
    CPooledText m_PiPLName;     // the PIPL 'name' property, or empty
    CPooledText m_PiPLCategory; // the PIPL 'catg' property, or empty

private:
    // The full path and the description, in the forms described below (the
    // texts side by side, and the flags after the file time, so that a
    // record takes 72 bytes).
    CPooledText m_FullPathHead;
    CPooledText m_DescriptionHead;

public:
    DWORD m_FileTime = 0; // last-write time, packed DOS date (high) and time (low), UTC

    // Where the file was last found.
    std::string GetFullPath() const;
    void SetFullPath(std::string_view path);
    // Shown to the user and written to set files.
    std::string GetDescription() const;
    void SetDescription(std::string_view text);

    // Stores or loads the record: the tag "VantroHX", then the texts
    // category, full path, relative path, description, version, the file
    // time (a DWORD), PIPL name and PIPL category. A wrong tag on loading gives the
    // assertion report "sVantroHX==VantroHX" and reading goes on; a loaded
    // record counts its category.
    void Serialize(CArchive& ar) override;

    // Reads the PIPL (or TYPE), _8BFM, TEXT and CLSS resources of the file
    // into the category and description. Always TRUE.
    virtual BOOL ReadResources(const OS_PEFile& module);
    // The same, with the kinds of today's hosts known only when bToday.
    BOOL ReadResourcesFor(const OS_PEFile& module, BOOL bToday);

    // Finds the file again below the host's plug-ins folder, else below its
    // disabled folder, and recomputes everything from it. FALSE when the file
    // is in neither folder (the record is left as it was, nothing counted) or
    // when it cannot be read as a resource container (the record then holds
    // the category from the file name and the relative path as description,
    // and its category is counted).
    virtual BOOL Refresh(const CHostApp& host);

    // Adds one to the category counter for m_Category.
    virtual void CountCategory();

    // ---- Classification -------------------------------------------------

    // The category name of a table index, nullptr outside the table
    // (0..PLUGIN_CATEGORY_COUNT-1).
    static const char* GetCategoryName(int index);
    // A category name as a record holds it: the table's own text when the
    // name is one of the table's, a copy otherwise.
    static CPooledText CategoryText(std::string_view name);
    // The category of a file, by its extension or by a prefix of its name
    // (both without regard to case); "Other Plug-Ins" when no rule matches.
    static const char* CategoryFromFileName(const char* path);
    // The same with the rules of the original hosts alone when !bToday (a
    // plug-in of an original host is classified as it always was).
    static const char* FileNameCategory(const char* path, BOOL bToday);
    // The category of a four-character kind code (first character in the
    // most significant byte: '8BFM' is 0x3842464D), nullptr when unknown.
    static const char* CategoryFromKind(DWORD kind);
    // The same with the kinds of the original hosts alone when !bToday.
    static const char* KindCategory(DWORD kind, BOOL bToday);
    // The plug-in file extensions the scan walks ("prm", "8ba", ...), without
    // the dot; nullptr after the last one.
    static const char* GetPlugInExtension(int index);
    // How many of those a host's scan walks: the first ten for an original
    // host, all of them for a host of today.
    static int GetScanExtensionCount(BOOL bToday);

    // The folders of full paths met last, which the records made next share,
    // are let go of by this thread (a read of a host ends with it).
    static void ForgetRecentHeads();

    // ---- Category counter ----------------------------------------------------
    // The count of each category met since the counts were cleared (a read
    // of the master file clears them), kept for the calling thread: a
    // document read on another thread hands its counts over with it.

    static CATEGORY_COUNTS TakeCategoryCounts();           // this thread's, which are then empty
    static void SetCategoryCounts(CATEGORY_COUNTS counts); // replace this thread's
    static void ClearCategoryCounts();
    static void AddCategoryCount(const char* category);
    // 0 for a name never added.
    static int GetCategoryCount(const char* category);

private:
    // The full path is held as the text before the relative path (the
    // folder and its separator, shared by the records of a folder) when it
    // ends with the relative path, else whole.
    bool m_bFullPathJoined = false;
    // The description likewise: held as the text before " (relative
    // path)" when it ends so, as the descriptions made from a plug-in's
    // resources do, else whole. (The relative path is the record's identity
    // and set with it.) A description that reading the resources or the
    // master file made of the PIPL category and name is held as that
    // alone, until a new description is set.
    enum DescriptionForm : BYTE { descriptionWhole, descriptionTail, descriptionPiPL };
    DescriptionForm m_nDescriptionForm = descriptionWhole;
    // Whether head is the text before " (relative path)" of a description
    // made from the PIPL category and name.
    bool IsPiPLDescriptionHead(std::string_view head) const;
};
