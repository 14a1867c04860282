#include "tools/demohost/DemoHost.h"

#include "lib/os/FsPath.h"
#include "lib/os/Resources.h"
#include "lib/os/Text.h"
#include "tools/pewriter/PEWriter.h"

#include <filesystem>
#include <set>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace demohost {

namespace {

// Plug-ins every demo host gets besides the ones its built-in sets name:
// several menu categories (two of them longer than the 10 characters that
// survive the base-set name cut) and nested sub-folders.
struct ExtraPlugIn {
    const char* path;
    const char* kind;
    const char* name;
    const char* catg;
    const char* version;
};

const ExtraPlugIn kPhotoshopExtras[] = {
    {"Filters\\Twirl.8bf", "8BFM", "Twirl...", "Distort", "4.0"},
    {"Filters\\Wave.8bf", "8BFM", "Wave...", "Distort", "4.0"},
    {"Filters\\Lens Flare.8bf", "8BFM", "Lens Flare...", "Render", "4.0"},
    {"Filters\\Clouds.8bf", "8BFM", "Clouds", "Render", "4.0"},
    {"Filters\\Gaussian Blur.8bf", "8BFM", "Gaussian Blur...", "Blur", "4.0.1"},
    {"Filters\\Brush\\Sprayed.8bf", "8BFM", "Sprayed Strokes...", "Brush Strokes", "5.0"},
    {"Filters\\Brush\\Crosshatch.8bf", "8BFM", "Crosshatch...", "Brush Strokes Pro", "5.0"},
    {"File Formats\\PCX.8bi", "8BIF", "PCX", "", "4.0"},
    {"File Formats\\Targa.8bi", "8BIF", "Targa", "", "4.0"},
    {"Import-Export\\TWAIN.8ba", "8BAM", "TWAIN Acquire...", "", "4.0"},
    {"Import-Export\\GIF89a.8be", "8BEM", "GIF89a Export...", "", "4.0"},
    {"Parser\\Illustrator.8by", "8BYM", "Illustrator Parser", "", "4.0"},
    {"Extensions\\MMX Core.8bx", "8BXM", "MMX Core", "", "4.0"},
    {"Adobe Illustrator Formats.aip", "ARPI", "Illustrator Formats", "", "8.0"},
};

const ExtraPlugIn kAfterEffectsExtras[] = {
    {"Effects\\Blur\\Fast Blur.aex", "eFKT", "Fast Blur", "Blur & Sharpen", "3.1"},
    {"Effects\\Blur\\Channel Blur.aex", "eFKT", "Channel Blur", "Blur & Sharpen", "3.1"},
    {"Effects\\Distort\\Bulge.aex", "eFKT", "Bulge", "Distort", "3.1"},
    {"Effects\\Distort\\Ripple.aex", "eFKT", "Ripple", "Distort", "3.1"},
    {"Format\\IFF.aex", "FXIF", "IFF Sequence", "", "3.1"},
    {"Accelerator.aex", "eFST", "Accelerator", "", "3.1"},
    {"Photoshop\\Emboss.8bf", "8BFM", "Emboss...", "Stylize", "4.0"},
};

const ExtraPlugIn kPremiereExtras[] = {
    {"Photoshop\\Lens Flare.8bf", "8BFM", "Lens Flare...", "Render", "4.0"},
    {"Photoshop\\Twirl.8bf", "8BFM", "Twirl...", "Distort", "4.0"},
    {"Third Party\\fx-spin.prm", "SPFX", "Spin Transition", "Transitions", "1.2"},
    {"Third Party\\fl-grain.prm", "VFlt", "Film Grain", "Stylize Video", "1.0"},
};

// Today's hosts: 64-bit plug-ins of the kinds they load.
const ExtraPlugIn kPhotoshopTodayExtras[] = {
    {"Filters\\Twirl.8bf", "8BFM", "Twirl...", "Distort", "26.1"},
    {"Filters\\Lens Flare.8bf", "8BFM", "Lens Flare...", "Render", "26.1"},
    {"Filters\\Third Party\\Grain Pro.8bf", "8BFM", "Grain Pro...", "Noise", "3.2"},
    {"File Formats\\WebP.8bi", "8BIF", "WebP", "", "26.1"},
    {"Import-Export\\WIA Support.8ba", "8BAM", "WIA Support...", "", "26.1"},
    {"Automate\\Fit Image.8li", "8LIZ", "Fit Image...", "", "26.1"},
    {"Automate\\Photomerge.8ly", "8LIZ", "Photomerge...", "", "26.1"},
    {"Color Pickers\\Wheel Picker.8bc", "8BCM", "Wheel Picker", "", "1.0"},
    {"Selection\\Quick Mask.8bs", "8BSM", "Quick Mask", "", "26.1"},
    {"Extensions\\ScriptingSupport.8bx", "8BXM", "Scripting Support", "", "26.1"},
    {"Generator\\Generator.8bp", "", "", "", "26.1"},
};

const ExtraPlugIn kAfterEffectsTodayExtras[] = {
    {"Effects\\Blur\\Fast Box Blur.aex", "eFKT", "Fast Box Blur", "Blur & Sharpen", "25.1"},
    {"Effects\\Distort\\Bulge.aex", "eFKT", "Bulge", "Distort", "25.1"},
    {"Effects\\Third Party\\Glow Pro.aex", "eFKT", "Glow Pro", "Stylize", "4.0"},
    {"Format\\OpenEXR.aex", "FXIF", "OpenEXR", "", "25.1"},
    {"Photoshop\\Emboss.8bf", "8BFM", "Emboss...", "Stylize", "26.1"},
};

const ExtraPlugIn kIllustratorTodayExtras[] = {
    {"Extensions\\Pathfinder.aip", "SPEA", "Pathfinder", "", "29.1"},
    {"Extensions\\Third Party\\Astute Tools.aip", "SPEA", "Astute Tools", "", "5.0"},
    {"Illustrator Formats - Standard\\SVG Format.aip", "SPEA", "SVG Format", "", "29.1"},
    {"Photoshop Filters\\Twirl.8bf", "8BFM", "Twirl...", "Distort", "26.1"},
};

const ExtraPlugIn kPremiereProExtras[] = {
    {"Common\\ImporterMPEG.prm", "IMPT", "MPEG Importer", "", "25.1"},
    {"Common\\ExporterH264.prm", "ExpM", "H.264 Exporter", "", "25.1"},
    {"Common\\Lumetri.aex", "eFKT", "Lumetri Color", "Color Correction", "25.1"},
    {"Common\\Third Party\\Film Look.aex", "eFKT", "Film Look", "Stylize", "2.3"},
    {"Common\\Transmit.prm", "", "", "", "25.1"},
};

// Third-party effects in the shared folder of Premiere Pro and After Effects.
const ExtraPlugIn kSharedExtras[] = {
    {"BorisFX\\Sapphire Blur.aex", "eFKT", "S_Blur", "Sapphire Blur+Sharpen", "2024.5"},
    {"BorisFX\\Sapphire Glow.aex", "eFKT", "S_Glow", "Sapphire Lighting", "2024.5"},
    {"Red Giant\\Universe Glitch.aex", "eFKT", "Universe Glitch", "Universe Stylize", "6.1"},
    {"Video Copilot\\Optical Flares.aex", "eFKT", "Optical Flares", "Video Copilot", "1.3"},
};

const std::vector<DemoKind> kKinds = {
    {"photoshop", "Photoshp.exe", "7.0", "PHOTOSHOP4x"},
    {"premiere5", "Premiere.exe", "5.1", "PREMIERE5x"},
    {"premiere42", "Premiere.exe", "4.2", "PREMIERE42"},
    {"aftereffects", "AfterFX.exe", "4.1", "AFTERFX3x"},
    {"illustrator", "Illustrator.exe", "8.0", "ILLUSTRATOR"},
    // The hosts of today, as their installers lay them out.
    {"photoshop2025", "Photoshop.exe", "26.1.0.13", "PHOTOSHOPCC", "", "Plug-ins", 64, "040904b0"},
    // Premiere Pro and After Effects in a folder that stands for
    // "Program Files\Adobe", beside the shared folder both load.
    {"aftereffects2025", "AfterFX.exe", "25.1.0.80", "AFTERFX3x",
     "Adobe After Effects 2025/Support Files", "Adobe After Effects 2025/Support Files/Plug-ins",
     64, "040904b0", "Common/Plug-ins/7.0/MediaCore"},
    {"illustrator2025", "Illustrator.exe", "29.1.0.137", "ILLUSTRATORCC",
     "Support Files/Contents/Windows", "Plug-ins", 64, "040904b0"},
    {"premierepro2025", "Adobe Premiere Pro.exe", "25.1.0.73", "PREMIEREPRO",
     "Adobe Premiere Pro 2025", "Adobe Premiere Pro 2025/Plug-ins", 64, "040904b0",
     "Common/Plug-ins/7.0/MediaCore"},
};

struct KindExtras {
    const char* name;
    const ExtraPlugIn* extras;
    std::size_t count;
};

// Each kind's extras; the original kinds by their executable.
const KindExtras kKindExtras[] = {
    {"photoshop2025", kPhotoshopTodayExtras, std::size(kPhotoshopTodayExtras)},
    {"aftereffects2025", kAfterEffectsTodayExtras, std::size(kAfterEffectsTodayExtras)},
    {"illustrator2025", kIllustratorTodayExtras, std::size(kIllustratorTodayExtras)},
    {"premierepro2025", kPremiereProExtras, std::size(kPremiereProExtras)},
};

// The relative paths that the _PLUGIN lines of a built-in set text name, in
// text order, without repeats (the file only has to exist once).
std::vector<std::string> BuiltInPlugIns(const char* name) {
    std::vector<std::string> result;
    const OS_EMBEDDED_RESOURCE* res = OS_FindOwnResource("PET", name);
    if (res == nullptr) {
        return result;
    }
    std::string_view text(reinterpret_cast<const char*>(res->data), res->size);
    std::set<std::string> seen;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        constexpr std::string_view kKey = "_PLUGIN:\"";
        if (line.size() <= kKey.size() || line.substr(0, kKey.size()) != kKey) {
            continue;
        }
        std::string_view rest = line.substr(kKey.size());
        std::string path(rest.substr(0, rest.find('"')));
        if (!path.empty() && seen.insert(path).second) {
            result.push_back(path);
        }
    }
    return result;
}

// A PIPL kind for a file of the built-in lists, from its name, so that the
// classification by kind agrees with the one by name.
std::string KindForFile(const std::string& relative) {
    const std::string lower = OS_FoldAsciiText(OS_FsText(OS_FsPath(relative).filename()));
    struct Rule {
        const char* prefix;
        const char* kind;
    };
    static const Rule kRules[] = {
        {"h-", "HDLR"}, {"d-", "DRAW"},  {"fl-", "VFlt"}, {"fx-", "SPFX"}, {"ex-", "ExpD"},
        {"x-", "DevC"}, {"im-", "IMPT"}, {"rm-", "RECM"}, {"pm-", "PLYM"}, {"cm-", "CMPM"},
    };
    if (lower.size() > 4 && lower.substr(lower.size() - 4) == ".8bf") {
        return "8BFM";
    }
    for (const Rule& r : kRules) {
        if (lower.rfind(r.prefix, 0) == 0) {
            return r.kind;
        }
    }
    return "";
}

std::string ToNativeRelative(const std::string& relative) {
    std::string s = relative;
    for (char& c : s) {
        if (c == '\\') {
            c = '/';
        }
    }
    return s;
}

// What a demo plug-in file holds: a PIPL with the properties that are set,
// and a version resource when version is set.
struct PlugInDesc {
    int bits = 32;
    std::string kind; // PIPL 'kind' (empty: none)
    std::string name; // PIPL 'name' (empty: none)
    std::string catg; // PIPL 'catg' (empty: none)
    std::string version;
};

std::string BuildPlugIn(const PlugInDesc& desc, const char* versionBlock) {
    pewriter::PEBuilder b(desc.bits);
    if (!desc.kind.empty() || !desc.name.empty() || !desc.catg.empty()) {
        pewriter::PiPLBuilder p;
        if (!desc.kind.empty()) {
            p.Kind(desc.kind);
        }
        if (!desc.name.empty()) {
            p.Name(desc.name);
        }
        if (!desc.catg.empty()) {
            p.Category(desc.catg);
        }
        b.Add("PIPL", 16000, p.Build());
    }
    if (!desc.version.empty()) {
        b.Version(pewriter::VersionFromText(desc.version, versionBlock));
    }
    return b.Build();
}

bool WritePlugIn(const fs::path& plugins, const std::string& relative, const PlugInDesc& desc,
                 const DemoKind& kind, DemoResult& result) {
    fs::path file = plugins / OS_FsPath(ToNativeRelative(relative));
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec || !pewriter::WriteFile(OS_FsText(file), BuildPlugIn(desc, kind.versionBlock))) {
        result.error = "cannot write " + OS_FsText(file);
        return false;
    }
    result.files.push_back(relative);
    ++result.plugIns;
    return true;
}

} // namespace

const std::vector<DemoKind>& Kinds() {
    return kKinds;
}

std::string KindNames(const char* separator) {
    std::string names;
    for (const DemoKind& k : kKinds) {
        names += (names.empty() ? "" : separator) + std::string(k.name);
    }
    return names;
}

const DemoKind* FindKind(const std::string& name) {
    for (const DemoKind& k : kKinds) {
        if (name == k.name) {
            return &k;
        }
    }
    return nullptr;
}

DemoResult MakeDemoHost(const std::string& nativeFolder, const DemoKind& kind) {
    DemoResult result;
    fs::path root = OS_FsPath(nativeFolder);
    std::error_code ec;
    // Only a new or empty folder: a demo never writes over anything a user
    // has (a real host's plug-ins above all).
    if (fs::exists(fs::symlink_status(root, ec)) &&
        (!fs::is_directory(root, ec) || !fs::is_empty(root, ec) || ec)) {
        result.notEmpty = true;
        result.error = OS_FsText(root) + " is not empty: a demo host is made only in a new or "
                                         "empty folder";
        return result;
    }
    fs::create_directories(root, ec);
    if (ec) {
        result.error = "cannot create " + OS_FsText(root) + ": " + ec.message();
        return result;
    }
    const fs::path hostFolder = root / OS_FsPath(kind.programFolder);
    fs::create_directories(hostFolder, ec);
    pewriter::PEBuilder host(kind.bits == 64 ? 64 : 32);
    host.Executable();
    host.Version(pewriter::VersionFromText(kind.version, kind.versionBlock));
    if (ec || !pewriter::WriteFile(OS_FsText(hostFolder / kind.executable), host.Build())) {
        result.error = "cannot write the host executable in " + OS_FsText(hostFolder);
        return result;
    }
    result.hostFolder = OS_FsText(*kind.programFolder != '\0' ? hostFolder : root);
    fs::path plugins = root / OS_FsPath(kind.plugInsFolder);
    fs::create_directories(plugins, ec);

    int n = 0;
    for (const std::string& relative : BuiltInPlugIns(kind.builtIn)) {
        PlugInDesc desc;
        desc.kind = KindForFile(relative);
        std::string stem = OS_FsText(OS_FsPath(ToNativeRelative(relative)).stem());
        desc.name = desc.kind.empty() ? "" : stem;
        desc.version = (n % 3 == 0) ? "" : "1." + std::to_string(n % 7);
        desc.bits = kind.bits != 0 ? kind.bits : (n % 2 == 0) ? 32 : 64;
        ++n;
        if (!WritePlugIn(plugins, relative, desc, kind, result)) {
            return result;
        }
    }

    const ExtraPlugIn* extras = kPhotoshopExtras;
    std::size_t count = std::size(kPhotoshopExtras);
    if (std::string_view(kind.executable) == "Premiere.exe") {
        extras = kPremiereExtras;
        count = std::size(kPremiereExtras);
    } else if (std::string_view(kind.executable) == "AfterFX.exe") {
        extras = kAfterEffectsExtras;
        count = std::size(kAfterEffectsExtras);
    }
    for (const KindExtras& k : kKindExtras) {
        if (std::string_view(kind.name) == k.name) {
            extras = k.extras;
            count = k.count;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        PlugInDesc desc;
        desc.kind = extras[i].kind;
        desc.name = extras[i].name;
        desc.catg = extras[i].catg;
        desc.version = extras[i].version;
        desc.bits = kind.bits != 0 ? kind.bits : (i % 2 == 0) ? 64 : 32;
        if (!WritePlugIn(plugins, extras[i].path, desc, kind, result)) {
            return result;
        }
    }
    if (*kind.sharedFolder != '\0') {
        const fs::path shared = root / OS_FsPath(kind.sharedFolder);
        DemoResult sharedResult;
        for (const ExtraPlugIn& extra : kSharedExtras) {
            PlugInDesc desc;
            desc.kind = extra.kind;
            desc.name = extra.name;
            desc.catg = extra.catg;
            desc.version = extra.version;
            desc.bits = 64;
            if (!WritePlugIn(shared, extra.path, desc, kind, sharedResult)) {
                result.error = sharedResult.error;
                return result;
            }
        }
        result.sharedPlugIns = sharedResult.plugIns;
        result.sharedFiles = std::move(sharedResult.files);
        result.sharedFolder = OS_FsText(shared);
    }
    result.ok = true;
    return result;
}

} // namespace demohost
