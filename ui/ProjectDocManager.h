#pragma once

#include <functional>

#include <wx/docview.h>

class CProjectDocument;
class wxFileHistory;

// The document manager of a program's one project document: New and Open replace the project inside
// the same document instead of making a new one, so that a cancelled New or a broken file leaves the
// open project whole. Its recent-file list holds kRecentFileCount files and reports every change.
class CProjectDocManager : public wxDocManager {
public:
    static constexpr int kRecentFileCount = 4;
    using HistoryChanged = std::function<void(const wxFileHistory& history)>;

    explicit CProjectDocManager(HistoryChanged historyChanged);

    wxDocument* CreateDocument(const wxString& path, long flags = 0) override;
    wxFileHistory* OnCreateFileHistory() override;
    CProjectDocument* GetProjectDoc() const;

protected:
    // A recent file that has gone is dropped from the list, with a message naming it.
    void OnMRUFileNotExist(unsigned n, const wxString& filename) override;

private:
    HistoryChanged m_historyChanged;
};
