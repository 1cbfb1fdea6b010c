/*
 * Saves and loads Ferncliff's project document: each site's state, forty description texts in a
 * fixed order and the column widths. Saving adds these to a new PROPLIST and hands it to
 * SerializeProjectDocument. Loading goes through CPadProjectSwap. Its Build fills a separate
 * CPadData from the built-in site rows and the document. Only its Replace writes the target,
 * moving records, texts and widths across. The swap object's destructor then clears what it holds,
 * which after Replace is the previous project's records.
 */
#include "ferncliff/core/PadProjectFile.h"

#include "ferncliff/core/PadData.h"
#include "core/ColumnWidths.h"
#include "core/ProjectFileFormat.h"
#include "core/ProjectOpen.h"
#include "core/PropList.h"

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
// The forty entries include "m_country" twice, so the texts handed to AddProjectTexts hold that
// field twice.
static_assert(std::size(kSaveOrder) == 40);

// The description texts in the save order.
std::vector<ProjectText> PadTextsInSaveOrder(CPadData& data)
{
    const auto fields = PadTextFields(data);
    std::vector<ProjectText> texts;
    for (const char* key : kSaveOrder) {
        // Each key is matched by strcmp against the fields of PadTextFields.
        auto field = std::find_if(fields.begin(), fields.end(), [key](const PadTextField& f) { return std::strcmp(f.key, key) == 0; });
        if (field == fields.end())
            std::abort();  // every key of the save order is a description text
        texts.push_back(*field);
    }
    return texts;
}

void ReadColumnWidths(const PROPLIST* doc, CPadData& data)
{
    // The buffer starts zeroed and the read's result is ignored; SettleStoredColumnWidths then
    // checks the widths against kDefaultPadColumnWidths.
    unsigned char bytes[sizeof data.m_column_width] = {};
    PropListGetValue("m_column_width", bytes, sizeof bytes, doc);
    std::memcpy(data.m_column_width, bytes, sizeof bytes);
    SettleStoredColumnWidths(data.m_column_width, kDefaultPadColumnWidths, kPadColumnWidthCount);
}

// Ferncliff's project built beside the open one: site records from the built-in rows with their saved
// states, the description texts (empty unless the file holds them) and the column widths.
class CPadProjectSwap : public CProjectSwap {
public:
    explicit CPadProjectSwap(CPadData& target) : m_target(target), m_built(std::make_unique<CPadData>()) {}
    // After Replace this holds the previous project's records, so they are freed here, when the
    // swap object goes out of scope.
    ~CPadProjectSwap() override { ClearProjectData(*m_built); }

    bool Build(const PROPLIST& doc) override
    {
        if (!BuildPadSiteRecords(*m_built))
            return false;  // memory ran out
        // The saved states, texts and widths are read onto the built records, never onto the
        // target.
        ApplySavedSiteStates(&doc, SiteStateRefs(m_built->m_arrSites));
        ReadProjectTexts(&doc, PadTextFields(*m_built));
        ReadColumnWidths(&doc, *m_built);
        return true;
    }

    void Replace() override
    {
        CPadData& built = *m_built;
        m_target.m_arrSites.swap(built.m_arrSites);  // the previous records go with the built data
        // Texts are copied rather than swapped.
        CopyProjectTexts(PadTextFields(built), PadTextFields(m_target));
        std::memcpy(m_target.m_column_width, built.m_column_width, sizeof built.m_column_width);
    }

private:
    CPadData& m_target;
    std::unique_ptr<CPadData> m_built;
};

}  // namespace

// The && chain stops at the first failing step; the document and the flag both go to
// SerializeProjectDocument.
int SaveProjectData(CPadData& data, unsigned char** outBuffer, int* outLength)
{
    PROPLIST* doc = nullptr;
    const bool built = PropListCreate(&doc) == 0 && AddSiteStateTable(doc, SiteStateRefs(data.m_arrSites)) &&
                       AddProjectTexts(doc, PadTextsInSaveOrder(data)) &&
                       PropListAddBlob(doc, data.m_column_width, sizeof data.m_column_width, "m_column_width", 0) == 0;
    return SerializeProjectDocument(doc, built, outBuffer, outLength);
}

int LoadProjectData(CPadData& data, unsigned char* buffer, int length)
{
    // The swap object lives until the call returns, so the replaced records are cleared only after
    // DecipherAndSwapProjectData has finished.
    CPadProjectSwap project(data);
    return DecipherAndSwapProjectData(buffer, length, project);
}

int SavePadProjectFile(CPadData& data, const std::string& path)
{
    return SaveProjectFileWith(path, [&data](unsigned char** buffer, int* length) {
        return SaveProjectData(data, buffer, length);
    });
}

int LoadPadProjectFile(CPadData& data, const std::string& path, const std::function<void()>& releaseHolders)
{
    // Same as LoadProjectData, with the file read and releaseHolders passed on to
    // OpenProjectFileAndSwap.
    CPadProjectSwap project(data);
    return OpenProjectFileAndSwap(path, project, releaseHolders);
}
