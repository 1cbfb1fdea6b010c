#include "quillmark/ui/QuillmarkApp.h"

// The version stamp sits in the file of the program's entry, which is always linked.
#include "cmake/VersionStamp.h"

wxIMPLEMENT_APP(CQuillmarkApp);
