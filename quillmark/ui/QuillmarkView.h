#pragma once

#include "quillmark/core/Records.h"
#include "ui/SiteListView.h"

#include <string>
#include <vector>

class CMainFrame;

// The site list "Search Engine Submit": one row per site of the project with its name, country,
// submission type, page rank and submission state.
class CQuillmarkView : public CSiteListOf<SEARCHENGINE, CMainFrame, SUBMIT_MANUAL> {
public:
    enum { COL_NAME, COL_COUNTRY, COL_TYPE, COL_RANK, COL_STATE };

    explicit CQuillmarkView(wxWindow* parent, wxWindowID id = wxID_ANY);

    // The page-rank update has ended: "Page Rank update finished!".
    void OnRankUpdateDone();

protected:
    std::vector<void*> SiteRecords() const override;
    SiteFields Fields(void* record) const override;
    void OpenSite(void* record, bool newTab, bool withFieldMap) override;
    void DescribeReport(SubmitReportData& data) const override;
};
