/*
 * Input helpers that go through the X server. They use wxUIActionSimulator for pointer moves, keys
 * and clicks, and XTest directly for the wheel buttons. MovePointerAndWait binds a motion handler
 * only while it pumps events until the window reports the pointer at the wanted point.
 */
#include "RealInput.h"

#include "GuiTest.h"

#include <wx/defs.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

void ClickWithModifiers(const wxPoint& screenPoint, int modifiers)
{
    wxUIActionSimulator input;
    input.MouseMove(screenPoint);
    // Shift goes down before Control, and they come up in reverse order, around the click.
    if (modifiers & wxMOD_SHIFT)
        input.KeyDown(WXK_SHIFT);
    if (modifiers & wxMOD_CONTROL)
        input.KeyDown(WXK_CONTROL);
    input.MouseClick();
    if (modifiers & wxMOD_CONTROL)
        input.KeyUp(WXK_CONTROL);
    if (modifiers & wxMOD_SHIFT)
        input.KeyUp(WXK_SHIFT);
}

void TurnWheel(const wxPoint& screenPoint, bool down)
{
    wxUIActionSimulator().MouseMove(screenPoint);
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    // X buttons 4 and 5 are the wheel's notches up and down.
    const unsigned button = down ? 5 : 4;
    // A press followed by a release makes one notch. XFlush sends both to the server now rather
    // than when Xlib's buffer is next flushed.
    XTestFakeButtonEvent(display, button, True, CurrentTime);
    XTestFakeButtonEvent(display, button, False, CurrentTime);
    XFlush(display);
}

bool MovePointerAndWait(wxWindow* window, const wxPoint& screenPoint)
{
    const wxPoint wanted = window->ScreenToClient(screenPoint);
    bool arrived = false;
    auto onMotion = [&](wxMouseEvent& event) {
        // The flag stays set once any motion event reached the wanted client point, even if later
        // events report elsewhere.
        arrived = arrived || event.GetPosition() == wanted;
        event.Skip();
    };
    window->Bind(wxEVT_MOTION, onMotion);
    wxUIActionSimulator().MouseMove(screenPoint);
    const bool done = PumpUntil([&] { return arrived; }, std::chrono::seconds(10));
    window->Unbind(wxEVT_MOTION, onMotion);
    return done;
}
