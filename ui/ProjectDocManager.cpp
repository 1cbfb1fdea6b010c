/*
 * Keeps one project document for the program's whole run and sends New and Open into it instead of
 * making new documents. CreateDocument finds that document through GetProjectDoc and returns null
 * while there is none. New asks about unsaved changes and then lets the document replace its own
 * project. Open asks for a file when no path is given, asks about unsaved changes, reads the file
 * into the same document and only then adds it to the recent files. The recent-file list is a
 * wxFileHistory subclass that calls the HistoryChanged callback after every addition, removal and
 * load.
 */
#include "ui/ProjectDocManager.h"

#include "core/ProjectOpen.h"
#include "platform/FileFilter.h"
#include "ui/ProjectDocument.h"
#include "ui/SaveTarget.h"

#include <wx/app.h>
#include <wx/filedlg.h>
#include <wx/filehistory.h>
#include <wx/filename.h>

namespace {

// The recent-file list, which tells the main window's menu of every change.
class CRecentFileHistory : public wxFileHistory {
public:
    // The list holds kRecentFileCount entries and keeps its own copy of the callback.
    explicit CRecentFileHistory(CProjectDocManager::HistoryChanged changed)
        : wxFileHistory(CProjectDocManager::kRecentFileCount)
        , m_changed(std::move(changed))
    {
    }

    // Each override lets the base change the list first, so the callback always sees the list as
    // it now is.
    void AddFileToHistory(const wxString& file) override
    {
        wxFileHistory::AddFileToHistory(file);
        Changed();
    }
    void RemoveFileFromHistory(size_t i) override
    {
        wxFileHistory::RemoveFileFromHistory(i);
        Changed();
    }
    void Load(const wxConfigBase& config) override
    {
        wxFileHistory::Load(config);
        Changed();
    }

private:
    // An empty callback is passed over, so a manager built without one still works.
    void Changed()
    {
        if (m_changed)
            m_changed(*this);
    }

    CProjectDocManager::HistoryChanged m_changed;
};

}  // namespace

// False keeps the base constructor from initialising: a virtual call made there would reach
// wxDocManager's own OnCreateFileHistory, not the override below.
CProjectDocManager::CProjectDocManager(HistoryChanged historyChanged)
    : wxDocManager(0, false)
    , m_historyChanged(std::move(historyChanged))
{
    // Initialised here, not by the base, so that the recent-file list is the program's own.
    Initialize();
}

wxFileHistory* CProjectDocManager::OnCreateFileHistory()
{
    return new CRecentFileHistory(m_historyChanged);
}

// Null when the manager holds no document, or when its first document is not a CProjectDocument.
CProjectDocument* CProjectDocManager::GetProjectDoc() const
{
    if (m_docs.empty())
        return nullptr;
    return dynamic_cast<CProjectDocument*>(static_cast<wxDocument*>(m_docs.GetFirst()->GetData()));
}

wxDocument* CProjectDocManager::CreateDocument(const wxString& path, long flags)
{
    CProjectDocument* doc = GetProjectDoc();
    if (!doc)
        return nullptr;  // the document is made once, at start-up
    // The save question comes first. Cancel, or a cancelled new-project dialog, returns null with
    // the open project untouched.
    if (flags & wxDOC_NEW) {
        if (!doc->OnSaveModified())
            return nullptr;
        return doc->OnNewDocument() ? doc : nullptr;
    }
    wxString file = path;
    // The file is chosen before the save question, so cancelling the Open dialog asks nothing.
    if (file.empty()) {
        wxFileDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, "Open", GetLastDirectory(), wxEmptyString,
                            wxString::FromUTF8(CaseFreeFileFilter(doc->FileType().dialogFilter)),
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (ShowFileDialog(dialog) != wxID_OK)
            return nullptr;
        file = dialog.GetPath();
        SetLastDirectory(wxFileName(file).GetPath());
    }
    if (!doc->OnSaveModified())
        return nullptr;
    if (!doc->OnOpenDocument(file))
        return nullptr;
    // Only a file that opened joins the recent files.
    AddFileToHistory(file);
    return doc;
}

// Removing the entry fires the history callback, so the menu drops the file before the message is
// shown.
void CProjectDocManager::OnMRUFileNotExist(unsigned n, const wxString& filename)
{
    RemoveFileFromHistory(n);
    ShowOpenFailed(filename.utf8_string());
}
