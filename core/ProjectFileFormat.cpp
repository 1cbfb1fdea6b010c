#include "core/ProjectFileFormat.h"

#include "core/Rc4.h"
#include "core/TextUtil.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace {

// Stored texts are read with room to spare and decoded before they are cut to their field, so that a
// cut never splits a character and Windows-1252 texts of old files come out right.
constexpr int kTextReadCapacity = 8192;
constexpr int kCellReadCapacity = 2048;

const char kSiteTable[] = "m_searchengine";
const char kSiteCount[] = "m_searchengine_count";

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

// A cell's text as a lookup by name copies it into a buffer of kCellReadCapacity bytes; an integer cell
// is copied as its four bytes, whose text ends at the first zero.
std::string_view CopiedText(const PROPCELL* cell, char (&intBytes)[4])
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

}  // namespace

bool AddProjectTexts(PROPLIST* doc, std::span<const ProjectText> texts)
{
    for (const ProjectText& text : texts) {
        if (PropListAddText(doc, text.text, text.key, 0) != 0)
            return false;
    }
    return true;
}

void ReadProjectTexts(const PROPLIST* doc, std::span<const ProjectText> texts)
{
    std::vector<char> buffer(kTextReadCapacity);
    for (const ProjectText& text : texts) {
        std::fill(buffer.begin(), buffer.end(), '\0');
        if (PropListGetValue(text.key, buffer.data(), kTextReadCapacity, doc) != 0)
            continue;
        buffer.back() = '\0';
        const size_t n = strnlen(buffer.data(), buffer.size());
        CopyField(text.text, text.width, StoredTextToUtf8(std::string_view(buffer.data(), n), n + 1 >= buffer.size()));
    }
}

void CopyProjectTexts(std::span<const ProjectText> from, std::span<const ProjectText> to)
{
    for (size_t i = 0; i < from.size() && i < to.size(); ++i)
        std::memcpy(to[i].text, from[i].text, std::min(from[i].width, to[i].width));
}

bool AddSiteStateTable(PROPLIST* doc, const std::vector<SiteStateRef>& sites)
{
    CPropTable builder;
    if (builder.Create(static_cast<int>(sites.size()), 4) != 0)
        return false;
    bool filled = true;
    for (size_t i = 0; filled && i < sites.size(); ++i) {
        const int r = static_cast<int>(i);
        filled = builder.SetCellText(r, 0, sites[i].name, "szname", 0) == 0 &&
                 builder.SetCellText(r, 1, sites[i].state, "szstate", 0) == 0 &&
                 builder.SetCellText(r, 2, sites[i].message, "szerrormsg", 0) == 0 &&
                 builder.SetCellInt(r, 3, *sites[i].rank, "rank") == 0;
    }
    // Every cell is checked: a table left incomplete by a failed allocation is released here, since no
    // list takes it.
    if (!filled || PropListAddTable(doc, builder.GetTable(), kSiteTable) != 0) {
        builder.Discard();
        return false;
    }
    return PropListAddInt(doc, static_cast<int32_t>(sites.size()), kSiteCount, 0) == 0;
}

void ApplySavedSiteStates(const PROPLIST* doc, const std::vector<SiteStateRef>& sites)
{
    std::unordered_multimap<std::string_view, const SiteStateRef*> byName;
    byName.reserve(sites.size());
    for (const SiteStateRef& site : sites)
        byName.emplace(std::string_view(site.name, strnlen(site.name, site.nameWidth)), &site);

    CSavedRows rows(doc, kSiteTable, {"szname", "szstate", "szerrormsg", "rank"});
    const int32_t count = SavedRowCount(doc, kSiteCount, kSiteTable);
    // A name is read as into a field of 260 bytes; a state and a message whole, then cut to their fields.
    char name[260];
    std::vector<char> state(kCellReadCapacity);
    std::vector<char> message(kCellReadCapacity);
    for (int32_t r = 0; r < count; ++r) {
        rows.SeekRow(r);
        rows.Text(0, name);
        auto [first, last] = byName.equal_range(name);
        if (first == last)
            continue;
        rows.Text(1, state.data(), state.size());
        rows.Text(2, message.data(), message.size());
        const int32_t rank = rows.Int(3);
        for (auto it = first; it != last; ++it) {
            const SiteStateRef& site = *it->second;
            CopyField(site.state, site.stateWidth, state.data());
            CopyField(site.message, site.messageWidth, message.data());
            *site.rank = rank;
        }
    }
}

int32_t SavedRowCount(const PROPLIST* doc, const char* countName, const char* tableName)
{
    return std::max(0, std::min(ReadCount(doc, countName), TableRows(doc, tableName)));
}

CSavedRows::CSavedRows(const PROPLIST* doc, const char* tableName, std::vector<const char*> columns)
    : m_columns(std::move(columns)), m_cells(m_columns.size(), nullptr)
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

void CSavedRows::SeekRow(int row)
{
    std::fill(m_cells.begin(), m_cells.end(), nullptr);
    if (!m_table || row < 0 || row >= m_table->rows || !m_table->cells)
        return;
    const size_t n = m_columns.size();
    const PROPCELL* cells = m_table->cells[row];
    for (int c = 0; c < m_table->cols; ++c) {
        const PROPCELL& cell = cells[c];
        if (!cell.used || !cell.name)
            continue;
        // Saved rows hold their columns in the written order, so the cell's own position is tried first.
        if (static_cast<size_t>(c) < n && !m_cells[c] && std::strcmp(cell.name, m_columns[c]) == 0) {
            m_cells[c] = &cell;
            continue;
        }
        for (size_t i = 0; i < n; ++i)
            if (!m_cells[i] && std::strcmp(cell.name, m_columns[i]) == 0) {
                m_cells[i] = &cell;
                break;
            }
    }
}

std::string_view CSavedRows::DecodedText(size_t column, std::string& decoded) const
{
    std::string_view bytes = CopiedText(m_cells[column], m_intBytes);
    if (IsValidUtf8(bytes))
        return bytes;
    decoded = StoredTextToUtf8(bytes, bytes.size() + 1 >= static_cast<size_t>(kCellReadCapacity));
    return decoded;
}

void CSavedRows::Text(size_t column, char* field, size_t width) const
{
    std::string decoded;
    CopyField(field, width, DecodedText(column, decoded));
}

int32_t CSavedRows::Int(size_t column) const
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

int SerializeProjectDocument(PROPLIST* doc, bool builtWhole, unsigned char** outBuffer, int* outLength)
{
    *outBuffer = nullptr;
    *outLength = 0;
    const int result = builtWhole ? PropListSerialize(doc, outBuffer, outLength) : -1;
    PropListFree(doc);
    if (result != 0) {
        *outBuffer = nullptr;
        *outLength = 0;
        return -1;
    }
    RC4STATE state;
    RC4SetSuiteKey(&state);
    RC4Crypt(*outBuffer, *outLength, &state);
    return 0;
}

int SaveProjectFileWith(const std::string& path, const std::function<int(unsigned char**, int*)>& saveData)
{
    unsigned char* buffer = nullptr;
    int length = 0;
    if (saveData(&buffer, &length) != 0)
        return -1;
    const bool written = WriteFileAtomic(path, buffer, static_cast<size_t>(length));
    PropBufferFree(buffer);
    return written ? 0 : -1;
}
