#include "ferncliff/ui/FerncliffApp.h"

// The version stamp sits in the file of the program's entry, which is always linked; Tideturn reads it.
#include "cmake/VersionStamp.h"

wxIMPLEMENT_APP(CFerncliffApp);
