#include "quillmark/core/ProjectFile.h"

#include "quillmark/core/AppData.h"
#include "core/ProjectFileFormat.h"
#include "core/ProjectOpen.h"
#include "core/PropList.h"
#include "core/RecordArray.h"
#include "core/TextUtil.h"
#include "core/UrlParts.h"

#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

#define WEBSITE_TEXT(name) ProjectText{#name, data.name, sizeof(data.name)}

// The website texts in the order the project document stores them.
std::vector<ProjectText> WebsiteTextsInSaveOrder(CAppData& data = g_appData)
{
    return {WEBSITE_TEXT(m_email),    WEBSITE_TEXT(m_firstname), WEBSITE_TEXT(m_lastname), WEBSITE_TEXT(m_longdescript),
            WEBSITE_TEXT(m_shortdescript), WEBSITE_TEXT(m_szurl), WEBSITE_TEXT(m_keyword), WEBSITE_TEXT(m_title),
            WEBSITE_TEXT(m_telephone), WEBSITE_TEXT(m_password), WEBSITE_TEXT(m_user), WEBSITE_TEXT(m_address),
            WEBSITE_TEXT(m_city),     WEBSITE_TEXT(m_zip), WEBSITE_TEXT(m_category), WEBSITE_TEXT(m_country),
            WEBSITE_TEXT(m_category_addon1)};
}

#undef WEBSITE_TEXT

bool AppendSavedLinks(const PROPLIST* doc, CAppData& data)
{
    CSavedRows rows(doc, "linkme",
                    {"m_szlink", "m_szlinktext", "m_szdescript", "m_pagerank", "m_pagetraffic", "m_addtime", "m_status",
                     "m_contactname", "m_email", "m_ip", "m_hits", "m_sznote"});
    const int32_t count = SavedRowCount(doc, "m_link_count_me", "linkme");
    // With an eighth more room: the links a search adds later grow the array into a larger block a
    // step at a time, which needs room left when they start.
    data.m_arrLinks.reserve(static_cast<size_t>(count) + static_cast<size_t>(count) / 8);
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

// Every cell is checked: a table left incomplete by a failed allocation is released here, since no
// list takes it.
bool AddLinkTable(PROPLIST* doc)
{
    const auto& links = g_appData.m_arrLinks;
    CPropTable builder;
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
        FreeRecords(m_data->m_arrEngines);
        for (LINKINFO* record : m_data->m_arrLinks)
            delete record;
        FreeRecords(m_data->m_arrPPCEngines);
    }

    bool Build(const PROPLIST& doc) override
    {
        CAppData& data = *m_data;
        // Texts the file does not hold keep the open project's values.
        CopyProjectTexts(WebsiteTextsInSaveOrder(g_appData), WebsiteTextsInSaveOrder(data));
        if (!BuildRecordsFromBuiltinRows(data))
            return false;  // memory ran out
        ApplySavedSiteStates(&doc, SiteStateRefs(data.m_arrEngines));
        if (!AppendSavedLinks(&doc, data))
            return false;
        ReadProjectTexts(&doc, WebsiteTextsInSaveOrder(data));
        return true;
    }

    void Replace() override
    {
        CAppData& data = *m_data;
        FreeDocumentData();
        g_appData.m_arrEngines.swap(data.m_arrEngines);
        g_appData.m_arrLinks.swap(data.m_arrLinks);
        g_appData.m_arrPPCEngines.swap(data.m_arrPPCEngines);  // the previous records are released with this
        CopyProjectTexts(WebsiteTextsInSaveOrder(data), WebsiteTextsInSaveOrder(g_appData));
        CopyField(g_appData.m_szHost, HostOfUrl(g_appData.m_szurl));
    }

private:
    std::unique_ptr<CAppData> m_data;
};

}  // namespace

int SaveProjectData(unsigned char** outBuffer, int* outLength)
{
    PROPLIST* doc = nullptr;
    const bool built = PropListCreate(&doc) == 0 && AddSiteStateTable(doc, SiteStateRefs(g_appData.m_arrEngines)) &&
                       AddProjectTexts(doc, WebsiteTextsInSaveOrder()) && AddLinkTable(doc) &&
                       PropListAddInt(doc, static_cast<int32_t>(g_appData.m_arrLinks.size()), "m_link_count_me", 0) == 0;
    return SerializeProjectDocument(doc, built, outBuffer, outLength);
}

int LoadProjectData(unsigned char* buffer, int length)
{
    CQuillmarkProjectSwap project;
    return DecipherAndSwapProjectData(buffer, length, project);
}

int SaveProjectFile(const std::string& path)
{
    return SaveProjectFileWith(path, SaveProjectData);
}

int LoadProjectFile(const std::string& path, const std::function<void()>& releaseHolders)
{
    CQuillmarkProjectSwap project;
    return OpenProjectFileAndSwap(path, project, releaseHolders);
}
