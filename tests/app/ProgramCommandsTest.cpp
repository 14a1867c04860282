// The menus and the accelerator table the models route by are the ones the
// resource script builds: item for item, key for key.
#include "app/ProgramCommands.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// resource.h's names -> numbers.
std::map<std::string, UINT> Numbers() {
    std::map<std::string, UINT> numbers;
    const std::string header = Slurp(SourceDir() / "app" / "resource.h");
    const std::regex define(R"(#define\s+(\w+)\s+(\d+))");
    for (auto it = std::sregex_iterator(header.begin(), header.end(), define);
         it != std::sregex_iterator(); ++it) {
        numbers[(*it)[1]] = static_cast<UINT>(std::stoul((*it)[2]));
    }
    return numbers;
}

// The lines of a resource's BEGIN ... END block in the script.
std::vector<std::string> Block(const std::string& script, const std::string& head) {
    std::vector<std::string> lines;
    std::istringstream in(script.substr(script.find(head + "\n")));
    std::string line;
    int depth = 0;
    while (std::getline(in, line)) {
        if (line.find("BEGIN") != std::string::npos) {
            ++depth;
        } else if (line.find("END") != std::string::npos && --depth == 0) {
            break;
        } else if (depth > 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

std::string Unescape(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 't') {
            out += '\t';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

TEST(ProgramCommands, MenusAreTheScriptsMenus) {
    const std::string script = Slurp(SourceDir() / "app" / "win" / "VantroHX.rc");
    const std::map<std::string, UINT> numbers = Numbers();
    const std::regex item(R"re(MENUITEM\s+"([^"]*)",\s*(\w+))re");
    for (const char* name : {"IDR_EDIT_MENU", "IDR_SET_MENU", "IDR_FILE_MENU"}) {
        SCOPED_TRACE(name);
        std::vector<std::pair<UINT, std::string>> fromScript, ours;
        for (const std::string& line : Block(script, std::string(name) + " MENU")) {
            std::smatch m;
            if (line.find("MENUITEM SEPARATOR") != std::string::npos) {
                fromScript.emplace_back(0, "");
            } else if (std::regex_search(line, m, item)) {
                fromScript.emplace_back(numbers.at(m[2]), Unescape(m[1]));
            }
        }
        for (const MENU_ITEM& i : PROGRAM_MenuItems(numbers.at(name))) {
            ours.emplace_back(i.nID, i.text);
        }
        EXPECT_FALSE(ours.empty());
        EXPECT_EQ(ours, fromScript);
    }
}

TEST(ProgramCommands, AcceleratorsAreTheScriptsTable) {
    const std::string script = Slurp(SourceDir() / "app" / "win" / "VantroHX.rc");
    const std::map<std::string, UINT> numbers = Numbers();
    const std::map<std::string, WORD> keys{
        {"VK_DELETE", VKEY_DELETE}, {"VK_INSERT", VKEY_INSERT}, {"VK_RETURN", VKEY_RETURN}};
    const std::regex entry(R"re(^\s*("(\w)"|VK_\w+),\s*(\w+),\s*VIRTKEY((,\s*\w+)*))re");
    std::vector<std::tuple<BYTE, WORD, UINT>> fromScript, ours;
    for (const std::string& line : Block(script, "IDR_ACCELERATORS ACCELERATORS")) {
        std::smatch m;
        if (!std::regex_search(line, m, entry)) {
            continue;
        }
        const WORD key = m[2].matched ? static_cast<WORD>(std::string(m[2])[0]) : keys.at(m[1]);
        BYTE flags = ACCEL_VIRTKEY;
        const std::string rest = m[4];
        flags |= rest.find("CONTROL") != std::string::npos ? ACCEL_CONTROL : 0;
        flags |= rest.find("SHIFT") != std::string::npos ? ACCEL_SHIFT : 0;
        flags |= rest.find("ALT") != std::string::npos ? ACCEL_ALT : 0;
        fromScript.emplace_back(flags, key, numbers.at(m[3]));
    }
    for (const ACCEL_ENTRY& e : PROGRAM_Accelerators()) {
        ours.emplace_back(e.fVirt, e.key, e.nCmd);
    }
    EXPECT_EQ(fromScript.size(), 12u);
    EXPECT_EQ(ours, fromScript);
}

} // namespace
