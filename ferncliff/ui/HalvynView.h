#pragma once

#include "ferncliff/core/PadRecords.h"
#include "ui/FrameDocView.h"
#include "ui/SiteListView.h"

#include <string>
#include <vector>


class CMainFrame;

// The site list: one row per download site of the project with its name, submission type, page rank
// and submission state. Each row's item data is its PADSITE record, owned by g_padData.
// "Halvyn" is the name Ferncliff shows in its captions; the class is Ferncliff's site list.
class CHalvynView : public CSiteListOf<PADSITE, CMainFrame, PADSITE_MANUAL> {
public:
    enum { COL_NAME, COL_TYPE, COL_RANK, COL_STATE };
    static const wxColour kBackground;

    explicit CHalvynView(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Deletes every row, then every column: the list holds no record afterwards.
    void ResetList();

protected:
    std::vector<void*> SiteRecords() const override;
    void OpenSite(void* record, bool newTab, bool withFieldMap) override;
    std::string PrintTitle() const override;
    void DescribeReport(SubmitReportData& data) const override;
};

// The document template's view: it ties the project document to the main window's site list, which
// lives as long as the main window. ("Halvyn": Ferncliff's name in its captions.)
class CHalvynDocView : public CFrameDocView<CMainFrame> {
    wxDECLARE_DYNAMIC_CLASS(CHalvynDocView);

public:
    CHalvynView* GetList() const;
};
