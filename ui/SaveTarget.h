#pragma once

#include <string>

#include <wx/string.h>

class wxFileDialog;
class wxWindow;

// The file a save actually writes, and the question before it replaces one. A save dialog asks
// before replacing the file named as the user typed it; when the program then adds an extension,
// the file that name gives was never asked about.

// The name a file dialog may propose: none for a name with a wildcard in it ("*.TXT", "*.HTM"), which
// the file chooser would take for a file's name.
wxString ProposableFileName(const wxString& name);

// Every file dialog of the programs is shown through here: it proposes no wildcard name
// (ProposableFileName), and a save dialog does not end on a name with a wildcard in it, which names a
// pattern of files and no file to write: it comes back, its name empty. The dialog's result.
int ShowFileDialog(wxFileDialog& dialog);

// The path a confirmed file dialog chose. GTK's chooser names no file until it has shown its folder;
// the folder and name the dialog was given stand in then.
std::string ChosenDialogPath(const wxFileDialog& dialog);

// "<path> already exists. Do you want to replace it?" when path is not what the dialog chose and
// a file of that name exists; true to go on (nothing to ask, or Yes).
bool ConfirmReplacingAddedName(wxWindow* parent, const wxString& chosen, const wxString& path);

// The path a confirmed save dialog chose, with "." + extension added when its name has none; the
// file that only the added extension names is asked about. Empty when the user keeps that file.
std::string SavePathFromDialog(const wxFileDialog& dialog, const wxString& extension);
