// Feeds plain project documents to the project loader: the input is enciphered first, so the loader's
// own deciphering yields the fuzzer's bytes and the parser and the loading logic are both reached.
#include "quillmark/core/AppData.h"
#include "core/MessageBox.h"
#include "quillmark/core/ProjectFile.h"
#include "core/Rc4.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool quiet = [] {
        SetMessageSink([](const std::string&, const std::string&) {});
        return true;
    }();
    (void)quiet;
    if (size > (1u << 20))
        return 0;

    std::vector<unsigned char> file(data, data + size);
    RC4STATE state;
    RC4SetSuiteKey(&state);
    RC4Crypt(file.data(), static_cast<int>(file.size()), &state);

    FreeDocumentData();
    if (LoadProjectData(file.data(), static_cast<int>(file.size())) == 0) {
        if (g_appData.m_arrEngines.empty())
            std::abort();  // a parsed project always has its sites
        for (const LINKINFO* link : g_appData.m_arrLinks) {
            if (!link->m_sznote.empty() || link->m_szlink.view().size() >= decltype(link->m_szlink)::kWidth)
                std::abort();
        }
    }
    FreeDocumentData();
    for (PPCENGINE* record : g_appData.m_arrPPCEngines)
        std::free(record);
    g_appData.m_arrPPCEngines.clear();
    return 0;
}
