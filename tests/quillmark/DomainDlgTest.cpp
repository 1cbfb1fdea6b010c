// The website-details dialog on its own, run modally as the program runs it.

#include "tests/quillmark/AppHarness.h"

#include "quillmark/core/AppData.h"
#include "core/TextUtil.h"
#include "quillmark/ui/DomainDlg.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

namespace {

class DomainDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        BeginNewRun(false);
        InitStateTexts();
        CopyField(g_appData.m_szurl, "http://www.stored.example.test/");
        CopyField(g_appData.m_title, "Stored Title");
        CopyField(g_appData.m_firstname, "Grace");
        CopyField(g_appData.m_country, "Korea");
        CopyField(g_appData.m_category, "Music");
        CopyField(g_appData.m_category_addon1, "Education >> K-12 >> Organizaions");
    }

    // Runs the dialog modally; the script runs inside its modal loop and must end it.
    int Run(CDomainDlg& dialog, std::function<void(CDomainDlg&)> script)
    {
        DialogAnswerer answers([&](wxDialog* d) {
            d->CallAfter([&dialog, script] { script(dialog); });
            return int(wxID_NONE);
        });
        return dialog.ShowModal();
    }

    static wxTextCtrl* Edit(CDomainDlg& d, int id) { return static_cast<wxTextCtrl*>(d.FindWindow(id)); }
    static wxChoice* List(CDomainDlg& d, int id) { return static_cast<wxChoice*>(d.FindWindow(id)); }
};

TEST_F(DomainDlgTest, NewProjectStartsEmptyWithUsaAndBusiness)
{
    CDomainDlg dialog(true, nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Input your website detail");
    EXPECT_EQ(Edit(dialog, CDomainDlg::IDC_URL)->GetValue(), "http://");
    for (int id : std::initializer_list<int>{CDomainDlg::IDC_TITLE, CDomainDlg::IDC_EMAIL, CDomainDlg::IDC_FIRSTNAME, CDomainDlg::IDC_LASTNAME,
                   CDomainDlg::IDC_KEYWORD, CDomainDlg::IDC_LONGDESCRIPT, CDomainDlg::IDC_SHORTDESCRIPT,
                   CDomainDlg::IDC_PASSWORD, CDomainDlg::IDC_USER})
        EXPECT_TRUE(Edit(dialog, id)->GetValue().empty()) << id;
    EXPECT_EQ(List(dialog, CDomainDlg::IDC_COUNTRY)->GetCount(), 25u);
    EXPECT_EQ(List(dialog, CDomainDlg::IDC_COUNTRY)->GetStringSelection(), "USA");
    EXPECT_EQ(List(dialog, CDomainDlg::IDC_CATEGORY)->GetCount(), 18u);
    EXPECT_EQ(List(dialog, CDomainDlg::IDC_CATEGORY)->GetStringSelection(), "Business");
    EXPECT_EQ(List(dialog, CDomainDlg::IDC_CATEGORY_ADDON)->GetCount(), 485u);
    EXPECT_EQ(List(dialog, CDomainDlg::IDC_CATEGORY_ADDON)->GetSelection(), wxNOT_FOUND);
    // Reading the website's own page is not part of the program yet.
    EXPECT_TRUE(dialog.FindWindow(CDomainDlg::IDC_GET_FROM_WEB)->IsEnabled());

    // OK of a new project's dialog leaves the open project alone; the document stores the details.
    const int result = Run(dialog, [](CDomainDlg& d) {
        Edit(d, CDomainDlg::IDC_URL)->ChangeValue("http://fresh.example.test:8080/x");
        PressButton(&d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_STREQ(g_appData.m_szurl, "http://www.stored.example.test/");
    dialog.StoreDetails();
    EXPECT_STREQ(g_appData.m_szurl, "http://fresh.example.test:8080/x");
    EXPECT_STREQ(g_appData.m_szHost, "fresh.example.test");
    EXPECT_STREQ(g_appData.m_country, "USA");
    EXPECT_STREQ(g_appData.m_category, "Business");
    EXPECT_STREQ(g_appData.m_category_addon1, "");
    EXPECT_STREQ(g_appData.m_title, "");
}

TEST_F(DomainDlgTest, ListsSelectTheStoredTextsExactly)
{
    struct Case {
        const char* country;
        const char* addon;
        int countryIndex;
        const char* addonShown;  // "" when nothing is selected
    };
    const Case cases[] = {
        {"Korea", "Education >> K-12 >> Organizaions", 13, "Education >> K-12 >> Organizaions"},
        {"Australia", "", 4, ""},  // the last of two equal entries
        {"Atlantis", "Nowhere >> Else", 24, ""},
        {"korea", "Business", 24, "Business"},  // exact, with case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.country);
        CopyField(g_appData.m_country, c.country);
        CopyField(g_appData.m_category_addon1, c.addon);
        CDomainDlg dialog(false, nullptr);
        EXPECT_EQ(List(dialog, CDomainDlg::IDC_COUNTRY)->GetSelection(), c.countryIndex);
        EXPECT_EQ(List(dialog, CDomainDlg::IDC_CATEGORY_ADDON)->GetStringSelection(), c.addonShown);
        EXPECT_EQ(List(dialog, CDomainDlg::IDC_CATEGORY)->GetStringSelection(), "Music");
    }
}

TEST_F(DomainDlgTest, OkStoresTheDetailsCutToTheirFields)
{
    CopyField(g_appData.m_country, "Atlantis");
    CopyField(g_appData.m_category_addon1, "Nowhere >> Else");
    CDomainDlg dialog(false, nullptr);
    EXPECT_EQ(Edit(dialog, CDomainDlg::IDC_URL)->GetValue(), "http://www.stored.example.test/");
    EXPECT_EQ(Edit(dialog, CDomainDlg::IDC_TITLE)->GetValue(), "Stored Title");
    const std::string longName(100, 'n');
    const int result = Run(dialog, [&](CDomainDlg& d) {
        Edit(d, CDomainDlg::IDC_FIRSTNAME)->ChangeValue(longName);
        Edit(d, CDomainDlg::IDC_KEYWORD)->ChangeValue("bread, cakes");
        PressButton(&d, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(std::string(g_appData.m_firstname), longName.substr(0, 63));
    EXPECT_STREQ(g_appData.m_country, "USA");  // a country not in the list becomes USA
    EXPECT_STREQ(g_appData.m_category_addon1, "");
    EXPECT_STREQ(g_appData.m_szHost, "www.stored.example.test");
    EXPECT_NE(std::find(g_appData.m_arrKeywords.begin(), g_appData.m_arrKeywords.end(), "bread"),
              g_appData.m_arrKeywords.end());
}

TEST_F(DomainDlgTest, OverlongShortDescriptionWarnsAndKeepsTheDialogOpen)
{
    const std::string longText(100, 'd');
    CopyField(g_appData.m_shortdescript, longText);
    CDomainDlg dialog(false, nullptr);
    // The stored text shows whole, so that OK can warn about it.
    EXPECT_EQ(Edit(dialog, CDomainDlg::IDC_SHORTDESCRIPT)->GetValue().length(), 100u);
    bool stillOpen = false;
    const int result = Run(dialog, [&](CDomainDlg& d) {
        Edit(d, CDomainDlg::IDC_TITLE)->ChangeValue("Changed");
        PressButton(&d, wxID_OK);
        stillOpen = d.IsModal();
        EXPECT_STREQ(g_appData.m_title, "Stored Title");
        Edit(d, CDomainDlg::IDC_SHORTDESCRIPT)->ChangeValue(std::string(80, 's'));
        PressButton(&d, wxID_OK);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(RecordedMessages(), std::vector<std::string>{"Please enter no more than 80 characters."});
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(std::string(g_appData.m_shortdescript), std::string(80, 's'));
    EXPECT_STREQ(g_appData.m_title, "Changed");
}

TEST_F(DomainDlgTest, EnterAndEscDoNothingAndCancelStoresNothing)
{
    CDomainDlg dialog(false, nullptr);
    bool openAfterKeys = false;
    const int result = Run(dialog, [&](CDomainDlg& d) {
        Edit(d, CDomainDlg::IDC_TITLE)->ChangeValue("Not Kept");
        Edit(d, CDomainDlg::IDC_TITLE)->SetFocus();
        wxUIActionSimulator keys;
        keys.Char(WXK_RETURN);
        keys.Char(WXK_ESCAPE);
        for (int key : {int(WXK_RETURN), int(WXK_ESCAPE), int(WXK_NUMPAD_ENTER)}) {
            wxKeyEvent hook(wxEVT_CHAR_HOOK);
            hook.m_keyCode = key;
            hook.SetEventObject(&d);
            d.GetEventHandler()->ProcessEvent(hook);
        }
        d.CallAfter([&d, &openAfterKeys] {
            PumpPending();
            openAfterKeys = d.IsModal();
            // The close box ends it like Cancel.
            d.Close();
        });
    });
    EXPECT_TRUE(openAfterKeys);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_STREQ(g_appData.m_title, "Stored Title");
}

}  // namespace
