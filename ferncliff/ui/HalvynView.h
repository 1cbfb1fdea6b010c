#pragma once

#include "ferncliff/core/PadRecords.h"
#include "ui/SiteListView.h"

#include <string>
#include <vector>

#include <wx/docview.h>

class CMainFrame;

// The site list: one row per download site of the project with its name, submission type, page rank
// and submission state. Each row's item data is its PADSITE record, owned by g_padData.
class CHalvynView : public CSiteListView {
public:
    enum { COL_NAME, COL_TYPE, COL_RANK, COL_STATE };
    static const wxColour kBackground;

    explicit CHalvynView(wxWindow* parent, wxWindowID id = wxID_ANY);

    // Deletes every row, then every column: the list holds no record afterwards.
    void ResetList();
    PADSITE* RowSite(long row) const { return static_cast<PADSITE*>(RowRecord(row)); }

protected:
    std::vector<void*> SiteRecords() const override;
    SiteFields Fields(void* record) const override;
    void OpenSite(void* record, bool newTab, bool withFieldMap) override;
    void RunAutoSubmit(const std::vector<void*>& records) override;
    void MarkProjectModified() override;
    std::string ProjectTitle() const override;
    std::string PrintTitle() const override;
    void DescribeReport(SubmitReportData& data) const override;

private:
    CMainFrame* Frame() const;
};

// The document template's view: it ties the project document to the main window's site list, which
// lives as long as the main window.
class CHalvynDocView : public wxView {
    wxDECLARE_DYNAMIC_CLASS(CHalvynDocView);

public:
    CHalvynDocView() = default;
    bool OnCreate(wxDocument* doc, long flags) override;
    void OnDraw(wxDC*) override {}
    void OnChangeFilename() override;
    CHalvynView* GetList() const;

private:
    CMainFrame* m_frame = nullptr;
};
