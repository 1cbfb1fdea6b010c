#include "quillmark/core/ProjectFile.h"

#include "quillmark/core/AppData.h"
#include "core/MessageBox.h"
#include "core/ProjectOpen.h"
#include "core/PropList.h"
#include "core/Rc4.h"
#include "core/TextUtil.h"
#include "core/UrlParts.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

struct WebsiteText {
    const char* key;
    char* member;
    size_t width;
};

#define WEBSITE_TEXT(name) WebsiteText{#name, data.name, sizeof(data.name)}

// The website texts in the order the project document stores them.
std::vector<WebsiteText> WebsiteTextsInSaveOrder(CAppData& data = g_appData)
{
    return {WEBSITE_TEXT(m_email),    WEBSITE_TEXT(m_firstname), WEBSITE_TEXT(m_lastname), WEBSITE_TEXT(m_longdescript),
            WEBSITE_TEXT(m_shortdescript), WEBSITE_TEXT(m_szurl), WEBSITE_TEXT(m_keyword), WEBSITE_TEXT(m_title),
            WEBSITE_TEXT(m_telephone), WEBSITE_TEXT(m_password), WEBSITE_TEXT(m_user), WEBSITE_TEXT(m_address),
            WEBSITE_TEXT(m_city),     WEBSITE_TEXT(m_zip), WEBSITE_TEXT(m_category), WEBSITE_TEXT(m_country),
            WEBSITE_TEXT(m_category_addon1)};
}

#undef WEBSITE_TEXT

// Stored texts are read with room to spare and decoded before they are cut to their field, so that a
// cut never splits a character and Windows-1252 texts of old files come out right.
constexpr int kTextReadCapacity = 8192;
constexpr int kCellReadCapacity = 2048;

std::string DecodeRead(const char* buffer, int capacity)
{
    size_t n = strnlen(buffer, static_cast<size_t>(capacity));
    return StoredTextToUtf8(std::string_view(buffer, n), n + 1 >= static_cast<size_t>(capacity));
}

// Saved rows are read straight from their table: each row is walked once and its cells are matched to
// the wanted columns by name, the first cell of each name as a lookup by name finds it. The values are
// taken as such a lookup copies them into a buffer of kCellReadCapacity bytes (a text) or into an
// int32 (an integer), without the buffer.
template <size_t N>
class CSavedRows {
public:
    CSavedRows(const PROPLIST* doc, const char* tableName, const char* const (&columns)[N]) : m_columns(columns)
    {
        // The first table item of that name; SavedRowCount never reads past its rows.
        for (int i = 0; i < doc->count; ++i) {
            const PROPITEM& item = doc->items[i];
            if (item.type == PROP_TABLE && item.data && std::strcmp(item.name, tableName) == 0) {
                m_table = static_cast<const PROPTABLE*>(item.data);
                break;
            }
        }
    }

    void SeekRow(int row)
    {
        std::fill(std::begin(m_cells), std::end(m_cells), nullptr);
        if (!m_table || row < 0 || row >= m_table->rows || !m_table->cells)
            return;
        const PROPCELL* cells = m_table->cells[row];
        for (int c = 0; c < m_table->cols; ++c) {
            const PROPCELL& cell = cells[c];
            if (!cell.used || !cell.name)
                continue;
            // Saved rows hold their columns in the written order, so the cell's own position is tried first.
            if (static_cast<size_t>(c) < N && !m_cells[c] && std::strcmp(cell.name, m_columns[c]) == 0) {
                m_cells[c] = &cell;
                continue;
            }
            for (size_t i = 0; i < N; ++i)
                if (!m_cells[i] && std::strcmp(cell.name, m_columns[i]) == 0) {
                    m_cells[i] = &cell;
                    break;
                }
        }
    }

    // The column's text, decoded (Windows-1252 when it is not UTF-8), cut to the field (a fixed field
    // or a record's text).
    template <typename Field>
    void Text(size_t column, Field& field) const
    {
        char intBytes[4];
        std::string_view bytes = CopiedText(m_cells[column], intBytes);
        if (IsValidUtf8(bytes))
            CopyField(field, bytes);
        else
            CopyField(field, StoredTextToUtf8(bytes, bytes.size() + 1 >= static_cast<size_t>(kCellReadCapacity)));
    }

    int32_t Int(size_t column) const
    {
        const PROPCELL* cell = m_cells[column];
        unsigned char value[4] = {0, 0, 0, 0};
        if (cell && cell->data && cell->size > 0) {
            if (cell->type == PROP_INT || cell->type == PROP_BLOB) {
                std::memcpy(value, cell->data, static_cast<size_t>(std::min(cell->size, 4)));
            } else if (cell->type == PROP_TEXT && cell->flag == 0) {
                // A text read into four bytes: three at most, cut on a character, and its terminator.
                std::string_view text(static_cast<const char*>(cell->data),
                                      strnlen(static_cast<const char*>(cell->data), static_cast<size_t>(cell->size)));
                size_t n = text.size() <= 3 ? text.size() : (IsValidUtf8(text) ? Utf8CutLength(text, 3) : 3);
                std::memcpy(value, text.data(), n);
            }
        }
        int32_t result;
        std::memcpy(&result, value, 4);
        return result;
    }

private:
    static std::string_view CopiedText(const PROPCELL* cell, char (&intBytes)[4])
    {
        constexpr size_t kRoom = kCellReadCapacity - 1;
        if (!cell || !cell->data || cell->size <= 0)
            return {};
        const char* data = static_cast<const char*>(cell->data);
        switch (cell->type) {
        case PROP_INT:
            std::memset(intBytes, 0, 4);
            std::memcpy(intBytes, data, static_cast<size_t>(std::min(cell->size, 4)));
            return std::string_view(intBytes, strnlen(intBytes, 4));
        case PROP_TEXT: {
            if (cell->flag != 0)
                return {};
            std::string_view text(data, strnlen(data, static_cast<size_t>(cell->size)));
            if (text.size() > kRoom)
                text = text.substr(0, IsValidUtf8(text) ? Utf8CutLength(text, kRoom) : kRoom);
            return text;
        }
        case PROP_BLOB:
            return std::string_view(data, strnlen(data, std::min(static_cast<size_t>(cell->size), kRoom)));
        default:
            return {};
        }
    }

    const char* const (&m_columns)[N];
    const PROPTABLE* m_table = nullptr;
    const PROPCELL* m_cells[N] = {};
};

const char* const kSiteColumns[] = {"szname", "szstate", "szerrormsg", "rank"};
const char* const kLinkColumns[] = {"m_szlink", "m_szlinktext", "m_szdescript", "m_pagerank", "m_pagetraffic", "m_addtime",
                                    "m_status", "m_contactname", "m_email", "m_ip", "m_hits", "m_sznote"};

int32_t ReadCount(const PROPLIST* doc, const char* name)
{
    int32_t value = 0;
    if (PropListGetValue(name, &value, sizeof value, doc) != 0)
        return 0;
    return value;
}

// Rows of the first table item of that name; a saved count beyond it only names rows that hold nothing.
int32_t TableRows(const PROPLIST* doc, const char* name)
{
    for (int i = 0; i < doc->count; ++i) {
        const PROPITEM& item = doc->items[i];
        if (std::strcmp(item.name, name) == 0)
            return item.type == PROP_TABLE && item.data ? static_cast<const PROPTABLE*>(item.data)->rows : 0;
    }
    return 0;
}

// The saved count of a table's rows, bounded by the table: a corrupt count must not run for ever or
// add empty records until memory runs out.
int32_t SavedRowCount(const PROPLIST* doc, const char* countName, const char* tableName)
{
    return std::min(ReadCount(doc, countName), TableRows(doc, tableName));
}

void ApplySavedSiteStates(const PROPLIST* doc, CAppData& data)
{
    std::unordered_multimap<std::string_view, SEARCHENGINE*> byName;
    byName.reserve(data.m_arrEngines.size());
    for (SEARCHENGINE* site : data.m_arrEngines)
        byName.emplace(std::string_view(site->szname, strnlen(site->szname, sizeof site->szname)), site);

    CSavedRows rows(doc, "m_searchengine", kSiteColumns);
    const int32_t count = SavedRowCount(doc, "m_searchengine_count", "m_searchengine");
    char name[260];
    char state[sizeof(SEARCHENGINE::szstate)];
    char message[sizeof(SEARCHENGINE::szerrormsg)];
    for (int32_t r = 0; r < count; ++r) {
        rows.SeekRow(r);
        rows.Text(0, name);
        auto [first, last] = byName.equal_range(name);
        if (first == last)
            continue;
        rows.Text(1, state);
        rows.Text(2, message);
        const int32_t rank = rows.Int(3);
        for (auto it = first; it != last; ++it) {
            CopyField(it->second->szstate, state);
            CopyField(it->second->szerrormsg, message);
            it->second->rank = rank;
        }
    }
}

bool AppendSavedLinks(const PROPLIST* doc, CAppData& data)
{
    CSavedRows rows(doc, "linkme", kLinkColumns);
    const int32_t count = SavedRowCount(doc, "m_link_count_me", "linkme");
    if (count > 0)  // a corrupt count may be negative
        data.m_arrLinks.reserve(static_cast<size_t>(count));
    for (int32_t r = 0; r < count; ++r) {
        auto* link = new (std::nothrow) LINKINFO();
        if (!link)
            return false;
        rows.SeekRow(r);
        rows.Text(0, link->m_szlink);
        rows.Text(1, link->m_szlinktext);
        rows.Text(2, link->m_szdescript);
        link->m_pagerank = rows.Int(3);
        link->m_pagetraffic = rows.Int(4);
        link->m_addtime = rows.Int(5);
        rows.Text(6, link->m_status);
        rows.Text(7, link->m_contactname);
        rows.Text(8, link->m_email);
        rows.Text(9, link->m_ip);
        link->m_hits = rows.Int(10);
        // Files written before the note was saved have no such cell: the note stays empty.
        rows.Text(11, link->m_sznote);
        data.m_arrLinks.push_back(link);
    }
    return true;
}

void ReadWebsiteTexts(const PROPLIST* doc, CAppData& data)
{
    std::vector<char> buffer(kTextReadCapacity);
    for (const WebsiteText& text : WebsiteTextsInSaveOrder(data)) {
        std::fill(buffer.begin(), buffer.end(), '\0');
        if (PropListGetValue(text.key, buffer.data(), kTextReadCapacity, doc) != 0)
            continue;
        buffer.back() = '\0';
        CopyField(text.member, text.width, DecodeRead(buffer.data(), kTextReadCapacity));
    }
}

// Every cell is checked: a table left incomplete by a failed allocation is released here, since no
// list takes it.
bool AddSiteTable(PROPLIST* doc, CPropTable& builder)
{
    const auto& sites = g_appData.m_arrEngines;
    if (builder.Create(static_cast<int>(sites.size()), 4) != 0)
        return false;
    bool filled = true;
    for (size_t i = 0; filled && i < sites.size(); ++i) {
        int r = static_cast<int>(i);
        filled = builder.SetCellText(r, 0, sites[i]->szname, "szname", 0) == 0 &&
                 builder.SetCellText(r, 1, sites[i]->szstate, "szstate", 0) == 0 &&
                 builder.SetCellText(r, 2, sites[i]->szerrormsg, "szerrormsg", 0) == 0 &&
                 builder.SetCellInt(r, 3, sites[i]->rank, "rank") == 0;
    }
    if (!filled || PropListAddTable(doc, builder.GetTable(), "m_searchengine") != 0) {
        builder.Discard();
        return false;
    }
    return true;
}

bool AddLinkTable(PROPLIST* doc, CPropTable& builder)
{
    const auto& links = g_appData.m_arrLinks;
    if (builder.Create(static_cast<int>(links.size()), 12) != 0)
        return false;
    bool filled = true;
    for (size_t i = 0; filled && i < links.size(); ++i) {
        const LINKINFO* l = links[i];
        int r = static_cast<int>(i);
        filled = builder.SetCellText(r, 0, l->m_szlink, "m_szlink", 0) == 0 &&
                 builder.SetCellText(r, 1, l->m_szlinktext, "m_szlinktext", 0) == 0 &&
                 builder.SetCellText(r, 2, l->m_szdescript, "m_szdescript", 0) == 0 &&
                 builder.SetCellInt(r, 3, l->m_pagerank, "m_pagerank") == 0 &&
                 builder.SetCellInt(r, 4, l->m_pagetraffic, "m_pagetraffic") == 0 &&
                 builder.SetCellInt(r, 5, l->m_addtime, "m_addtime") == 0 &&
                 builder.SetCellText(r, 6, l->m_status, "m_status", 0) == 0 &&
                 builder.SetCellText(r, 7, l->m_contactname, "m_contactname", 0) == 0 &&
                 builder.SetCellText(r, 8, l->m_email, "m_email", 0) == 0 &&
                 builder.SetCellText(r, 9, l->m_ip, "m_ip", 0) == 0 &&
                 builder.SetCellInt(r, 10, l->m_hits, "m_hits") == 0 &&
                 // The note is the one cell added after the others; readers find cells by name.
                 builder.SetCellText(r, 11, l->m_sznote, "m_sznote", 0) == 0;
    }
    if (!filled || PropListAddTable(doc, builder.GetTable(), "linkme") != 0) {
        builder.Discard();
        return false;
    }
    return true;
}

// Quillmark's project built beside the open one: the site records from the built-in rows with their
// saved states, the links and the website texts. What it still holds at the end is released.
class CQuillmarkProjectSwap : public CProjectSwap {
public:
    CQuillmarkProjectSwap() : m_data(std::make_unique<CAppData>()) {}
    ~CQuillmarkProjectSwap() override
    {
        for (SEARCHENGINE* record : m_data->m_arrEngines)
            std::free(record);
        for (LINKINFO* record : m_data->m_arrLinks)
            delete record;
        for (PPCENGINE* record : m_data->m_arrPPCEngines)
            std::free(record);
    }

    bool Build(const PROPLIST& doc) override
    {
        CAppData& data = *m_data;
        // Texts the file does not hold keep the open project's values.
        std::vector<WebsiteText> from = WebsiteTextsInSaveOrder(g_appData);
        std::vector<WebsiteText> to = WebsiteTextsInSaveOrder(data);
        for (size_t i = 0; i < from.size(); ++i)
            std::memcpy(to[i].member, from[i].member, to[i].width);
        BuildRecordsFromBuiltinRows(data);
        ApplySavedSiteStates(&doc, data);
        if (!AppendSavedLinks(&doc, data))
            return false;
        ReadWebsiteTexts(&doc, data);
        return true;
    }

    void Replace() override
    {
        CAppData& data = *m_data;
        FreeDocumentData();
        g_appData.m_arrEngines.swap(data.m_arrEngines);
        g_appData.m_arrLinks.swap(data.m_arrLinks);
        g_appData.m_arrPPCEngines.swap(data.m_arrPPCEngines);  // the previous records are released with this
        std::vector<WebsiteText> from = WebsiteTextsInSaveOrder(data);
        std::vector<WebsiteText> to = WebsiteTextsInSaveOrder(g_appData);
        for (size_t i = 0; i < from.size(); ++i)
            std::memcpy(to[i].member, from[i].member, to[i].width);
        CopyField(g_appData.m_szHost, HostOfUrl(g_appData.m_szurl));
    }

private:
    std::unique_ptr<CAppData> m_data;
};

}  // namespace

int SaveProjectData(unsigned char** outBuffer, int* outLength)
{
    *outBuffer = nullptr;
    *outLength = 0;
    PROPLIST* doc = nullptr;
    if (PropListCreate(&doc) != 0)
        return -1;
    CPropTable builder;
    bool built = AddSiteTable(doc, builder);
    built = built && PropListAddInt(doc, static_cast<int32_t>(g_appData.m_arrEngines.size()), "m_searchengine_count", 0) == 0;
    for (const WebsiteText& text : WebsiteTextsInSaveOrder())
        built = built && PropListAddText(doc, text.member, text.key, 0) == 0;
    built = built && AddLinkTable(doc, builder);
    built = built && PropListAddInt(doc, static_cast<int32_t>(g_appData.m_arrLinks.size()), "m_link_count_me", 0) == 0;
    if (!built) {
        PropListFree(doc);
        return -1;
    }
    int result = PropListSerialize(doc, outBuffer, outLength);
    PropListFree(doc);
    if (result != 0)
        return result;
    RC4STATE state;
    RC4SetSuiteKey(&state);
    RC4Crypt(*outBuffer, *outLength, &state);
    return 0;
}

int LoadProjectData(unsigned char* buffer, int length)
{
    CQuillmarkProjectSwap project;
    const size_t size = length > 0 ? static_cast<size_t>(length) : 0;
    return DecipherAndSwapProject(buffer, size, project, nullptr) == PROJECT_OPENED ? 0 : -1;
}

int SaveProjectFile(const std::string& path)
{
    unsigned char* buffer = nullptr;
    int length = 0;
    if (SaveProjectData(&buffer, &length) != 0)
        return -1;
    bool written = WriteFileAtomic(path, buffer, static_cast<size_t>(length));
    PropBufferFree(buffer);
    return written ? 0 : -1;
}

int LoadProjectFile(const std::string& path, const std::function<void()>& releaseHolders)
{
    CQuillmarkProjectSwap project;
    return OpenProjectFileAndSwap(path, project, releaseHolders);
}
