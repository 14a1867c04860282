#include "tests/support/host/HostFixture.h"

#include "tools/fixture/PEBuilder.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string Slashes(std::string rel) {
    for (char& c : rel) {
        if (c == '\\') {
            c = '/';
        }
    }
    return rel;
}

std::string Backslashes(std::string rel) {
    for (char& c : rel) {
        if (c == '/') {
            c = '\\';
        }
    }
    return rel;
}

} // namespace

HostFixture::HostFixture() : m_pSavedCurrent(CHostApp::Current) {}

HostFixture::~HostFixture() {
    if (CHostApp::Current == m_pHost.get()) {
        CHostApp::Current = m_pSavedCurrent;
    }
}

std::string HostFixture::HostExeBytes(const std::string& fileVersion) {
    fixture::PEBuilder pe(32);
    pe.Executable(true);
    if (!fileVersion.empty()) {
        pe.Version(fixture::VersionFromText(fileVersion));
    }
    return pe.Build();
}

std::string HostFixture::PlugInBytes(const PlugInOptions& o) {
    if (o.raw) {
        return o.rawBytes;
    }
    fixture::PEBuilder pe(o.bits == 64 ? 64 : 32);
    if (o.pipl || !o.kind.empty() || !o.name.empty() || !o.catg.empty()) {
        fixture::PiPLBuilder pipl;
        if (!o.kind.empty()) {
            pipl.Kind(o.kind);
        }
        if (!o.name.empty()) {
            pipl.Name(o.name);
        }
        if (!o.catg.empty()) {
            pipl.Category(o.catg);
        }
        pe.Add("PIPL", 16000, pipl.Build());
    }
    if (!o.version.empty()) {
        pe.Version(fixture::VersionFromText(o.version));
    }
    if (!o.typeKind.empty()) {
        pe.Add("TYPE", 1000, fixture::TypeResource(o.typeKind));
    }
    if (!o.text8bfm.empty()) {
        pe.Add("_8BFM", 1000, fixture::TextResource(o.text8bfm));
    }
    if (!o.text.empty()) {
        pe.Add("TEXT", 1000, fixture::TextResource(o.text));
    }
    if (!o.clss.empty()) {
        pe.Add("CLSS", 1000, fixture::ClassResource(o.clss));
    }
    for (const PlugInResource& r : o.extra) {
        pe.Add(fixture::ResName(r.type), fixture::ResName(r.name), r.bytes, r.language);
    }
    return pe.Build();
}

CHostApp& HostFixture::MakeHost(const std::string& exeName, const std::string& fileVersion,
                                const std::string& plugInsFolder) {
    m_Dir.WriteFile(exeName, HostExeBytes(fileVersion));
    if (!plugInsFolder.empty()) {
        fs::create_directories(m_Dir.Native() / plugInsFolder);
    }
    return Rebuild();
}

CHostApp& HostFixture::Rebuild() {
    std::unique_ptr<CHostApp> fresh = std::make_unique<CHostApp>(Root().c_str());
    CHostApp::Current = fresh.get();
    m_pHost = std::move(fresh);
    return *m_pHost;
}

CHostApp& HostFixture::Host() {
    if (!m_pHost) {
        Rebuild();
    }
    return *m_pHost;
}

std::string HostFixture::AddPlugIn(const std::string& relativePath, bool enabled,
                                   const PlugInOptions& options) {
    CHostApp& host = Host();
    const std::string folder = enabled ? host.PlugInsFolder : host.DisabledFolder;
    m_Dir.WriteFile(folder + "/" + Slashes(relativePath), PlugInBytes(options));
    return PlugInPath(relativePath, enabled);
}

std::string HostFixture::Root() const {
    return m_Dir.Win() + "\\";
}

std::string HostFixture::PlugInsPath() {
    return Root() + Host().PlugInsFolder;
}

std::string HostFixture::DisabledPath() {
    return Root() + Host().DisabledFolder;
}

std::string HostFixture::PlugInPath(const std::string& relativePath, bool enabled) {
    return (enabled ? PlugInsPath() : DisabledPath()) + "\\" + Backslashes(relativePath);
}

std::string HostFixture::Native(const std::string& relative) const {
    return (m_Dir.Native() / Slashes(relative)).string();
}

namespace {

// A 64-bit effect plug-in named after its file.
std::string EffectBytes(const std::string& relativePath) {
    PlugInOptions o;
    o.kind = "eFKT";
    o.name = fs::path(Slashes(relativePath)).stem().string();
    o.catg = "Third Party";
    o.version = "1.0";
    o.bits = 64;
    return HostFixture::PlugInBytes(o);
}

} // namespace

std::string AdobeFolderFixture::AddPremierePro(const std::string& folder) {
    m_Dir.WriteFile(folder + "/Adobe Premiere Pro.exe", HostFixture::HostExeBytes("25.1.0.73"));
    m_Dir.WriteFile(folder + "/Plug-ins/Common/Own Importer.prm", EffectBytes("Own Importer"));
    return m_Dir.Win(folder) + "\\";
}

std::string AdobeFolderFixture::AddAfterEffects(const std::string& folder) {
    m_Dir.WriteFile(folder + "/Support Files/AfterFX.exe", HostFixture::HostExeBytes("25.1.0.80"));
    m_Dir.WriteFile(folder + "/Support Files/Plug-ins/Effects/Own Blur.aex",
                    EffectBytes("Own Blur"));
    return m_Dir.Win(folder + "/Support Files") + "\\";
}

std::string AdobeFolderFixture::AddShared(const std::string& relativePath, bool enabled,
                                          const std::string& version, const std::string& mediaCore,
                                          const std::string& common) {
    const std::string rel = common + "/" + version + "/" + mediaCore +
                            (enabled ? "" : " (disabled)") + "/" + Slashes(relativePath);
    m_Dir.WriteFile(rel, EffectBytes(relativePath));
    return m_Dir.Win(rel);
}

std::string AdobeFolderFixture::SharedPath(const std::string& version, bool enabled) const {
    return m_Dir.Win("Common/Plug-ins/" + version +
                     (enabled ? "/MediaCore" : "/MediaCore (disabled)"));
}
