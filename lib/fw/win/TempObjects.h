// The temporary wrapper objects of handles that have no object of their own
// (CWnd::FromHandle, CMenu::FromHandle): made on the first question, numbered
// by AfxNextTempSerial, and deleted when the message loop is idle.
#pragma once

#include "lib/fw/win/Wnd.h"

#include <cstddef>
#include <memory>
#include <unordered_map>

template <class HANDLE_TYPE, class OBJECT> class CTempObjects {
public:
    // The object of h; make() makes it (a std::unique_ptr<OBJECT>) the first
    // time h is asked for.
    template <class MAKE> OBJECT* Get(HANDLE_TYPE h, MAKE make) {
        auto it = m_Map.find(h);
        if (it == m_Map.end()) {
            it = m_Map.emplace(h, ENTRY{make(), AfxNextTempSerial()}).first;
        }
        return it->second.pObject.get();
    }
    // Deletes the objects numbered after nSerial, each handed to release(object)
    // just before it goes.
    template <class RELEASE> void DeleteAfter(unsigned long long nSerial, RELEASE release) {
        for (auto it = m_Map.begin(); it != m_Map.end();) {
            if (it->second.nSerial > nSerial) {
                release(*it->second.pObject);
                it = m_Map.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::size_t Count() const { return m_Map.size(); }

private:
    struct ENTRY {
        std::unique_ptr<OBJECT> pObject;
        unsigned long long nSerial;
    };
    std::unordered_map<HANDLE_TYPE, ENTRY> m_Map;
};
