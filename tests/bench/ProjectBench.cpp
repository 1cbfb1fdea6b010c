// Saving and loading a full project: 339 sites with states and 10,000 links.
#include "core/AppData.h"
#include "core/MessageBox.h"
#include "core/ProjectFile.h"
#include "core/PropList.h"
#include "core/Rc4.h"
#include "core/TextUtil.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int kLinks = 10000;

void FillProject()
{
    FreeDocumentData();
    InitDocumentData();
    InitStateTexts();
    CopyField(g_appData.m_szurl, "http://www.example-shop.com/");
    CopyField(g_appData.m_title, "Example Shop - handmade furniture");
    CopyField(g_appData.m_longdescript, std::string(1500, 'd'));
    int i = 0;
    for (SEARCHENGINE* site : g_appData.m_arrEngines) {
        CopyField(site->szstate, (i % 3) ? "Submit-OK" : "Submit-Error");
        CopyField(site->szerrormsg, (i % 3) ? "Submit-OK" : "Time out!");
        ++i;
    }
    for (int n = 0; n < kLinks; ++n) {
        auto* link = static_cast<LINKINFO*>(std::calloc(1, sizeof(LINKINFO)));
        char text[128];
        std::snprintf(text, sizeof text, "http://www.linking-site-%d.example.org/resources/page%d.html", n, n % 97);
        CopyField(link->m_szlink, text);
        std::snprintf(text, sizeof text, "Resources about furniture, page %d", n);
        CopyField(link->m_szlinktext, text);
        CopyField(link->m_szdescript, "A page of links to furniture makers and shops, with short reviews of each.");
        link->m_pagerank = n % 10;
        link->m_addtime = 1700000000 + n;
        CopyField(link->m_status, "OK");
        CopyField(link->m_email, "webmaster@example.org");
        CopyField(link->m_ip, "192.0.2.17");
        g_appData.m_arrLinks.push_back(link);
    }
}

std::vector<unsigned char> SavedProject()
{
    unsigned char* buffer = nullptr;
    int length = 0;
    SaveProjectData(&buffer, &length);
    std::vector<unsigned char> bytes(buffer, buffer + length);
    PropBufferFree(buffer);
    return bytes;
}

void BM_SaveProject(benchmark::State& state)
{
    FillProject();
    int64_t bytes = 0;
    for (auto _ : state) {
        unsigned char* buffer = nullptr;
        int length = 0;
        if (SaveProjectData(&buffer, &length) != 0)
            state.SkipWithError("save failed");
        benchmark::DoNotOptimize(buffer);
        bytes += length;
        PropBufferFree(buffer);
    }
    state.SetBytesProcessed(bytes);
    state.counters["file_bytes"] = static_cast<double>(bytes / static_cast<int64_t>(state.iterations()));
}

void BM_LoadProject(benchmark::State& state)
{
    FillProject();
    const std::vector<unsigned char> file = SavedProject();
    std::vector<unsigned char> work(file.size());
    for (auto _ : state) {
        work = file;  // loading deciphers in place
        FreeDocumentData();
        if (LoadProjectData(work.data(), static_cast<int>(work.size())) != 0)
            state.SkipWithError("load failed");
        if (g_appData.m_arrLinks.size() != static_cast<size_t>(kLinks))
            state.SkipWithError("links lost");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

// The two layers alone: the cipher and the container's parser.
void BM_Cipher(benchmark::State& state)
{
    FillProject();
    std::vector<unsigned char> file = SavedProject();
    for (auto _ : state) {
        RC4STATE rc4;
        RC4SetSuiteKey(&rc4);
        RC4Crypt(file.data(), static_cast<int>(file.size()), &rc4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

void BM_ParseDocument(benchmark::State& state)
{
    FillProject();
    std::vector<unsigned char> plain = SavedProject();
    RC4STATE rc4;
    RC4SetSuiteKey(&rc4);
    RC4Crypt(plain.data(), static_cast<int>(plain.size()), &rc4);
    for (auto _ : state) {
        PROPLIST* doc = nullptr;
        if (PropListParse(plain.data(), static_cast<int>(plain.size()), &doc) != 0)
            state.SkipWithError("parse failed");
        PropListFree(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain.size()));
}

}  // namespace

BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cipher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    SetMessageSink([](const std::string&, const std::string& text) { std::fprintf(stderr, "message: %s\n", text.c_str()); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeDocumentData();
    return 0;
}
