#include "ui/SubmitterApp.h"

#include "core/MessageBox.h"
#include "core/StartUpProject.h"
#include "core/StopEvent.h"
#include "platform/AtomicFile.h"
#include "platform/DesktopLauncher.h"
#include "platform/MemoryReuse.h"
#include "platform/SettingsStore.h"
#include "platform/SharedWebProcess.h"
#include "ui/MessageDialog.h"
#include "ui/ProjectDocManager.h"
#include "ui/ProjectDocument.h"

#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/log.h>

namespace {

const char kRecentFileGroup[] = "/Recent File List";

}  // namespace

CSubmitterApp::CSubmitterApp(const SubmitterProgram& program)
    : m_program(program)
{
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ShowAbout(); }, wxID_ABOUT);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        if (wxWindow* frame = GetTopWindow())
            frame->Close();
    }, wxID_EXIT);
}

std::string CSubmitterApp::RecentFilePath() const
{
    return wxFileName(wxString::FromUTF8(CSettingsKey::FolderOf(m_program.settingsKey)), m_program.recentFileName)
        .GetFullPath()
        .utf8_string();
}

bool CSubmitterApp::OnInit()
{
    KeepFreedMemoryForReuse();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i].utf8_string());
    return StartUp(args);
}

int CSubmitterApp::OnExit()
{
    ShutDown();
    return wxApp::OnExit();
}

bool CSubmitterApp::StartUp(const std::vector<std::string>& args)
{
    SetAppName(m_program.appName);
    SetAppDisplayName(m_program.displayName);
    SetVendorName(m_program.vendorName);
    SetMessageCaption(m_program.appName);
    // Message boxes show as dialogs, unless a sink is already installed (the tests install theirs).
    MessageSink previous = SetMessageSink(ShowMessageDialog);
    if (previous)
        SetMessageSink(previous);
    InstallDesktopLauncher();

    if (LoadProgramSettings() != 0) {
        ShowMessage("Load system data error!");
        return false;
    }
    m_settingsLoaded = true;

    m_docManager = new CProjectDocManager([this](const wxFileHistory& history) { ShowRecentFiles(history); });
    m_docManager->SetMaxDocsOpen(1);
    const ProjectFileType& type = *m_program.fileType;
    auto* docTemplate = new wxDocTemplate(m_docManager, type.description, type.pattern, wxEmptyString, type.extension,
                                          type.docTypeName, type.viewTypeName, m_program.docClass, m_program.viewClass);
    wxFrame* frame = CreateMainFrame(m_docManager);
    SetTopWindow(frame);

    {
        wxFileConfig recent(wxEmptyString, wxEmptyString, wxString::FromUTF8(RecentFilePath()), wxEmptyString,
                            wxCONFIG_USE_LOCAL_FILE);
        recent.SetPath(kRecentFileGroup);
        m_docManager->FileHistoryLoad(recent);
    }

    // The one project document and its views; New and Open fill it.
    auto* doc = dynamic_cast<CProjectDocument*>(docTemplate->CreateDocument(wxEmptyString, wxDOC_SILENT));
    if (!doc) {
        AbandonStartUp(frame);
        return false;
    }

    // The remembered project, else the one the arguments name, else a new one (OpenStartUpProject).
    const bool opened = OpenStartUpProject(
        doc->RememberedFileField().data(), args,
        [this](const std::string& path) {
            return m_docManager->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT) != nullptr;
        },
        [this] { return m_docManager->CreateDocument(wxEmptyString, wxDOC_NEW) != nullptr; });
    if (!opened) {
        AbandonStartUp(frame);
        return false;
    }

    frame->Maximize();
    frame->Show();
    frame->Raise();
    // The browsers' one-time set-up is paid before the user asks for a browser.
    CSharedWebProcess::WarmUpWhenIdle(frame);
    return true;
}

void CSubmitterApp::AbandonStartUp(wxFrame* frame)
{
    // The main window closes as at exit, with nothing to ask: its timers and background work come to
    // rest and the document goes before the window.
    frame->Close(true);
    SetTopWindow(nullptr);
    ShutDown();
}

void CSubmitterApp::ShutDown()
{
    g_eventStop.Set();
    if (m_docManager) {
        // A list that cannot be written (a folder that may only be read) is told by the settings'
        // own message below; the toolkit's raw log text would come first and say less.
        wxLogNull quiet;
        // The toolkit would replace a symbolic link with the list: it is written where the link leads.
        std::string listPath = RecentFilePath();
        if (std::string resolved; ResolveSymbolicLinks(listPath, resolved))
            listPath = resolved;
        wxFileConfig recent(wxEmptyString, wxEmptyString, wxString::FromUTF8(listPath), wxEmptyString,
                            wxCONFIG_USE_LOCAL_FILE);
        recent.DeleteGroup(kRecentFileGroup);
        recent.SetPath(kRecentFileGroup);
        m_docManager->FileHistorySave(recent);
        recent.Flush();
        delete m_docManager;
        m_docManager = nullptr;
    }
    if (m_settingsLoaded) {
        SaveProgramSettings();
        m_settingsLoaded = false;
    }
}
