#include "tests/support/TempDir.h"

#include "lib/os/Paths.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

TempDir::TempDir(const std::string& base) {
#ifdef _WIN32
    // The platform's temporary folder (under Wine, the prefix's), or base.
    const fs::path root = base.empty() ? fs::temp_directory_path() : fs::path(base);
    std::mt19937_64 rng(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path p = root / ("vhx-test-" + std::to_string(rng() % 1000000000ull));
        std::error_code ec;
        if (fs::create_directory(p, ec)) {
            m_Path = p;
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder in " + root.string());
#else
    std::string root = base;
    if (root.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        root = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    }
    std::string templ = root + "/vhx-test-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary folder in " + root);
    }
    m_Path = buf.data();
#endif
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(m_Path, ec);
}

std::string TempDir::Win() const {
    return OS_FromNativePath(m_Path.string().c_str());
}

std::string TempDir::Win(const std::string& relative) const {
    std::string rel = relative;
    for (char& c : rel) {
        if (c == '/') {
            c = '\\';
        }
    }
    return Win() + "\\" + rel;
}

void TempDir::WriteFile(const std::string& relative, const std::string& bytes) const {
    fs::path p = m_Path / relative;
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

std::string TempDir::ReadFile(const std::string& relative) const {
    std::ifstream in(m_Path / relative, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool TempDir::Exists(const std::string& relative) const {
    return fs::exists(m_Path / relative);
}

fs::path SourceDir() {
    const char* dir = std::getenv("VHX_SOURCE_DIR");
    return dir != nullptr ? fs::path(dir) : fs::current_path();
}
