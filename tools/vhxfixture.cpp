// vhxfixture: writes PE and NE files over the fixture builder.
//
//   vhxfixture plugin OUT [--kind 8BFM] [--name N] [--catg C] [--version 1.0]
//                         [--block 040904e4] [--bits 32|64] [--lang 0409]
//                         [--pipl-id 16000] [--padding unpadded|counted]
//                         [--type KIND] [--8bfm TEXT] [--text TEXT] [--clss TEXT]
//                         [--size BYTES]
//   vhxfixture host OUT --version 5.1 [--bits 32|64] [--size BYTES]
//   vhxfixture ne OUT --version 1.0 [--block 040904e4]
#include "tools/fixture/PEBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

// Returns 2 so that callers can write "return Usage()". A failed write ends with 1 instead, which
// lets a script tell a bad command line from an output error.
int Usage() {
    std::fprintf(stderr,
                 "usage:\n"
                 "  vhxfixture plugin OUT [--kind 8BFM] [--name N] [--catg C] [--version V]\n"
                 "                        [--block 040904e4] [--bits 32|64] [--lang 0409]\n"
                 "                        [--pipl-id 16000] [--padding unpadded|counted]\n"
                 "                        [--type KIND] [--8bfm TEXT] [--text TEXT] [--clss TEXT]\n"
                 "                        [--size BYTES]\n"
                 "  vhxfixture host OUT [--version V] [--bits 32|64] [--size BYTES]\n"
                 "  vhxfixture ne OUT --version V [--block 040904e4]\n");
    return 2;
}

// The whole text must be a number no greater than max, and *out is written only on success. For
// example, "0409" in base 16 gives 1033, while "64k" in base 10 fails because parsing stops at the
// "k".
bool Number(const std::string& text, int base, unsigned long long max, unsigned long long* out) {
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    unsigned long long v = std::strtoull(text.c_str(), &end, base);
    // When no digits are found, strtoull leaves end at the start of the text, so this test refuses
    // "abc" too. A value too large for the type comes back as the largest one, which is above each
    // max passed here.
    if (*end != '\0' || v > max) {
        return false;
    }
    *out = v;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return Usage();
    }
    const std::string what = argv[1];
    const std::string out = argv[2];
    std::map<std::string, std::string> opt;
    static const char* const known[] = {"--kind", "--name", "--catg",    "--version", "--block",
                                        "--bits", "--lang", "--pipl-id", "--padding", "--type",
                                        "--8bfm", "--text", "--clss",    "--size"};
    // Options come in name and value pairs after the command and the output path, hence the start
    // at 3 and the step of 2.
    for (int i = 3; i < argc; i += 2) {
        bool ok = false;
        for (const char* k : known) {
            ok = ok || std::strcmp(argv[i], k) == 0;
        }
        // The second test catches a last option with no value, so argv[i + 1] below is a real
        // argument.
        if (!ok || i + 1 >= argc) {
            std::fprintf(stderr, "vhxfixture: bad option %s\n", argv[i]);
            return Usage();
        }
        // A repeated option keeps its last value.
        opt[argv[i]] = argv[i + 1];
    }
    // Returns a copy, so a temporary default may be passed. An option given with an empty value
    // yields that empty text, not the default.
    auto get = [&](const char* k, const std::string& def) {
        auto it = opt.find(k);
        return it == opt.end() ? def : it->second;
    };
    unsigned long long bits = 32, lang = 0x409, piplId = 16000, size = 0;
    // Defaults go through the same parsing as given values, so the texts here decide them and the
    // initial values above are overwritten. The 0xFFFF limits let the later casts to 16 bits keep
    // the full value.
    if (!Number(get("--bits", "32"), 10, 64, &bits) || (bits != 32 && bits != 64) ||
        !Number(get("--lang", "0409"), 16, 0xFFFF, &lang) ||
        !Number(get("--pipl-id", "16000"), 10, 0xFFFF, &piplId) ||
        !Number(get("--size", "0"), 10, 1ull << 32, &size)) {
        std::fprintf(stderr, "vhxfixture: bad number\n");
        return Usage();
    }
    std::string bytes;
    if (what == "plugin") {
        fixture::PlugInDesc d;
        d.bits = static_cast<int>(bits);
        d.kind = get("--kind", "8BFM");
        d.name = get("--name", "");
        d.catg = get("--catg", "");
        d.version = get("--version", "");
        d.versionBlock = get("--block", "040904e4");
        d.language = static_cast<std::uint16_t>(lang);
        d.piplId = static_cast<std::uint16_t>(piplId);
        // Checked only for plugin; the other commands accept the option and ignore its value.
        const std::string padding = get("--padding", "unpadded");
        if (padding != "unpadded" && padding != "counted") {
            return Usage();
        }
        d.padding = padding == "counted" ? fixture::PiPLPadding::LengthIncludesPadding
                                         : fixture::PiPLPadding::UnpaddedLength;
        d.typeKind = get("--type", "");
        d.text8bfm = get("--8bfm", "");
        d.text = get("--text", "");
        d.clss = get("--clss", "");
        d.minimumSize = static_cast<std::size_t>(size);
        bytes = fixture::BuildPlugIn(d);
    } else if (what == "host") {
        bytes = fixture::BuildHost(get("--version", ""), static_cast<int>(bits),
                                   static_cast<std::size_t>(size));
    } else if (what == "ne") {
        bytes = fixture::BuildNE(
            fixture::VersionFromText(get("--version", "1.0"), get("--block", "040904e4")));
    } else {
        return Usage();
    }
    // The bytes are complete before the output is opened, so a rejected command line leaves an
    // existing file untouched.
    if (!fixture::WriteFile(out, bytes)) {
        std::fprintf(stderr, "vhxfixture: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
