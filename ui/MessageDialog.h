#pragma once

#include <string>

class wxWindow;

// The real message boxes behind the message layer (core/MessageBox.h): the sink the programs install.

// The window a message belongs to, so that it shows over the window the user is in: the topmost modal
// dialog while one is open, else the program's main window while it is shown, else none (the toolkit
// then chooses).
wxWindow* MessageOwner();

// Shows the text with an OK button over MessageOwner() and returns when the user has closed it.
void ShowMessageDialog(const std::string& caption, const std::string& text);
