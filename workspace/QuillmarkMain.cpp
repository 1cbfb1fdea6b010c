/*
 * Starts the program through wxWidgets with CQuillmarkApp as its application object.
 */
#include "QuillmarkApp.h"

wxIMPLEMENT_APP(CQuillmarkApp);
