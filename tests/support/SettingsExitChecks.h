#pragma once

// The settings a program writes at exit, checked on either program through its real application
// object: what stands in place of a file that takes no write, the one message, what stays untouched.

#include <wx/log.h>

#include <functional>
#include <string>
#include <vector>

// One exit: what stands at the recent-file list instead of a file (a kind of tests/platform/
// UnwritableTargets.h, or null), and which settings value is replaced by which kind (or null).
struct UnwritableAtExit {
    const char* listKind;
    const char* value;
    const char* valueKind;
};

// What differs between the programs.
struct ProgramAtExit {
    std::string settingsKey;     // the program's settings key, its folder looked up in each run
    std::string listName;        // the recent-file list's file name in it
    // A new run with a new project saved under the test folder as `name` and put in the recent-file
    // list; its path.
    std::function<std::string(const std::string& name)> startWithSavedProject;
    // The project file the stored settings name, read back.
    std::function<std::string()> storedUserFile;
};

// For each case, set up while the program runs: Exit shows "Write reg error,maybe you have not enough
// rights!" once and no word of the toolkit's own, what failed stays as it was, and the parts that can
// be written are (the list names the project, the settings name it).
void CheckExitWithSettingsThatTakeNoWrite(const ProgramAtExit& program, const std::vector<UnwritableAtExit>& cases);

// The toolkit's log messages that a user would see (errors, warnings, messages), recorded while it
// lives.
class UserLogRecorder : public wxLog {
public:
    UserLogRecorder() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~UserLogRecorder() override { wxLog::SetActiveTarget(m_previous); }

    std::vector<std::string> texts;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Message)
            texts.push_back(text.utf8_string());
    }

private:
    wxLog* m_previous;
};
