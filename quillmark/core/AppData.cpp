/*
 * Holds the single project data object g_appData and the default column widths, and sets up or
 * tears down a project's state. InitDocumentData empties the website texts and fills the record
 * arrays from the built-in rows. FreeDocumentData releases the site and link records. The
 * remaining functions forward to the shared versions with g_appData's fields.
 */
#include "quillmark/core/AppData.h"

#include "core/KeywordLists.h"
#include "core/RecordArray.h"
#include "platform/ManualResetEvent.h"

#include <algorithm>

CAppData g_appData;

const int32_t kDefaultSiteColumnWidths[kColumnWidthCount] = {
    88,  88,  48,  48,  80,  100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
    100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
};

const int32_t kDefaultLinkColumnWidths[kColumnWidthCount] = {
    330, 0,   40,  0,   0,   0,   0,   0,   0,   0,   0,   0,   120, 120, 120, 100,
    100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
};

bool BuildRecordsFromBuiltinRows(CAppData& data)
{
    // The site rows are appended before the pay-per-click array is freed and refilled. Both
    // appends run even when the first fails, and the result is false if either failed.
    const bool sites = AppendRecordCopies(g_builtinEngines, data.m_arrEngines);
    FreeRecords(data.m_arrPPCEngines);
    return AppendRecordCopies(g_builtinPPCEngines, data.m_arrPPCEngines) && sites;
}

int InitDocumentData()
{
    CAppData& d = g_appData;
    // A NUL at the first byte empties each text without clearing the rest of its buffer.
    for (char* text : {d.m_szurl, d.m_email, d.m_firstname, d.m_lastname, d.m_shortdescript, d.m_longdescript,
                       d.m_title, d.m_password, d.m_user, d.m_keyword, d.m_country, d.m_category, d.m_telephone,
                       d.m_category_addon1, d.m_address, d.m_zip, d.m_city})
        text[0] = '\0';
    BuildRecordsFromBuiltinRows(d);
    std::copy(std::begin(kDefaultSiteColumnWidths), std::end(kDefaultSiteColumnWidths), d.m_column_width);
    return 0;
}

int FreeDocumentData()
{
    FreeRecords(g_appData.m_arrEngines);
    for (LINKINFO* record : g_appData.m_arrLinks)
        delete record;
    g_appData.m_arrLinks.clear();
    return 0;
}

int InitStateTexts()
{
    return InitStateTexts(g_appData);
}

void BuildKeywordLists()
{
    BuildKeywordLists(g_appData.m_category, g_appData.m_category_addon1, g_appData.m_keyword, g_appData.m_arrKeywords,
                      g_appData.m_arrCategoryWords);
}
