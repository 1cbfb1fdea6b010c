#include "ui/SubmitterApp.h"

#include "core/MessageBox.h"
#include "core/SettingsDocument.h"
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
#include <wx/mstream.h>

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

bool CSubmitterApp::SaveRecentFiles() const
{
    // The file is read and written whole by the rules of every save: through its links to the regular
    // file at their end, never over a folder, pipe or device, never over what could not be read.
    const std::string path = RecentFilePath();
    std::vector<unsigned char> before;
    if (!ReadFileToRewrite(path, CSettingsKey::kValueReadLimit, before))
        return false;
    // The toolkit's log text about a damaged line of the file is not shown: the list is what matters.
    wxLogNull quiet;
    wxMemoryInputStream in(before.data(), before.size());
    wxFileConfig recent(in);
    recent.DeleteGroup(kRecentFileGroup);
    recent.SetPath(kRecentFileGroup);
    m_docManager->FileHistorySave(recent);
    wxMemoryOutputStream out;
    if (!recent.Save(out, wxConvUTF8))
        return false;
    const wxStreamBuffer& bytes = *out.GetOutputStreamBuffer();
    return WriteFileAtomic(path, bytes.GetBufferStart(), bytes.GetIntPosition());
}

void CSubmitterApp::ShutDown()
{
    g_eventStop.Set();
    bool listWritten = true;
    if (m_docManager) {
        listWritten = SaveRecentFiles();
        delete m_docManager;
        m_docManager = nullptr;
    }
    int settingsStored = 0;
    if (m_settingsLoaded) {
        settingsStored = SaveProgramSettings();
        m_settingsLoaded = false;
    }
    // One message for the whole of the settings: a settings save that failed has shown it already.
    if (!listWritten && settingsStored == 0)
        SettingsNotStored();
}
