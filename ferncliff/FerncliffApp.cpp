/*
 * Starts and stops the program. StartUp names the program, installs the message sink, loads the
 * settings into g_padData, and builds the document manager with its single template. It then
 * builds the main frame and reads the recent-file list from an ini file beside the settings,
 * creates the one project document and opens the start-up project into it. That document is never
 * replaced: the manager turns New and Open into calls on it, after its save prompt. ShutDown runs
 * from OnExit or from a failed start; it sets the stop event, writes the recent list back, deletes
 * the manager and saves the settings once.
 */
#include "FerncliffApp.h"

#include "FernMainFrame.h"
#include "HalvynDoc.h"
#include "HalvynView.h"
#include "PadData.h"
#include "PadSettings.h"
#include "VersionStamp.h"
#include "core/StopEvent.h"
#include "core/MessageBox.h"
#include "core/ProjectOpen.h"
#include "core/StartUpProject.h"
#include "platform/DesktopLauncher.h"
#include "platform/FileFilter.h"
#include "platform/ManualResetEvent.h"
#include "platform/SettingsStore.h"
#include "platform/SharedWebProcess.h"

#include <wx/button.h>
#include <wx/fileconf.h>
#include <wx/filedlg.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

const char* const CFerncliffApp::kRecentFileName = "ferncliff.ini";
const char* const CFerncliffApp::kFileFilter = "Halvyn File (*.PAD)|*.PAD;*.pad|All files (*)|*";

namespace {

const char kRecentFileGroup[] = "/Recent File List";

// The recent-file list shows itself in the "&File" menu of the main window.
class CRecentFileHistory : public wxFileHistory {
public:
    // kRecentFileCount bounds how many entries wxFileHistory keeps; adding one more drops the
    // oldest.
    CRecentFileHistory() : wxFileHistory(CFerncliffApp::kRecentFileCount) {}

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
    // Every change is mirrored into the main window's File menu at once, so the menu never shows a
    // stale list.
    void Changed()
    {
        // StartUp loads the history after the frame becomes top window, so the menu gets the
        // loaded list; with no app or no CMainFrame on top, the change stays only in the list.
        if (CMainFrame* frame = GetFerncliffApp() ? GetFerncliffApp()->GetMainFrame() : nullptr)
            frame->UpdateRecentFileMenu(*this);
    }
};

// "About Halvyn": the program's name and version.
class CFernAboutDlg : public wxDialog {
public:
    explicit CFernAboutDlg(wxWindow* parent)
        : wxDialog(parent, wxID_ANY, "About Halvyn")
    {
        auto* top = new wxBoxSizer(wxVERTICAL);
        auto* name = new wxStaticText(this, wxID_ANY, "Ferncliff");
        name->SetFont(name->GetFont().Bold().Scaled(1.4f));
        top->Add(name, 0, wxLEFT | wxRIGHT | wxTOP, 16);
        top->Add(new wxStaticText(this, wxID_ANY, wxString("Version ") + SUITE_VERSION_TEXT), 0, wxLEFT | wxRIGHT | wxTOP, 16);
        top->Add(new wxStaticText(this, wxID_ANY, "Submits your software's description to download sites."), 0,
                 wxALL, 16);
        auto* ok = new wxButton(this, wxID_OK, "OK");
        ok->SetDefault();
        top->Add(ok, 0, wxALIGN_RIGHT | wxRIGHT | wxBOTTOM, 16);
        SetSizerAndFit(top);
        CentreOnParent();
    }
};

}  // namespace

CFerncliffApp* GetFerncliffApp()
{
    // dynamic_cast yields null when there is no app or it is not a CFerncliffApp; the callers here
    // check for that.
    return dynamic_cast<CFerncliffApp*>(wxTheApp);
}

// ---------------------------------------------------------------------------------------------------

CFerncliffDocManager::CFerncliffDocManager()
    : wxDocManager(0, false)
{
    // Initialize builds the file history through OnCreateFileHistory, so the manager's list is the
    // menu-mirroring kind.
    Initialize();
}

wxFileHistory* CFerncliffDocManager::OnCreateFileHistory()
{
    return new CRecentFileHistory;
}

CHalvynDoc* CFerncliffDocManager::GetProjectDoc() const
{
    if (m_docs.empty())
        return nullptr;
    // With SetMaxDocsOpen(1) and a single creation at start-up, the first document on the list is
    // the project.
    return dynamic_cast<CHalvynDoc*>(static_cast<wxDocument*>(m_docs.GetFirst()->GetData()));
}

wxDocument* CFerncliffDocManager::CreateDocument(const wxString& path, long flags)
{
    CHalvynDoc* doc = GetProjectDoc();
    if (!doc)
        return nullptr;  // the document is made once, at start-up
    // New asks to save the current project, then reinitialises the same document in place; a
    // declined prompt or a cancelled description dialog leaves the open project as it was.
    if (flags & wxDOC_NEW) {
        if (!doc->OnSaveModified())
            return nullptr;
        return doc->OnNewDocument() ? doc : nullptr;
    }
    wxString file = path;
    // An empty path means the Open command: ask for a file and remember its folder for the next
    // dialog.
    if (file.empty()) {
        wxFileDialog dialog(GetFerncliffApp() ? GetFerncliffApp()->GetTopWindow() : nullptr, "Open",
                            GetLastDirectory(), wxEmptyString,
                            wxString::FromUTF8(CaseFreeFileFilter(CFerncliffApp::kFileFilter)),
                            wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() != wxID_OK)
            return nullptr;
        file = dialog.GetPath();
        SetLastDirectory(wxFileName(file).GetPath());
    }
    // The save prompt comes only after a file is chosen, so cancelling the file dialog never asks
    // about saving.
    if (!doc->OnSaveModified())
        return nullptr;
    if (!doc->OnOpenDocument(file))
        return nullptr;
    // Only a file that actually opened joins the recent list.
    AddFileToHistory(file);
    return doc;
}

void CFerncliffDocManager::OnMRUFileNotExist(unsigned n, const wxString& filename)
{
    // A recent entry whose file has gone is dropped before the failure is reported, so the menu
    // stops offering it.
    RemoveFileFromHistory(n);
    ShowOpenFailed(filename.utf8_string());
}

// ---------------------------------------------------------------------------------------------------

std::string CFerncliffApp::RecentFilePath()
{
    // The ini file lives in the folder of the settings key, named by kRecentFileName.
    return wxFileName(wxString::FromUTF8(CSettingsKey::FolderOf(kPadSettingsKey)), kRecentFileName).GetFullPath().utf8_string();
}

CMainFrame* CFerncliffApp::GetMainFrame() const
{
    return dynamic_cast<CMainFrame*>(GetTopWindow());
}

CFerncliffApp::CFerncliffApp()
{
    Bind(wxEVT_MENU, &CFerncliffApp::OnAppAbout, this, wxID_ABOUT);
    Bind(wxEVT_MENU, &CFerncliffApp::OnAppExit, this, wxID_EXIT);
}

bool CFerncliffApp::OnInit()
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i].utf8_string());
    return StartUp(args);
}

int CFerncliffApp::OnExit()
{
    ShutDown();
    return wxApp::OnExit();
}

bool CFerncliffApp::StartUp(const std::vector<std::string>& args)
{
    SetAppName("Ferncliff");
    SetAppDisplayName("Halvyn");
    SetVendorName("Halvyn");
    SetMessageCaption("Ferncliff");
    // Message boxes show as dialogs, unless a sink is already installed (the tests install theirs).
    MessageSink previous = SetMessageSink([](const std::string& caption, const std::string& text) {
        wxMessageBox(wxString::FromUTF8(text), wxString::FromUTF8(caption), wxOK, wxTheApp->GetTopWindow());
    });
    // SetMessageSink returns the sink it replaced; putting a non-empty one back keeps an installed
    // sink in place of the dialogs.
    if (previous)
        SetMessageSink(previous);
    InstallDesktopLauncher();

    InitStateTexts(g_padData);
    // A nonzero result is a failure, and the program ends before any window or document exists.
    if (LoadPadSettings(g_padData, true) != 0) {
        ShowMessage("Load system data error!");
        return false;
    }
    // Only loaded settings are saved by ShutDown, so a failed load never overwrites them.
    m_settingsLoaded = true;

    m_docManager = new CFerncliffDocManager;
    m_docManager->SetMaxDocsOpen(1);
    auto* docTemplate = new wxDocTemplate(m_docManager, "Halvyn File (*.PAD)", "*.PAD;*.pad", wxEmptyString, "PAD",
                                          "Halvyn.Document", "HalvynT", wxCLASSINFO(CHalvynDoc),
                                          wxCLASSINFO(CHalvynDocView));
    CMainFrame* frame = new CMainFrame(m_docManager);
    SetTopWindow(frame);

    {
        // The ini file is read inside its own scope, so the wxFileConfig is gone before the
        // document is created.
        wxFileConfig recent(wxEmptyString, wxEmptyString, wxString::FromUTF8(RecentFilePath()), wxEmptyString,
                            wxCONFIG_USE_LOCAL_FILE);
        recent.SetPath(kRecentFileGroup);
        m_docManager->FileHistoryLoad(recent);
    }

    // The one document is made here, silently and empty; CFerncliffDocManager::CreateDocument
    // refuses to run until it exists.
    CHalvynDoc* doc = dynamic_cast<CHalvynDoc*>(docTemplate->CreateDocument(wxEmptyString, wxDOC_SILENT));
    if (!doc) {
        AbandonStartUp();
        return false;
    }

    // The remembered project, else the one the arguments name, else a new one (OpenStartUpProject).
    const bool opened = OpenStartUpProject(
        g_padData.m_szUserFile, args,
        [this](const std::string& path) {
            // Each callback reports success as a non-null document from the manager, which opens
            // into or renews the existing document.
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

void CFerncliffApp::AbandonStartUp()
{
    // Timers stop and the document is cleared while the frame still exists; the frame is destroyed
    // last.
    if (CMainFrame* frame = GetMainFrame()) {
        frame->StopTimers();
        if (m_docManager)
            m_docManager->Clear(true);
        frame->Destroy();
    }
    SetTopWindow(nullptr);
    ShutDown();
}

void CFerncliffApp::ShutDown()
{
    // The stop event is set first, so background work sees it before the manager and its document
    // are deleted.
    g_eventStop.Set();
    if (m_docManager) {
        wxFileConfig recent(wxEmptyString, wxEmptyString, wxString::FromUTF8(RecentFilePath()), wxEmptyString,
                            wxCONFIG_USE_LOCAL_FILE);
        // The group is emptied before saving, so entries no longer in the list do not linger in
        // the file.
        recent.DeleteGroup(kRecentFileGroup);
        recent.SetPath(kRecentFileGroup);
        m_docManager->FileHistorySave(recent);
        recent.Flush();
        delete m_docManager;
        m_docManager = nullptr;
    }
    if (m_settingsLoaded) {
        SavePadSettings(g_padData);
        m_settingsLoaded = false;
    }
}

void CFerncliffApp::OnAppAbout(wxCommandEvent&)
{
    CFernAboutDlg dlg(GetTopWindow());
    dlg.ShowModal();
}

void CFerncliffApp::OnAppExit(wxCommandEvent&)
{
    // Closing the frame goes through its close handling rather than ending the program directly.
    if (wxWindow* frame = GetTopWindow())
        frame->Close();
}
