// The PE resource and version reader on bytes: the directory walk, every
// resource's data, the version resource of PE and NE files, and the version
// parser on its own (both forms).
#include "fuzz/FuzzSupport.h"
#include "lib/os/PEFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Begin();

    if (auto pe = OS_PEFile::FromBuffer(data, size)) {
        std::vector<OS_PEResource> all;
        pe->EnumResources(all);
        // The directory may list up to 65536 resources from a few shared
        // entries; each is read, the first ones also looked up again (every
        // lookup walks the directory afresh).
        std::size_t nLookups = 0;
        for (const OS_PEResource& res : all) {
            std::string bytes;
            if (pe->ReadResource(res, bytes)) {
                FUZZ_CHECK(bytes.size() == res.size);
                FUZZ_CHECK(bytes.size() <= size);
            } else {
                FUZZ_CHECK(bytes.empty());
            }
            if (++nLookups > 32) {
                continue;
            }
            // A listed resource is found again by its type and name.
            const OS_PEName type = res.typeIsId ? OS_PEName(res.typeId) : OS_PEName(res.typeName);
            const OS_PEName name = res.nameIsId ? OS_PEName(res.id) : OS_PEName(res.name);
            OS_PEResource found;
            pe->FindResource(type, name, res.language, &found);
            pe->FirstResourceOfType(type, &found);
        }
        OS_PEResource res;
        for (const OS_PEName& type : {OS_PEName("PIPL"), OS_PEName("TYPE"),
                                      OS_PEName(OS_RT_VERSION), OS_PEName(OS_RT_GROUP_ICON)}) {
            pe->FirstResourceOfType(type, &res);
            pe->FindResource(type, OS_PEName(16000), &res);
        }
        OS_VERSIONINFO vi;
        pe->GetVersionInfo(&vi);
    }

    // The version of any executable (PE or NE).
    OS_VERSIONINFO vi;
    if (OS_GetVersionInfoFromBuffer(data, size, &vi)) {
        FUZZ_CHECK(vi.fileVersion.size() <= size);
    }
    std::string text;
    if (!OS_GetFileVersionTextFromBuffer(data, size, text)) {
        FUZZ_CHECK(text.empty());
    }
    OS_FIXEDFILEINFO fixed;
    OS_GetFixedFileInfoFromBuffer(data, size, &fixed);

    // The version parser on the bytes as a resource, in both forms.
    OS_VERSIONINFO wide, ansi;
    OS_ParseVersionResource(data, size, false, &wide);
    OS_ParseVersionResource(data, size, true, &ansi);
    FUZZ_CHECK(wide.fileVersion.size() <= size * 2);
    FUZZ_CHECK(ansi.fileVersion.size() <= size);
    return 0;
}
