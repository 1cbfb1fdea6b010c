#include "quillmark/core/AppData.h"

#include "core/KeywordLists.h"
#include "platform/ManualResetEvent.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

CAppData g_appData;

const int32_t kDefaultSiteColumnWidths[kColumnWidthCount] = {
    88,  88,  48,  48,  80,  100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
    100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
};

const int32_t kDefaultLinkColumnWidths[kColumnWidthCount] = {
    330, 0,   40,  0,   0,   0,   0,   0,   0,   0,   0,   0,   120, 120, 120, 100,
    100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100,
};

namespace {

template <typename T>
T* NewRecordCopy(const T& row)
{
    // Records are zero-filled heap blocks filled by copying their built-in row.
    T* record = static_cast<T*>(std::calloc(1, sizeof(T)));
    if (record)
        std::memcpy(record, &row, sizeof(T));
    return record;
}

}  // namespace

void BuildRecordsFromBuiltinRows(CAppData& data)
{
    for (const SEARCHENGINE* row = g_builtinEngines; row->szname[0] != '\0'; ++row) {
        if (SEARCHENGINE* record = NewRecordCopy(*row))
            data.m_arrEngines.push_back(record);
    }
    for (PPCENGINE* record : data.m_arrPPCEngines)
        std::free(record);
    data.m_arrPPCEngines.clear();
    for (const PPCENGINE* row = g_builtinPPCEngines; row->szname[0] != '\0'; ++row) {
        if (PPCENGINE* record = NewRecordCopy(*row))
            data.m_arrPPCEngines.push_back(record);
    }
}

int InitDocumentData()
{
    CAppData& d = g_appData;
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
    for (SEARCHENGINE* record : g_appData.m_arrEngines)
        std::free(record);
    g_appData.m_arrEngines.clear();
    for (LINKINFO* record : g_appData.m_arrLinks)
        delete record;
    g_appData.m_arrLinks.clear();
    return 0;
}

int InitStateTexts()
{
    g_appData.m_strSubmitOK = "Submit-OK";
    g_appData.m_strSubmitError = "Submit-Error";
    g_appData.m_strUnSubmit = "Un-Submit";
    g_appData.m_strAlreadySubmitted = "Already Submited!";
    return 0;
}

void BuildKeywordLists()
{
    BuildKeywordLists(g_appData.m_category, g_appData.m_category_addon1, g_appData.m_keyword, g_appData.m_arrKeywords,
                      g_appData.m_arrCategoryWords);
}
