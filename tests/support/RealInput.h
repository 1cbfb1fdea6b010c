#pragma once

// Input through the X server, as a user's mouse and keyboard give it (the test display is Xvfb): the
// toolkit sees these events exactly as it sees real ones.

#include <wx/gdicmn.h>

class wxWindow;

// A left click at the screen point with Shift and/or Control held (wxMOD_SHIFT, wxMOD_CONTROL).
void ClickWithModifiers(const wxPoint& screenPoint, int modifiers);

// One notch of the mouse wheel at the screen point: down (towards the user) or up.
void TurnWheel(const wxPoint& screenPoint, bool down);

// Moves the pointer to the screen point over the window and waits until the window has seen it move
// there. The X server delivers events in order, so every input given before has then been handled.
bool MovePointerAndWait(wxWindow* window, const wxPoint& screenPoint);
