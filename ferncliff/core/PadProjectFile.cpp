#include "ferncliff/core/PadProjectFile.h"

#include "ferncliff/core/PadData.h"
#include "core/ProjectOpen.h"
#include "core/PropList.h"
#include "core/Rc4.h"
#include "core/TextUtil.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The description texts in the order the project document stores them; "m_country" stands twice.
const char* const kSaveOrder[] = {
    "m_email",      "m_firstname",  "m_lastname", "m_longdescript", "m_shortdescript", "m_szurl",
    "m_keyword",    "m_title",      "m_telephone", "m_category",    "m_country",       "m_regnowid",
    "m_shareitid",  "m_company",    "m_website",  "m_version",      "m_screeshot",     "m_order",
    "m_download2",  "m_size_k",     "m_size_m",   "m_price",        "m_product",       "m_icon",
    "m_os",         "m_country",    "m_city",     "m_address",      "m_zip",           "m_state",
    "m_salephone",  "m_supportphone", "m_Program_Category_Class", "m_Program_Specific_Category",
    "m_category_addon1", "m_category_addon2", "m_username", "m_password", "m_download", "m_description",
};
static_assert(std::size(kSaveOrder) == 40);

PadTextField FieldByKey(CPadData& data, const char* key)
{
    for (const PadTextField& field : PadTextFields(data))
        if (std::strcmp(field.key, key) == 0)
            return field;
    std::abort();  // every key of the save order is a description text
}

// Stored texts are read with room to spare and decoded before they are cut to their field, so that a
// cut never splits a character and Windows-1252 texts of old files come out right.
constexpr int kTextReadCapacity = 8192;
constexpr int kCellReadCapacity = 2048;

std::string DecodeRead(const std::vector<char>& buffer)
{
    const size_t n = strnlen(buffer.data(), buffer.size());
    return StoredTextToUtf8(std::string_view(buffer.data(), n), n + 1 >= buffer.size());
}

std::string ReadCellText(const PROPLIST* doc, const char* column, int row)
{
    std::vector<char> buffer(kCellReadCapacity, '\0');
    PropListGetTableCell("m_searchengine", column, buffer.data(), kCellReadCapacity, doc, row);
    buffer.back() = '\0';
    return DecodeRead(buffer);
}

int32_t ReadInt(const PROPLIST* doc, const char* name)
{
    int32_t value = 0;
    return PropListGetValue(name, &value, sizeof value, doc) == 0 ? value : 0;
}

// Rows of the first table item of that name: a saved count beyond it names rows that hold nothing, and
// a corrupt count must not run for ever.
int32_t TableRows(const PROPLIST* doc, const char* name)
{
    for (int i = 0; i < doc->count; ++i) {
        const PROPITEM& item = doc->items[i];
        if (std::strcmp(item.name, name) == 0)
            return item.type == PROP_TABLE && item.data ? static_cast<const PROPTABLE*>(item.data)->rows : 0;
    }
    return 0;
}

void ApplySavedSiteStates(const PROPLIST* doc, CPadData& data)
{
    const int32_t count = std::min(ReadInt(doc, "m_searchengine_count"), TableRows(doc, "m_searchengine"));
    for (int32_t r = 0; r < count; ++r) {
        std::string name = ReadCellText(doc, "szname", r);
        name.resize(Utf8CutLength(name, 259));
        const std::string state = ReadCellText(doc, "szstate", r);
        const std::string message = ReadCellText(doc, "szerrormsg", r);
        int32_t rank = 0;
        PropListGetTableCell("m_searchengine", "rank", &rank, sizeof rank, doc, r);
        for (PADSITE* site : data.m_arrSites) {
            if (name == site->szname) {
                CopyField(site->szstate, state);
                CopyField(site->szerrormsg, message);
                site->rank = rank;
            }
        }
    }
}

void ReadDescriptionTexts(const PROPLIST* doc, CPadData& data)
{
    std::vector<char> buffer(kTextReadCapacity);
    for (const PadTextField& field : PadTextFields(data)) {
        std::fill(buffer.begin(), buffer.end(), '\0');
        if (PropListGetValue(field.key, buffer.data(), kTextReadCapacity, doc) != 0)
            continue;
        buffer.back() = '\0';
        CopyField(field.text, field.width, DecodeRead(buffer));
    }
}

void ReadColumnWidths(const PROPLIST* doc, CPadData& data)
{
    unsigned char bytes[sizeof data.m_column_width] = {};
    PropListGetValue("m_column_width", bytes, sizeof bytes, doc);
    std::memcpy(data.m_column_width, bytes, sizeof bytes);
    if (data.m_column_width[0] == 0)
        std::copy(std::begin(kDefaultPadColumnWidths), std::end(kDefaultPadColumnWidths), data.m_column_width);
}

bool AddSiteTable(PROPLIST* doc, const CPadData& data)
{
    const auto& sites = data.m_arrSites;
    CPropTable builder;
    if (builder.Create(static_cast<int>(sites.size()), 4) != 0)
        return false;
    bool filled = true;
    for (size_t i = 0; filled && i < sites.size(); ++i) {
        const int r = static_cast<int>(i);
        filled = builder.SetCellText(r, 0, sites[i]->szname, "szname", 0) == 0 &&
                 builder.SetCellText(r, 1, sites[i]->szstate, "szstate", 0) == 0 &&
                 builder.SetCellText(r, 2, sites[i]->szerrormsg, "szerrormsg", 0) == 0 &&
                 builder.SetCellInt(r, 3, sites[i]->rank, "rank") == 0;
    }
    // A table left incomplete by a failed allocation is released here, since no list takes it.
    if (!filled || PropListAddTable(doc, builder.GetTable(), "m_searchengine") != 0) {
        builder.Discard();
        return false;
    }
    return true;
}

// Ferncliff's project built beside the open one: site records from the built-in rows with their saved
// states, the description texts (empty unless the file holds them) and the column widths.
class CPadProjectSwap : public CProjectSwap {
public:
    explicit CPadProjectSwap(CPadData& target) : m_target(target), m_built(std::make_unique<CPadData>()) {}
    ~CPadProjectSwap() override { ClearProjectData(*m_built); }

    bool Build(const PROPLIST& doc) override
    {
        BuildPadSiteRecords(*m_built);
        if (m_built->m_arrSites.empty())
            return false;  // memory ran out
        ApplySavedSiteStates(&doc, *m_built);
        ReadDescriptionTexts(&doc, *m_built);
        ReadColumnWidths(&doc, *m_built);
        return true;
    }

    void Replace() override
    {
        CPadData& built = *m_built;
        m_target.m_arrSites.swap(built.m_arrSites);  // the previous records go with the built data
        const auto from = PadTextFields(built);
        const auto to = PadTextFields(m_target);
        for (size_t i = 0; i < from.size(); ++i)
            std::memcpy(to[i].text, from[i].text, to[i].width);
        std::memcpy(m_target.m_column_width, built.m_column_width, sizeof built.m_column_width);
    }

private:
    CPadData& m_target;
    std::unique_ptr<CPadData> m_built;
};

}  // namespace

int SaveProjectData(CPadData& data, unsigned char** outBuffer, int* outLength)
{
    *outBuffer = nullptr;
    *outLength = 0;
    PROPLIST* doc = nullptr;
    if (PropListCreate(&doc) != 0)
        return -1;
    bool built = AddSiteTable(doc, data) &&
                 PropListAddInt(doc, static_cast<int32_t>(data.m_arrSites.size()), "m_searchengine_count", 0) == 0;
    for (const char* key : kSaveOrder)
        built = built && PropListAddText(doc, FieldByKey(data, key).text, key, 0) == 0;
    built = built && PropListAddBlob(doc, data.m_column_width, sizeof data.m_column_width, "m_column_width", 0) == 0;
    const int result = built ? PropListSerialize(doc, outBuffer, outLength) : -1;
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

int LoadProjectData(CPadData& data, unsigned char* buffer, int length)
{
    CPadProjectSwap project(data);
    const size_t size = length > 0 ? static_cast<size_t>(length) : 0;
    return DecipherAndSwapProject(buffer, size, project, nullptr) == PROJECT_OPENED ? 0 : -1;
}

int SavePadProjectFile(CPadData& data, const std::string& path)
{
    unsigned char* buffer = nullptr;
    int length = 0;
    if (SaveProjectData(data, &buffer, &length) != 0)
        return -1;
    const bool written = WriteFileAtomic(path, buffer, static_cast<size_t>(length));
    PropBufferFree(buffer);
    return written ? 0 : -1;
}

int LoadPadProjectFile(CPadData& data, const std::string& path, const std::function<void()>& releaseHolders)
{
    CPadProjectSwap project(data);
    return OpenProjectFileAndSwap(path, project, releaseHolders);
}
