// Helpers shared by the tests of sets and set lists.
#pragma once

#include "app/PlugInSetList.h"

#include <string>
#include <utility>
#include <vector>

namespace settest {

using States = std::vector<std::pair<std::string, char>>;

// Every entry of a state map, in its order.
inline States AllStates(const CMapStringToState& map) {
    States states;
    POSITION pos = map.GetStartPosition();
    while (pos != nullptr) {
        std::string name;
        char state = 0;
        map.GetNextState(pos, name, state);
        states.emplace_back(name, state);
    }
    return states;
}

} // namespace settest
