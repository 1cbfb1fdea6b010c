/*
 * Runs start-up and shutdown around a single project document. StartUp names the app, installs a
 * message sink, loads settings, builds the document manager, template and main frame, and loads
 * the recent-file list from an ini file in the folder CSettingsKey::FolderOf gives for the
 * settings key. It then creates the one document and fills it through OpenStartUpProject. The
 * document manager's New and Open reuse that first document after the save prompt instead of
 * making another. ShutDown writes the recent-file list back and saves settings, and flags keep it
 * from repeating either step.
 */
#include "QuillmarkApp.h"

#include "AboutDlg.h"
#include "CalcHelpTexts.h"
#include "ItemView.h"
#include "MainFrame.h"
#include "QuillmarkDoc.h"
#include "core/quillmark/AppData.h"
#include "core/MessageBox.h"
#include "core/ProjectOpen.h"
#include "core/StartUpProject.h"
#include "core/quillmark/Settings.h"
#include "platform/DesktopLauncher.h"
#include "platform/FileFilter.h"
#include "platform/MemoryReuse.h"
#include "platform/SettingsStore.h"
#include "platform/SharedWebProcess.h"

#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/filedlg.h>
#include <wx/fileconf.h>
#include <wx/msgdlg.h>

const char* const CQuillmarkApp::kRecentFileName = "quillmark.ini";

namespace {

const char kSettingsKeyPath[] = "Software\\Corvessa\\Quillmark";
const char kRecentFileGroup[] = "/Recent File List";

// The recent-file list shows itself in the "&Project" menu of the main window.
class CRecentFileHistory : public wxFileHistory {
public:
    CRecentFileHistory() : wxFileHistory(CQuillmarkApp::kRecentFileCount) {}

    void AddFileToHistory(const wxString& file) override
    {
        wxFileHistory::AddFileToHistory(file);
        // Every change to the list, including loading it, refreshes the main frame's recent-file
        // menu.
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
    void Changed()
    {
        // When no CQuillmarkApp or main frame exists, the menu update is skipped.
        if (CMainFrame* frame = GetQuillmarkApp() ? GetQuillmarkApp()->GetMainFrame() : nullptr)
            frame->UpdateRecentFileMenu(*this);
    }
};

}  // namespace

CQuillmarkApp* GetQuillmarkApp()
{
    // Null when there is no app object or it is not a CQuillmarkApp.
    return dynamic_cast<CQuillmarkApp*>(wxTheApp);
}

// ---------------------------------------------------------------------------------------------------

CQuillmarkDocManager::CQuillmarkDocManager()
    : wxDocManager(0, false)
{
    // Initialised here, not by the base, so that the recent-file list is this program's own.
    Initialize();
}

wxFileHistory* CQuillmarkDocManager::OnCreateFileHistory()
{
    return new CRecentFileHistory;
}

CQuillmarkDoc* CQuillmarkDocManager::GetProjectDoc() const
{
    if (m_docs.empty())
        return nullptr;
    // Null if the first document is not a CQuillmarkDoc; StartUp limits the manager to one open
    // document.
    return dynamic_cast<CQuillmarkDoc*>(static_cast<wxDocument*>(m_docs.GetFirst()->GetData()));
}

wxDocument* CQuillmarkDocManager::CreateDocument(const wxString& path, long flags)
{
    CQuillmarkDoc* doc = GetProjectDoc();
    if (!doc)
        return nullptr;  // the document is made once, at start-up
    if (flags & wxDOC_NEW) {
        // A false result means the save prompt was cancelled or failed, and the current project is
        // left as it is.
        if (!doc->OnSaveModified())
            return nullptr;
        return doc->OnNewDocument() ? doc : nullptr;
    }
    wxString file = path;
    if (file.empty()) {
        // The dialog starts in the last directory used, and the chosen file's folder is remembered
        // for the next open.
        wxFileDialog dialog(GetQuillmarkApp() ? GetQuillmarkApp()->GetTopWindow() : nullptr, "Open", GetLastDirectory(),
                            wxEmptyString,
                            wxString::FromUTF8(CaseFreeFileFilter("Kestry File (*.qmk)|*.qmk|All files (*)|*")),
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() != wxID_OK)
            return nullptr;
        file = dialog.GetPath();
        SetLastDirectory(wxFileName(file).GetPath());
    }
    // The save prompt comes only after a file is chosen, so cancelling the dialog never asks to
    // save.
    if (!doc->OnSaveModified())
        return nullptr;
    if (!doc->OnOpenDocument(file))
        return nullptr;
    // Only a successful open enters the recent-file list.
    AddFileToHistory(file);
    return doc;
}

void CQuillmarkDocManager::OnMRUFileNotExist(unsigned n, const wxString& filename)
{
    // A recent entry whose file no longer exists is dropped from the list before the failure is
    // reported.
    RemoveFileFromHistory(n);
    ShowOpenFailed(filename.utf8_string());
}

// ---------------------------------------------------------------------------------------------------

std::string CQuillmarkApp::RecentFilePath()
{
    return (wxFileName(wxString::FromUTF8(CSettingsKey::FolderOf(kSettingsKeyPath)), kRecentFileName)).GetFullPath().utf8_string();
}

CMainFrame* CQuillmarkApp::GetMainFrame() const
{
    return dynamic_cast<CMainFrame*>(GetTopWindow());
}

CQuillmarkApp::CQuillmarkApp()
{
    Bind(wxEVT_MENU, &CQuillmarkApp::OnAppAbout, this, wxID_ABOUT);
    Bind(wxEVT_MENU, &CQuillmarkApp::OnAppExit, this, wxID_EXIT);
}

bool CQuillmarkApp::OnInit()
{
    KeepFreedMemoryForReuse();
    std::vector<std::string> args;
    // argv[0] is skipped, so args holds only the user's arguments.
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i].utf8_string());
    return StartUp(args);
}

int CQuillmarkApp::OnExit()
{
    ShutDown();
    return wxApp::OnExit();
}

bool CQuillmarkApp::StartUp(const std::vector<std::string>& args)
{
    SetAppName("Quillmark");
    SetAppDisplayName("Quillmark");
    SetVendorName("Corvessa");
    SetMessageCaption("Quillmark");
    // Message boxes show as dialogs, unless a sink is already installed (the tests install theirs).
    MessageSink previous = SetMessageSink([](const std::string& caption, const std::string& text) {
        wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption), wxOK, wxTheApp->GetTopWindow());
    });
    // The earlier sink is put back, so the dialog sink stays only when none was installed before.
    if (previous)
        SetMessageSink(previous);
    InstallDesktopLauncher();

    InitCalcHelpTexts();
    // A nonzero result stops start-up before anything is built; m_settingsLoaded stays false, so
    // ShutDown will not write settings back.
    if (LoadSettings(true) != 0) {
        ShowMessage("Load system data error!");
        return false;
    }
    m_settingsLoaded = true;

    m_docManager = new CQuillmarkDocManager;
    m_docManager->SetMaxDocsOpen(1);
    auto* docTemplate = new wxDocTemplate(m_docManager, "Kestry File", "*.qmk", wxEmptyString, "qmk", "Kestry.Document",
                                          "Quillmark.Document", wxCLASSINFO(CQuillmarkDoc), wxCLASSINFO(CItemView));
    CMainFrame* frame = new CMainFrame(m_docManager);
    // The frame becomes the top window before the history is loaded, so the history's Load can
    // reach the frame's menu.
    SetTopWindow(frame);

    {
        wxFileConfig recent(wxEmptyString, wxEmptyString, wxString::FromUTF8(RecentFilePath()), wxEmptyString,
                            wxCONFIG_USE_LOCAL_FILE);
        recent.SetPath(kRecentFileGroup);
        m_docManager->FileHistoryLoad(recent);
    }

    // The one project document and its left pane; New and Open fill it.
    CQuillmarkDoc* doc = dynamic_cast<CQuillmarkDoc*>(docTemplate->CreateDocument(wxEmptyString, wxDOC_SILENT));
    // Failure to create the document tears down the frame and manager already built.
    if (!doc) {
        AbandonStartUp();
        return false;
    }

    // The remembered project, else the one the arguments name, else a new one (OpenStartUpProject).
    const bool opened = OpenStartUpProject(
        g_appData.m_szUserFile, args,
        [this](const std::string& path) {
            // Opening a path and making a new project both go through CreateDocument, which reuses
            // the single document.
            return m_docManager->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT) != nullptr;
        },
        [this] { return m_docManager->CreateDocument(wxEmptyString, wxDOC_NEW) != nullptr; });
    if (!opened) {
        AbandonStartUp();
        return false;
    }

    frame->Maximize();
    frame->Show();
    frame->Raise();
    // The browsers' one-time set-up is paid before the user asks for a browser.
    CSharedWebProcess::WarmUpWhenIdle(frame);
    return true;
}

void CQuillmarkApp::AbandonStartUp()
{
    if (CMainFrame* frame = GetMainFrame()) {
        // Clear(true) closes the documents without asking to save them.
        if (m_docManager)
            m_docManager->Clear(true);
        frame->Destroy();
    }
    // With no top window, GetMainFrame returns null, so later history changes do not reach the
    // destroyed frame.
    SetTopWindow(nullptr);
    ShutDown();
}

void CQuillmarkApp::ShutDown()
{
    if (m_docManager) {
        const std::string path = RecentFilePath();
        wxFileConfig recent(wxEmptyString, wxEmptyString, wxString::FromUTF8(path), wxEmptyString,
                            wxCONFIG_USE_LOCAL_FILE);
        // The old group is deleted first, so entries left over from a longer earlier list do not
        // remain in the file.
        recent.DeleteGroup(kRecentFileGroup);
        recent.SetPath(kRecentFileGroup);
        m_docManager->FileHistorySave(recent);
        recent.Flush();
        delete m_docManager;
        // Clearing the pointer makes a second ShutDown skip this block.
        m_docManager = nullptr;
    }
    if (m_settingsLoaded) {
        SaveSettings();
        m_settingsLoaded = false;
    }
}

void CQuillmarkApp::OnAppAbout(wxCommandEvent&)
{
    CAboutDlg dlg(GetTopWindow());
    dlg.ShowModal();
}

void CQuillmarkApp::OnAppExit(wxCommandEvent&)
{
    // Closing the frame, rather than ending the app directly, lets the frame's own close handling
    // run.
    if (wxWindow* frame = GetTopWindow())
        frame->Close();
}
