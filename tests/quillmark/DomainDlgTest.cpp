// The website-details dialog on its own, run modally as the program runs it.

#include "tests/quillmark/AppHarness.h"

#include "quillmark/core/AppData.h"
#include "core/TextUtil.h"
#include "quillmark/ui/CommandIds.h"
#include "quillmark/ui/DomainDlg.h"
#include "quillmark/core/ProjectFile.h"
#include "core/PropList.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

#include <map>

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

    // Raises the dialog until it is the active window, so that real keys reach it.
    static bool Activate(CDomainDlg& d)
    {
        d.Raise();
        const bool active = PumpUntil([&d] { return d.IsActive(); }, std::chrono::seconds(10));
        PumpPending();
        EXPECT_TRUE(active);
        return active;
    }
    // Waits until the keys given have ended the dialog; a dialog they leave open is ended here, with
    // wxID_ABORT, so that no test waits for a user.
    static void ExpectEndedByKeys(CDomainDlg& d)
    {
        const bool ended = PumpUntil([&d] { return !d.IsModal(); }, std::chrono::seconds(10));
        EXPECT_TRUE(ended) << "the keys left the dialog open";
        if (!ended)
            d.EndModal(wxID_ABORT);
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

// The details dialog's warning shows over the dialog, at the first start (the main window not shown
// yet) and from Project > Edit website info; a message with no dialog open over the main window.
TEST_F(DomainDlgTest, MessagesShowOverTheWindowTheUserIsIn)
{
    BeginNewRun(true);
    CheckMessagesShowOverTheWindowTheUserIsIn(
        [](wxDialog* dialog) { return dynamic_cast<CDomainDlg*>(dialog) != nullptr; }, ID_EDIT_WEBSITE_INFO,
        [](wxDialog* dialog) {
            auto* shortText = static_cast<wxTextCtrl*>(dialog->FindWindow(CDomainDlg::IDC_SHORTDESCRIPT));
            // Unlimited, as the dialog leaves it for a longer text stored or read from the web.
            shortText->SetMaxLength(0);
            shortText->ChangeValue(std::string(81, 's'));
            FillDetailsAndPressOk(dialog);
            shortText->ChangeValue("Short.");
            PressButton(dialog, wxID_OK);
        },
        "Please enter no more than 80 characters.");
}

// Real keys: Enter in a one-line edit is OK, Enter in the long description a new line, Esc is Cancel.
TEST_F(DomainDlgTest, EnterInAOneLineEditIsOkAndEscIsCancel)
{
    wxUIActionSimulator keys;
    {
        CDomainDlg dialog(false, nullptr);
        const int result = Run(dialog, [&](CDomainDlg& d) {
            if (!Activate(d))
                return PressButton(&d, wxID_CANCEL);
            Edit(d, CDomainDlg::IDC_TITLE)->ChangeValue("Kept by Enter");
            Edit(d, CDomainDlg::IDC_TITLE)->SetFocus();
            keys.Char(WXK_RETURN);
            ExpectEndedByKeys(d);
        });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_STREQ(g_appData.m_title, "Kept by Enter");
    }
    {
        CDomainDlg dialog(false, nullptr);
        bool openAfterEnter = false;
        std::string description;
        const int result = Run(dialog, [&](CDomainDlg& d) {
            if (!Activate(d))
                return PressButton(&d, wxID_CANCEL);
            wxTextCtrl* longDescript = Edit(d, CDomainDlg::IDC_LONGDESCRIPT);
            Edit(d, CDomainDlg::IDC_TITLE)->ChangeValue("Not Kept");
            longDescript->SetFocus();
            keys.Char('a');
            keys.Char(WXK_RETURN);
            keys.Char('b');
            PumpUntil([&] { return longDescript->GetValue() == "a\nb"; }, std::chrono::seconds(10));
            description = longDescript->GetValue().utf8_string();
            openAfterEnter = d.IsModal();
            keys.Char(WXK_ESCAPE);
            ExpectEndedByKeys(d);
        });
        EXPECT_EQ(description, "a\nb");
        EXPECT_TRUE(openAfterEnter);
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_STREQ(g_appData.m_title, "Kept by Enter");
        EXPECT_STREQ(g_appData.m_longdescript, "");
    }
}

// Each edit takes no more than its field stores, in bytes of UTF-8 and never part of a character:
// what OK stores, and the project then saves and reads back, is what the edit shows.
TEST_F(DomainDlgTest, ALongNameStopsAtItsFieldsWidth)
{
    const std::string e = "\xC3\xA9", euro = "\xE2\x82\xAC";
    auto repeat = [](const std::string& piece, size_t times) {
        std::string text;
        for (size_t i = 0; i < times; ++i)
            text += piece;
        return text;
    };
    CDomainDlg dialog(false, nullptr);
    wxUIActionSimulator keys;
    std::map<int, std::string> shown;
    const int result = Run(dialog, [&](CDomainDlg& d) {
        if (!Activate(d))
            return PressButton(&d, wxID_CANCEL);
        auto text = [&d](int id) { return Edit(d, id)->GetValue().utf8_string(); };
        // Typed into a first name of 60 letters: three more fit (63 bytes), the rest is refused.
        wxTextCtrl* first = Edit(d, CDomainDlg::IDC_FIRSTNAME);
        first->ChangeValue(std::string(60, 'n'));
        first->SetFocus();
        first->SetInsertionPointEnd();
        keys.Text("abcdef");
        PumpUntil([&] { return text(CDomainDlg::IDC_FIRSTNAME).size() >= 63; }, std::chrono::seconds(10));
        PumpPending();
        EXPECT_EQ(text(CDomainDlg::IDC_FIRSTNAME), std::string(60, 'n') + "abc");

        // Set or pasted texts of two- and three-byte characters stop before the character that would
        // not fit whole.
        Edit(d, CDomainDlg::IDC_LASTNAME)->ChangeValue(wxString::FromUTF8(repeat(e, 40)));
        EXPECT_EQ(text(CDomainDlg::IDC_LASTNAME), repeat(e, 31));
        Edit(d, CDomainDlg::IDC_TELEPHONE)->ChangeValue("+1 ");
        Edit(d, CDomainDlg::IDC_TELEPHONE)->SetInsertionPointEnd();
        Edit(d, CDomainDlg::IDC_TELEPHONE)->WriteText(wxString::FromUTF8(repeat(euro, 30)));
        EXPECT_EQ(text(CDomainDlg::IDC_TELEPHONE), "+1 " + repeat(euro, 20));
        Edit(d, CDomainDlg::IDC_KEYWORD)->ChangeValue(std::string(2000, 'k'));
        EXPECT_EQ(text(CDomainDlg::IDC_KEYWORD), std::string(1023, 'k'));
        Edit(d, CDomainDlg::IDC_LONGDESCRIPT)->ChangeValue(wxString::FromUTF8(repeat(euro, 1400)));
        EXPECT_EQ(text(CDomainDlg::IDC_LONGDESCRIPT), repeat(euro, 1365));
        for (int id : {int(CDomainDlg::IDC_FIRSTNAME), int(CDomainDlg::IDC_LASTNAME), int(CDomainDlg::IDC_TELEPHONE),
                       int(CDomainDlg::IDC_KEYWORD), int(CDomainDlg::IDC_LONGDESCRIPT)})
            shown[id] = text(id);
        PressButton(&d, wxID_OK);
    });
    ASSERT_EQ(result, wxID_OK);
    EXPECT_EQ(std::string(g_appData.m_firstname), shown[CDomainDlg::IDC_FIRSTNAME]);
    EXPECT_EQ(std::string(g_appData.m_lastname), shown[CDomainDlg::IDC_LASTNAME]);
    EXPECT_EQ(std::string(g_appData.m_telephone), shown[CDomainDlg::IDC_TELEPHONE]);
    EXPECT_EQ(std::string(g_appData.m_keyword), shown[CDomainDlg::IDC_KEYWORD]);
    EXPECT_EQ(std::string(g_appData.m_longdescript), shown[CDomainDlg::IDC_LONGDESCRIPT]);

    // The saved project reads back the same texts.
    unsigned char* saved = nullptr;
    int length = 0;
    ASSERT_EQ(SaveProjectData(&saved, &length), 0);
    CopyField(g_appData.m_firstname, "");
    CopyField(g_appData.m_telephone, "");
    ASSERT_EQ(LoadProjectData(saved, length), 0);
    PropBufferFree(saved);
    EXPECT_EQ(std::string(g_appData.m_firstname), shown[CDomainDlg::IDC_FIRSTNAME]);
    EXPECT_EQ(std::string(g_appData.m_telephone), shown[CDomainDlg::IDC_TELEPHONE]);
    EXPECT_EQ(std::string(g_appData.m_lastname), shown[CDomainDlg::IDC_LASTNAME]);
}

}  // namespace
