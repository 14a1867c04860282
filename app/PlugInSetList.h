// The name-to-state map of a set, and the owning list of sets.
#pragma once

#include "lib/fw/Collections.h"
#include "lib/os/Types.h"

#include <string>
#include <string_view>

class CArchive;
class CPlugInSet;
struct STRINGLIST;

// Name (category or base set) -> state: '+' included, '-' excluded; a name
// without an entry has the state ' '.
class CMapStringToState : public CMapStringToString {
public:
    char GetState(std::string_view name) const;
    // ' ' removes the entry; any other character is stored as a one-character
    // value (a byte outside ASCII, which is no character of its own in UTF-8,
    // as '?', and a stored value that begins with one reads as '?').
    void SetState(const std::string& name, char state);
    // Steps through the entries; the state is ' ' for an empty value.
    void GetNextState(POSITION& pos, std::string& name, char& state) const;
    void CopyStates(const CMapStringToState& other);
    void Serialize(CArchive& ar) override;
};

// An ordered list of sets that owns them.
class CPlugInSetList : public CObject {
    DECLARE_SERIAL(CPlugInSetList)
public:
    CPlugInSetList() = default;
    CPlugInSetList(const CPlugInSetList&) = delete;
    CPlugInSetList& operator=(const CPlugInSetList&) = delete;
    ~CPlugInSetList() override;

    CPlugInSet* FindSetByName(std::string_view name) const;
    void GetSetNames(STRINGLIST* pNames) const;
    void Serialize(CArchive& ar) override;

    // The list itself: takes ownership of what is added.
    int GetCount() const;
    bool IsEmpty() const { return GetCount() == 0; }
    CPlugInSet* GetAt(int index) const;
    void AddTail(CPlugInSet* pSet);
    // Deletes every set and empties the list.
    void RemoveAll();
    // Takes a set out of the list without deleting it.
    CPlugInSet* Detach(int index);

private:
    CObList m_List{true}; // owns its sets
};
