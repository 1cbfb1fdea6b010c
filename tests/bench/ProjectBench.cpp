// Saving and loading a full project: 339 sites with states and 10,000 links.
#include "quillmark/core/AppData.h"
#include "core/MessageBox.h"
#include "quillmark/core/ProjectFile.h"
#include "core/PropList.h"
#include "core/Rc4.h"
#include "core/TextUtil.h"
#include "platform/MemoryReuse.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// The number of links FillProject adds; both load benchmarks skip with an error when a load yields
// any other count.
constexpr int kLinks = 10000;

// Rebuilds the global document from scratch so every benchmark starts from the same data. Sites at
// i = 0, 3, 6… get Submit-Error and a time-out message, the others Submit-OK. Each link's texts
// are made distinct by its number, e.g. n = 100 gives page 3 since 100 % 97 = 3.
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
        auto* link = new LINKINFO();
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

// Returns one save of the current document as an owned vector, releasing the save's buffer through
// PropBufferFree; the save's status is not looked at here.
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
    // Each pass saves the whole document into a new buffer and frees it, so allocation is timed
    // with the writing.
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
    // The per-pass file size: the bytes summed over all passes divided by their count.
    state.counters["file_bytes"] = static_cast<double>(bytes / static_cast<int64_t>(state.iterations()));
}

void BM_LoadProject(benchmark::State& state)
{
    FillProject();
    const std::vector<unsigned char> file = SavedProject();
    std::vector<unsigned char> work(file.size());
    for (auto _ : state) {
        work = file;  // loading deciphers in place
        // Clears the records left by the previous pass, so the link count checked below comes from
        // this load alone.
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
        // The key is set up in every pass, so its setup is timed with the pass over the bytes;
        // file is left as each pass made it, not restored.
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
    // Deciphered once, before the loop, so only parsing is timed, on the same plain bytes
    // OpenDirectly reads after its own decipher.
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

// ---- the floor: the same file written and read straight from and into the records ----
// No container in between: what any save or open of these bytes must do (the bytes, the cipher, the
// records), measured in the same run so that the figures above can be given as ratios to it.

class DirectWriter {
public:
    // Writes into out when it is not null; with null it only counts, which Table and SaveDirectly
    // use to learn a length before writing.
    explicit DirectWriter(unsigned char* out) : m_p(out) {}
    size_t Written() const { return m_n; }

    void Entry(uint8_t type, const char* name, const void* data, size_t length)
    {
        const size_t nameLength = std::strlen(name);
        Byte(type);
        Byte(0);
        U32(static_cast<uint32_t>(nameLength));
        U32(static_cast<uint32_t>(length));
        Raw(name, nameLength);
        Raw(data, length);
    }
    void Text(const char* name, const char* text) { Entry(PROP_TEXT, name, text, std::strlen(text)); }
    void Int(const char* name, int32_t value) { Entry(PROP_INT, name, &value, 4); }
    // A table whose rows `row(writer, r)` writes; its length is counted first with a writer that only counts.
    template <class RowWriter>
    void Table(const char* name, int rows, int cols, RowWriter row)
    {
        DirectWriter counter(nullptr);
        for (int r = 0; r < rows; ++r)
            row(counter, r);
        const size_t nameLength = std::strlen(name);
        Byte(PROP_TABLE);
        Byte(0);
        U32(static_cast<uint32_t>(nameLength));
        // The table's data length adds 12 bytes for the three 4-byte values written after the
        // name: rows, columns and the cells' length.
        U32(static_cast<uint32_t>(12 + counter.Written()));
        Raw(name, nameLength);
        U32(static_cast<uint32_t>(rows));
        U32(static_cast<uint32_t>(cols));
        U32(static_cast<uint32_t>(counter.Written()));
        // The rows are written again for real; row must write the same bytes on both calls or the
        // stated lengths will not match.
        for (int r = 0; r < rows; ++r)
            row(*this, r);
    }
    void U32(uint32_t v) { Raw(&v, 4); }

private:
    void Byte(uint8_t b) { Raw(&b, 1); }
    void Raw(const void* data, size_t n)
    {
        // Nothing is copied with a null target or zero length, but m_n grows by n in every case,
        // so Written counts the same either way.
        if (m_p && n > 0) {
            std::memcpy(m_p, data, n);
            m_p += n;
        }
        m_n += n;
    }
    unsigned char* m_p;
    size_t m_n = 0;
};

// Entry names, paired by index with the fields FloorText returns; both lists hold 17 entries and
// must stay in the same order.
const char* const kFloorTexts[] = {"m_email", "m_firstname", "m_lastname", "m_longdescript", "m_shortdescript", "m_szurl",
                                   "m_keyword", "m_title", "m_telephone", "m_password", "m_user", "m_address", "m_city",
                                   "m_zip", "m_category", "m_country", "m_category_addon1"};

// Returns the document text for i in 0 to 16, matching kFloorTexts[i]; the array is rebuilt on
// each call from the global document.
const char* FloorText(int i)
{
    const CAppData& d = g_appData;
    const char* texts[] = {d.m_email, d.m_firstname, d.m_lastname, d.m_longdescript, d.m_shortdescript, d.m_szurl,
                           d.m_keyword, d.m_title, d.m_telephone, d.m_password, d.m_user, d.m_address, d.m_city,
                           d.m_zip, d.m_category, d.m_country, d.m_category_addon1};
    return texts[i];
}

// The entries in the order the save writes them, which BM_SaveFloor checks byte for byte: the
// sites table, its count, the 17 texts, the links table and its count, 21 entries in all.
void WriteProjectDirectly(DirectWriter& w)
{
    const auto& sites = g_appData.m_arrEngines;
    const auto& links = g_appData.m_arrLinks;
    w.Table("m_searchengine", static_cast<int>(sites.size()), 4, [&](DirectWriter& out, int r) {
        out.Text("szname", sites[r]->szname);
        out.Text("szstate", sites[r]->szstate);
        out.Text("szerrormsg", sites[r]->szerrormsg);
        out.Int("rank", sites[r]->rank);
    });
    w.Int("m_searchengine_count", static_cast<int32_t>(sites.size()));
    for (int i = 0; i < 17; ++i)
        w.Text(kFloorTexts[i], FloorText(i));
    w.Table("linkme", static_cast<int>(links.size()), 12, [&](DirectWriter& out, int r) {
        const LINKINFO* l = links[r];
        out.Text("m_szlink", l->m_szlink);
        out.Text("m_szlinktext", l->m_szlinktext);
        out.Text("m_szdescript", l->m_szdescript);
        out.Int("m_pagerank", l->m_pagerank);
        out.Int("m_pagetraffic", l->m_pagetraffic);
        out.Int("m_addtime", l->m_addtime);
        out.Text("m_status", l->m_status);
        out.Text("m_contactname", l->m_contactname);
        out.Text("m_email", l->m_email);
        out.Text("m_ip", l->m_ip);
        out.Int("m_hits", l->m_hits);
        out.Text("m_sznote", l->m_sznote);
    });
    w.Int("m_link_count_me", static_cast<int32_t>(links.size()));
}

// The save's floor: the bytes written straight from the records into a fresh buffer, enciphered.
void SaveDirectly(unsigned char** buffer, int* length)
{
    // Two passes: one with a counting writer to size the buffer, then the real write. The 12-byte
    // header holds three 4-byte values, the second being 21, the number of top-level entries,
    // which OpenDirectly reads back as its loop count.
    DirectWriter counter(nullptr);
    WriteProjectDirectly(counter);
    const size_t total = 12 + counter.Written();
    *buffer = static_cast<unsigned char*>(std::malloc(total));
    DirectWriter w(*buffer);
    w.U32(1);
    w.U32(21);
    w.U32(static_cast<uint32_t>(counter.Written()));
    WriteProjectDirectly(w);
    *length = static_cast<int>(total);
    RC4STATE rc4;
    RC4SetSuiteKey(&rc4);
    RC4Crypt(*buffer, *length, &rc4);
}

void BM_SaveFloor(benchmark::State& state)
{
    FillProject();
    unsigned char* check = nullptr;
    int checkLength = 0;
    SaveDirectly(&check, &checkLength);
    // Compares one direct save with the real save before timing, so the floor stands for the save
    // only when the bytes are identical.
    if (std::vector<unsigned char>(check, check + checkLength) != SavedProject())
        state.SkipWithError("the direct writer's bytes differ from the save's");
    std::free(check);
    for (auto _ : state) {
        unsigned char* buffer = nullptr;
        int length = 0;
        SaveDirectly(&buffer, &length);
        benchmark::DoNotOptimize(buffer);
        std::free(buffer);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * checkLength);
}

// The open's floor: decipher, then walk the entries once and fill the records straight from the cells
// (texts by their lengths, no lookups by name: the layout is taken as the save writes it).
bool OpenDirectly(unsigned char* bytes, size_t length)
{
    RC4STATE rc4;
    RC4SetSuiteKey(&rc4);
    RC4Crypt(bytes, static_cast<int>(length), &rc4);
    // Reads a 4-byte value at an offset, in host order as DirectWriter wrote it, through memcpy so
    // unaligned offsets can be read.
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, bytes + at, 4);
        return v;
    };
    // Copies at most width - 1 bytes and ends them with a zero: with width 32 and n 40, 31 bytes
    // are kept.
    auto copyText = [](char* field, size_t width, const unsigned char* data, size_t n) {
        n = std::min(n, width - 1);
        std::memcpy(field, data, n);
        field[n] = '\0';
    };
    auto copyRecordText = [](auto& field, const unsigned char* data, size_t n) {
        field.Assign(std::string_view(reinterpret_cast<const char*>(data), n));
    };
    // Sites come from the built-in rows and are found by name; the map's keys view each site's
    // szname, so they stay valid while the sites do.
    BuildRecordsFromBuiltinRows(g_appData);
    std::unordered_map<std::string_view, SEARCHENGINE*> sites;
    for (SEARCHENGINE* site : g_appData.m_arrEngines)
        sites.emplace(site->szname, site);
    // Starts past the 12-byte header; in each entry the name length sits at offset 2, the data
    // length at 6 and the name at 10.
    size_t at = 12;
    const uint32_t items = u32(4);
    for (uint32_t i = 0; i < items; ++i) {
        const uint8_t type = bytes[at];
        const size_t nameLength = u32(at + 2), dataLength = u32(at + 6);
        const std::string_view name(reinterpret_cast<const char*>(bytes + at + 10), nameLength);
        size_t data = at + 10 + nameLength;
        at = data + dataLength;
        // Plain entries such as the counts and texts are skipped; only the two tables fill
        // records.
        if (type != PROP_TABLE)
            continue;
        const uint32_t rows = u32(data), cols = u32(data + 4);
        // Cells begin after rows, columns and the cells' length; that length is not needed since
        // the walk counts its way through.
        size_t cell = data + 12;
        for (uint32_t r = 0; r < rows; ++r) {
            LINKINFO* link = nullptr;
            SEARCHENGINE* site = nullptr;
            // Rows of the linkme table become new links; rows of any other table update the site
            // whose name is in column 0.
            if (name == "linkme") {
                link = new LINKINFO();
                g_appData.m_arrLinks.push_back(link);
            }
            for (uint32_t c = 0; c < cols; ++c) {
                const size_t cellName = u32(cell + 2), cellData = u32(cell + 6);
                const unsigned char* v = bytes + cell + 10 + cellName;
                int32_t n = 0;
                // A cell of exactly 4 bytes is also read as an int; only the int columns use n.
                if (cellData == 4)
                    std::memcpy(&n, v, 4);
                // Link cells are matched to fields by column position alone, so this must follow
                // the column order WriteProjectDirectly writes.
                if (link) {
                    switch (c) {
                    case 0: copyRecordText(link->m_szlink, v, cellData); break;
                    case 1: copyRecordText(link->m_szlinktext, v, cellData); break;
                    case 2: copyRecordText(link->m_szdescript, v, cellData); break;
                    case 3: link->m_pagerank = n; break;
                    case 4: link->m_pagetraffic = n; break;
                    case 5: link->m_addtime = n; break;
                    case 6: copyRecordText(link->m_status, v, cellData); break;
                    case 7: copyRecordText(link->m_contactname, v, cellData); break;
                    case 8: copyRecordText(link->m_email, v, cellData); break;
                    case 9: copyRecordText(link->m_ip, v, cellData); break;
                    case 10: link->m_hits = n; break;
                    default: copyRecordText(link->m_sznote, v, cellData); break;
                    }
                } else if (c == 0) {
                    auto found = sites.find(std::string_view(reinterpret_cast<const char*>(v), cellData));
                    // An unknown site name leaves site null, and the rest of that row is passed
                    // over.
                    site = found == sites.end() ? nullptr : found->second;
                } else if (site && c == 1) {
                    copyText(site->szstate, sizeof site->szstate, v, cellData);
                } else if (site && c == 2) {
                    copyText(site->szerrormsg, sizeof site->szerrormsg, v, cellData);
                } else if (site && c == 3) {
                    site->rank = n;
                }
                cell += 10 + cellName + cellData;
            }
        }
    }
    // True when the walk ended exactly at the last byte, the sign that every length was read where
    // the writer put it.
    return at == length;
}

void BM_OpenFloor(benchmark::State& state)
{
    FillProject();
    const std::vector<unsigned char> file = SavedProject();
    std::vector<unsigned char> work(file.size());
    // Each pass restores the enciphered copy, since OpenDirectly deciphers in place, and frees the
    // previous pass's records first.
    for (auto _ : state) {
        work = file;
        FreeDocumentData();
        if (!OpenDirectly(work.data(), work.size()))
            state.SkipWithError("the direct reader lost its place");
        if (g_appData.m_arrLinks.size() != static_cast<size_t>(kLinks))
            state.SkipWithError("links lost");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}

}  // namespace

BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cipher)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseDocument)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // As the programs run.
    KeepFreedMemoryForReuse();
    // Each message's text is printed to stderr; its first argument is ignored.
    SetMessageSink([](const std::string&, const std::string& text) { std::fprintf(stderr, "message: %s\n", text.c_str()); });
    benchmark::Initialize(&argc, argv);
    // Exits with 1 when an argument is not one Google Benchmark knows.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FreeDocumentData();
    return 0;
}
