/*
 * Holds the one project data object and the steps that set it up and tear it down. PadTextFields
 * pairs each description text with its project key and byte width, so the new-project and clear
 * steps can empty all 39 texts in one loop. The site list is a vector of heap copies of the
 * built-in rows: InitDocumentData builds it and sets the default column widths, and
 * ClearProjectData frees it, so a new project runs ClearProjectData first. The state texts and the
 * keyword lists are filled by steps of their own.
 */
#include "PadData.h"

#include "core/KeywordLists.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// The single instance that the views, the import and the rank update all read and write.
CPadData g_padData;
std::atomic<int32_t> g_bRankUpdating{0};

const int32_t kDefaultPadColumnWidths[kPadColumnWidthCount] = {118, 88, 48, 80};

namespace {

template <size_t N>
PadTextField Field(const char* key, char (&text)[N])
{
    // N is the whole array, terminator included, so m_telephone gives a width of 128 and
    // m_longdescript 4096.
    return {key, text, N};
}

}  // namespace

std::array<PadTextField, kPadTextFieldCount> PadTextFields(CPadData& d)
{
    // The entries follow member order, and each key is spelled exactly as its member, because that
    // spelling is the name stored in project files.
    return {{
        Field("m_szurl", d.m_szurl),
        Field("m_email", d.m_email),
        Field("m_shortdescript", d.m_shortdescript),
        Field("m_longdescript", d.m_longdescript),
        Field("m_title", d.m_title),
        Field("m_keyword", d.m_keyword),
        Field("m_regnowid", d.m_regnowid),
        Field("m_shareitid", d.m_shareitid),
        Field("m_category", d.m_category),
        Field("m_telephone", d.m_telephone),
        Field("m_company", d.m_company),
        Field("m_website", d.m_website),
        Field("m_Program_Specific_Category", d.m_Program_Specific_Category),
        Field("m_Program_Category_Class", d.m_Program_Category_Class),
        Field("m_category_addon1", d.m_category_addon1),
        Field("m_category_addon2", d.m_category_addon2),
        Field("m_version", d.m_version),
        Field("m_screeshot", d.m_screeshot),
        Field("m_order", d.m_order),
        Field("m_firstname", d.m_firstname),
        Field("m_lastname", d.m_lastname),
        Field("m_download2", d.m_download2),
        Field("m_size_k", d.m_size_k),
        Field("m_size_m", d.m_size_m),
        Field("m_price", d.m_price),
        Field("m_product", d.m_product),
        Field("m_icon", d.m_icon),
        Field("m_os", d.m_os),
        Field("m_country", d.m_country),
        Field("m_city", d.m_city),
        Field("m_address", d.m_address),
        Field("m_zip", d.m_zip),
        Field("m_state", d.m_state),
        Field("m_salephone", d.m_salephone),
        Field("m_supportphone", d.m_supportphone),
        Field("m_description", d.m_description),
        Field("m_username", d.m_username),
        Field("m_password", d.m_password),
        Field("m_download", d.m_download),
    }};
}

void BuildPadSiteRecords(CPadData& data)
{
    // The table ends at the first row with an empty name; that row is not copied. Records keep
    // table order, and the site list shows them in that order.
    for (const PADSITE* row = g_builtinPadSites; row->szname[0] != '\0'; ++row) {
        // Records are zero-filled heap blocks filled by copying their built-in row.
        auto* record = static_cast<PADSITE*>(std::calloc(1, sizeof(PADSITE)));
        // A failed allocation drops only that site, so the list comes out one row shorter and no
        // error is reported.
        if (!record)
            continue;
        // A whole-struct copy, so every byte of the record, padding included, matches its built-in
        // row.
        std::memcpy(record, row, sizeof(PADSITE));
        data.m_arrSites.push_back(record);
    }
}

int InitDocumentData(CPadData& data)
{
    // A new project starts with no description at all, including the fields that only an import or a
    // project load fill, so nothing of the previous project is carried into it.
    for (const PadTextField& field : PadTextFields(data))
        field.text[0] = '\0';
    // This appends, so a second call without ClearProjectData in between lists every site twice.
    BuildPadSiteRecords(data);
    std::copy(std::begin(kDefaultPadColumnWidths), std::end(kDefaultPadColumnWidths), data.m_column_width);
    return 0;
}

int ClearProjectData(CPadData& data)
{
    // A project load rewrites only the texts it finds, so it starts from an empty description.
    for (const PadTextField& field : PadTextFields(data))
        field.text[0] = '\0';
    // The site list's rows carry these pointers as item data, so its rows have to be gone before
    // the records are freed here.
    for (PADSITE* record : data.m_arrSites)
        std::free(record);
    // Leaves the array empty, which is the state InitDocumentData expects.
    data.m_arrSites.clear();
    return 0;
}

int InitStateTexts(CPadData& data)
{
    data.m_strSubmitOK = "Submit-OK";
    data.m_strSubmitError = "Submit-Error";
    data.m_strUnSubmit = "Un-Submit";
    data.m_strAlreadySubmitted = "Already Submited!";
    return 0;
}

void BuildPadKeywordLists(CPadData& data)
{
    // Keywords come from m_keyword, category words from the class and the first add-on;
    // m_category_addon2 plays no part.
    BuildKeywordLists(data.m_Program_Category_Class, data.m_category_addon1, data.m_keyword, data.m_arrKeywords,
                      data.m_arrCategoryWords);
}
