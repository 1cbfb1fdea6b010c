#pragma once

#include "PadRecords.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

constexpr int kPadColumnWidthCount = 4;
constexpr int kPadTextFieldCount = 39;

// Ferncliff's project data: the software description, the download-site records and the shared job state.
// Members keep the names under which they are stored in project files. Records are zero-filled blocks from
// calloc, released with free by ClearProjectData; the destructor leaves them to the end of the process.
class CPadData {
public:
    CPadData() = default;
    ~CPadData() = default;
    CPadData(const CPadData&) = delete;
    CPadData& operator=(const CPadData&) = delete;

    char m_szUserFile[260] = {};
    char m_szurl[260] = {};
    char m_email[260] = {};
    char m_shortdescript[260] = {};
    char m_longdescript[4096] = {};
    char m_title[260] = {};
    char m_keyword[1024] = {};
    char m_regnowid[260] = {};
    char m_shareitid[260] = {};
    int32_t m_column_width[kPadColumnWidthCount] = {};
    int32_t m_nRunningJobs = 0;
    char m_category[260] = {};
    char m_telephone[128] = {};
    char m_company[260] = {};
    char m_website[260] = {};
    char m_Program_Specific_Category[260] = {};
    char m_Program_Category_Class[260] = {};
    char m_category_addon1[260] = {};
    char m_category_addon2[260] = {};
    char m_version[128] = {};
    char m_screeshot[260] = {};
    char m_order[260] = {};
    char m_firstname[128] = {};
    char m_lastname[128] = {};
    char m_download2[260] = {};
    char m_size_k[128] = {};
    char m_size_m[128] = {};
    char m_price[128] = {};
    char m_product[260] = {};
    char m_icon[260] = {};
    char m_os[512] = {};
    char m_country[260] = {};
    char m_city[260] = {};
    char m_address[260] = {};
    char m_zip[260] = {};
    char m_state[260] = {};
    char m_salephone[260] = {};
    char m_supportphone[260] = {};
    char m_description[260] = {};
    char m_username[260] = {};
    char m_password[260] = {};
    char m_download[260] = {};
    std::string m_strSubmitOK;
    std::string m_strSubmitError;
    std::string m_strUnSubmit;
    std::string m_strAlreadySubmitted;
    std::vector<std::string> m_arrKeywords;
    std::vector<std::string> m_arrCategoryWords;
    std::vector<PADSITE*> m_arrSites;
    std::mutex m_mutexJobs;
};

// One description text: its project key (the member's name), the field and its width in bytes.
struct PadTextField {
    const char* key;
    char* text;
    size_t width;
};

// The 39 description texts in member order (m_szUserFile, a setting, is not among them).
std::array<PadTextField, kPadTextFieldCount> PadTextFields(CPadData& data);

extern CPadData g_padData;
// 1 while the page-rank update runs, else 0; it enables "Start Update" and "Stop Update".
extern std::atomic<int32_t> g_bRankUpdating;

// Site-list column widths of a new project ("Website", "Type", "Rank", "Submit State").
extern const int32_t kDefaultPadColumnWidths[kPadColumnWidthCount];

// The data of a new project: site records from the built-in rows, default column widths. Expects the
// site array to be empty (ClearProjectData first). Returns 0.
int InitDocumentData(CPadData& data);
// Empties every description text and frees the site records. Returns 0.
int ClearProjectData(CPadData& data);
// Gives the four state texts their texts; a start-up step before the settings are read.
int InitStateTexts(CPadData& data);
// Appends one copy of every built-in row to m_arrSites.
void BuildPadSiteRecords(CPadData& data);
// The keyword words of m_keyword and the category words of m_Program_Category_Class and m_category_addon1.
void BuildPadKeywordLists(CPadData& data);
