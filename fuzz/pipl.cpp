// The PIPL walk of CPlugInAP::ReadResources: the input chooses which of the
// resources the catalogue reads (PIPL, TYPE, _8BFM, TEXT, CLSS) a plug-in
// file holds and gives their bytes; the file is built around them, so that
// every input reaches the resource parsers rather than the PE headers.
//
// Input: one flag byte (bit 0..4: PIPL, TYPE, _8BFM, TEXT, CLSS present;
// bit 5: PE32+; bit 6: the PIPL is #16000 in language neutral besides U.S.
// English), then each present resource as a 2-byte little-endian length and
// that many bytes (the last one takes what is left).
#include "app/PlugInAP.h"
#include "fuzz/FuzzSupport.h"
#include "lib/os/PEFile.h"
#include "lib/os/Text.h"
#include "tools/fixture/PEBuilder.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const char* const kTypes[] = {"PIPL", "TYPE", "_8BFM", "TEXT", "CLSS"};
const std::uint16_t kNames[] = {16000, 1000, 1000, 1000, 1000};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Begin();
    if (size < 1) {
        return 0;
    }
    const unsigned flags = data[0];
    std::size_t pos = 1;
    fixture::PEBuilder builder((flags & 0x20) != 0 ? 64 : 32);
    int nLast = -1;
    for (int i = 0; i < 5; ++i) {
        if ((flags & (1u << i)) != 0) {
            nLast = i;
        }
    }
    for (int i = 0; i < 5; ++i) {
        if ((flags & (1u << i)) == 0) {
            continue;
        }
        std::size_t n = size - pos;
        if (i != nLast && size - pos >= 2) {
            n = data[pos] | (static_cast<std::size_t>(data[pos + 1]) << 8);
            pos += 2;
            n = std::min(n, size - pos);
        }
        const std::string bytes(reinterpret_cast<const char*>(data) + pos, n);
        pos += n;
        builder.Add(kTypes[i], kNames[i], bytes);
        if (i == 0 && (flags & 0x40) != 0) {
            builder.Add(kTypes[i], kNames[i], bytes.substr(bytes.size() / 2),
                        fixture::kLangNeutral);
        }
    }
    const std::string file = builder.Build();
    auto pe = OS_PEFile::FromBuffer(file.data(), file.size());
    FUZZ_CHECK(pe != nullptr);

    CPlugInAP rec("Z:\\fuzz\\Plug-ins\\x.8bf", "x.8bf");
    FUZZ_CHECK(rec.ReadResources(*pe));
    // The record holds texts, never more than the file could give (a byte of
    // Windows-1252 is up to three in UTF-8), and they are UTF-8.
    FUZZ_CHECK(rec.GetDescription().size() <= 3 * file.size() + 32);
    FUZZ_CHECK(rec.m_PiPLName.size() <= 3 * file.size());
    FUZZ_CHECK(rec.m_PiPLCategory.size() <= 3 * file.size());
    FUZZ_CHECK(OS_IsUtf8(rec.GetDescription()));
    FUZZ_CHECK(OS_IsUtf8(rec.m_PiPLName.view()) && OS_IsUtf8(rec.m_PiPLCategory.view()));
    FUZZ_CHECK(rec.GetDescription().find('\0') == std::string_view::npos);
    FUZZ_CHECK(rec.m_Category.view().find('\0') == std::string_view::npos);
    // The category is one of the table's names.
    bool bKnown = false;
    for (int i = 0; i < PLUGIN_CATEGORY_COUNT; ++i) {
        bKnown = bKnown || rec.m_Category == CPlugInAP::GetCategoryName(i);
    }
    FUZZ_CHECK(bKnown || rec.m_Category.empty());
    return 0;
}
