/*
 * Builds the About box by handing the program's names, a one-line description, its icon, the
 * maker's website and the support address to CAboutBox.
 */
#include "quillmark/ui/AboutDlg.h"

#include "res/QuillmarkImages.h"

const char* const CAboutDlg::kMakerWebsite = "https://www.corvessa.example/quillmark/";
const char* const CAboutDlg::kSupportEmail = "support@corvessa.example";

CAboutDlg::CAboutDlg(wxWindow* parent)
    : CAboutBox(parent, {"About Kestry", "Quillmark", "Submits your website to search engines and directories.",
                         quillmark_xpm, kMakerWebsite, kSupportEmail})
{
}
