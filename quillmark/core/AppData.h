#pragma once

#include "quillmark/core/LinkArray.h"
#include "quillmark/core/Records.h"
#include "core/StopEvent.h"
#include "core/SubmitterData.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

constexpr int kColumnWidthCount = 32;
constexpr int kCalcHelpCount = 11;

// Site records are zero-filled blocks from calloc, released with free by whoever owns the array; link
// records are made with new and released with delete.

// Quillmark's project data: the website's details and the record arrays, besides what both programs'
// data hold (state texts, word lists, running jobs). Members keep the names under which they are
// stored in project files. The records are left to their owner's FreeDocumentData or to the end of
// the process.
class CAppData : public CSubmitterData {
public:

    char m_szUserFile[264] = {};
    std::vector<SEARCHENGINE*> m_arrEngines;
    CLinkArray m_arrLinks;
    std::vector<PPCENGINE*> m_arrPPCEngines;
    char m_szurl[260] = {};
    char m_email[260] = {};
    char m_firstname[64] = {};
    char m_lastname[64] = {};
    char m_shortdescript[260] = {};
    char m_longdescript[4096] = {};
    char m_title[260] = {};
    char m_password[260] = {};
    char m_user[260] = {};
    char m_keyword[1024] = {};
    char m_country[260] = {};
    int32_t m_column_width[kColumnWidthCount] = {};
    int32_t linkme_column_width[kColumnWidthCount] = {};
    char m_category[260] = {};
    char m_telephone[64] = {};
    char m_category_addon1[260] = {};
    char m_address[260] = {};
    char m_zip[260] = {};
    char m_city[260] = {};
    char m_szHost[260] = {};
    // Written by the page-rank worker, read by the menu checks on the UI thread.
    std::atomic<int32_t> m_bRankUpdating{0};
    std::mutex m_mutexLinks;
    std::string m_strCalcHelp[kCalcHelpCount];
};

extern CAppData g_appData;

// Default column widths of the site list and the link list.
extern const int32_t kDefaultSiteColumnWidths[kColumnWidthCount];
extern const int32_t kDefaultLinkColumnWidths[kColumnWidthCount];

// The data of a new project: empty website texts, site and pay-per-click records from the built-in rows,
// default site-list widths. Expects the site array to be empty.
int InitDocumentData();
// Releases the site and link records; the website texts and pay-per-click records stay.
int FreeDocumentData();
// InitStateTexts(CSubmitterData&) on g_appData.
int InitStateTexts();
// Quillmark's word lists, from g_appData's details (m_category, m_category_addon1, m_keyword).
void BuildKeywordLists();
// Appends one copy of every built-in site row to m_arrEngines and rebuilds the pay-per-click records.
// False when memory ran out for a record.
bool BuildRecordsFromBuiltinRows(CAppData& data);
