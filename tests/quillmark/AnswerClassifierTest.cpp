/*
 * Checks two things. The first is how ClassifyAnswer sorts a page's text: the site's own success
 * and already-listed words come first, then a fixed ladder of phrases. The second is the
 * navigation error table and the lookup over it. Each classifier case is a data row that MakeSite
 * turns into a site record before it is classified, and a failing row prints all three inputs. The
 * table tests compare g_navigateErrors row by row against kExpectedErrors. They then check that
 * GetNavigateErrorText fills the buffer only for listed codes.
 */
#include "quillmark/core/AnswerClassifier.h"
#include "core/TextUtil.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Only the two word fields vary between rows; the name is fixed. Rows with empty words are
// expected to be decided by the ladder alone.
SEARCHENGINE MakeSite(const char* success, const char* already)
{
    // The braces zero every field, so no field the three copies below leave alone holds stray
    // bytes.
    SEARCHENGINE site{};
    CopyField(site.szname, "Example");
    CopyField(site.szsuccess, success);
    CopyField(site.szalready, already);
    return site;
}

// One classifier row: the page text, the site's success and already-listed words, and the answer
// expected.
struct AnswerCase {
    const char* text;
    const char* success;
    const char* already;
    int expected;
};

TEST(ClassifyAnswer, SiteWordsThenLadder)
{
    // A worked order: for "Anmeldung schon vorhanden" with success "Anmeldung" and already
    // "schon", both site words match and success wins. For "Danke, Seite schon vorhanden. Thank
    // you" the success word "erfolgreich" is absent, so "schon" gives ALREADY before the ladder
    // could see "Thank you". The two VIELEN DANK rows expect matching to ignore case in both
    // directions.
    const AnswerCase cases[] = {
        // the ladder alone
        {"Thank you, your site is already in our index", "", "", ANSWER_ALREADY},
        {"This site was already submited.", "", "", ANSWER_ALREADY},
        {"Submission SUCCESSFUL", "", "", ANSWER_SUCCESS},
        {"thanks!", "", "", ANSWER_SUCCESS},
        {"Your site was not submitted", "", "", ANSWER_SUCCESS},  // substrings, no negation
        {"Thank you - 404 Not Found", "", "", ANSWER_SUCCESS},   // success words before error words
        {"Error 404", "", "", ANSWER_OTHER},
        {"HTTP 404 - File not found", "", "", ANSWER_ERRORPAGE},
        {"Page not found", "", "", ANSWER_OTHER},
        {"Server Runtime Error in application", "", "", ANSWER_ERRORPAGE},
        {"RuntimeError", "", "", ANSWER_OTHER},
        {"Runtime Error in application", "", "", ANSWER_OTHER},  // needs a blank before it too
        {"Welcome to our directory", "", "", ANSWER_OTHER},
        {"", "", "", ANSWER_OTHER},
        // the site's own words come first, success before already-listed
        {"Your site was already received", "received", "", ANSWER_SUCCESS},
        {"Anmeldung schon vorhanden", "Anmeldung", "schon", ANSWER_SUCCESS},
        {"Danke, Seite schon vorhanden. Thank you", "erfolgreich", "schon", ANSWER_ALREADY},
        {"VIELEN DANK", "Vielen Dank", "", ANSWER_SUCCESS},
        {"vielen dank", "VIELEN DANK", "", ANSWER_SUCCESS},
        {"Only one URL per site, please", "", "only one url per site", ANSWER_ALREADY},
        {"Already in the index", "gracias", "nochmal", ANSWER_ALREADY},  // site words missing: ladder
        {"Welcome", "gracias", "nochmal", ANSWER_OTHER},
    };
    // Each row gets its own site record, so no row's words leak into the next.
    for (const AnswerCase& c : cases) {
        const SEARCHENGINE site = MakeSite(c.success, c.already);
        // The streamed text names the failing row, since the loop runs as one test.
        EXPECT_EQ(ClassifyAnswer(c.text, &site), c.expected) << c.text << " / " << c.success << " / " << c.already;
    }
}

// A null page text is expected to give OTHER. A null site leaves the ladder alone to find "Thank
// you".
TEST(ClassifyAnswer, MissingTextOrSiteAndFullWidthWords)
{
    const SEARCHENGINE site = MakeSite("", "");
    EXPECT_EQ(ClassifyAnswer(nullptr, &site), ANSWER_OTHER);
    EXPECT_EQ(ClassifyAnswer("Thank you", nullptr), ANSWER_SUCCESS);

    // A site word that fills its whole field, without a terminator, is read to the field's end only.
    SEARCHENGINE full = MakeSite("", "");
    // The word fills all N bytes of the field with no terminator in it.
    std::memset(full.szsuccess, 'q', sizeof full.szsuccess);
    // N capital Q's hold the N-character word exactly once when case is ignored.
    const std::string page(sizeof full.szsuccess, 'Q');
    EXPECT_EQ(ClassifyAnswer(page.c_str(), &full), ANSWER_SUCCESS);
    // One character fewer cannot hold an N-character word. OTHER here shows the word is read as
    // the field's N bytes and not past the field into the next one.
    EXPECT_EQ(ClassifyAnswer(page.substr(1).c_str(), &full), ANSWER_OTHER);
}

// One expected row of the navigation error table: its code and the text stored with it.
struct ErrorRow {
    uint32_t code;
    const char* text;
};

// The browser's navigation failures and the text each one is recorded with, in table order.
const ErrorRow kExpectedErrors[] = {
    {400, "Invalid syntax."},
    {401, "Access denied."},
    {402, "Payment required."},
    {403, "Request forbidden."},
    {404, "Object not found."},
    {405, "Method is not allowed."},
    {406, "No response acceptable to client found."},
    {407, "Proxy authentication required."},
    {408, "Server timed out waiting for request."},
    {409, "User should resubmit with more info."},
    {410, "Resource is no longer available."},
    {411, "Server refused to accept request without a length."},
    {412, "Precondition given in request failed."},
    {413, "Request entity was too large."},
    {414, "Request Uniform Resource Identifier (URI) too long."},
    {415, "Unsupported media type."},
    {449, "Retry after doing the appropriate action."},
    {500, "Internal server error."},
    {501, "Server does not support the functionality required to fulfill the request."},
    {502, "Error response received from gateway."},
    {503, "Temporarily overloaded."},
    {504, "Timed out waiting for gateway."},
    {505, "HTTP version not supported."},
    {0x800C0002u, "URL string is not valid."},
    {0x800C0003u, "No session found."},
    {0x800C0004u, "Unable to connect to server."},
    {0x800C0005u, "Requested resource is not found."},
    {0x800C0006u, "Requested object is not found."},
    {0x800C0007u, "Requested data is not available."},
    {0x800C0008u, "Failure occurred during download."},
    {0x800C0009u, "Requested navigation requires authentication."},
    {0x800C000Au, "Required media not available or valid."},
    {0x800C000Bu, "Connection timed out."},
    {0x800C000Cu, "Request is invalid."},
    {0x800C000Du, "Protocol is not recognized."},
    {0x800C000Eu, "Navigation request has encountered a security issue."},
    {0x800C000Fu, "Unable to load data from the server."},
    {0x800C0010u, "Unable to create an instance of the object."},
    {0x800C0014u, "Attempt to redirect the navigation failed."},
    {0x800C0015u, "Navigation redirected to a directory."},
    {0x800C0016u, "Unable to lock request with the server."},
    {0x800C0017u, "Reissue request with extended binding."},
    {0x800C0018u, "Binding is terminated."},
    {0x800C0100u, "Permission to download is declined."},
    {0x800C0200u, "Result is dispatched."},
    {0x800C0300u, "Cannot replace a protected System File Protection (SFP) file."},
};

TEST(NavigateErrors, TableHoldsEveryRowInOrderThenTheEndRow)
{
    // The number of rows the table must hold before its end row.
    constexpr size_t kRows = sizeof kExpectedErrors / sizeof kExpectedErrors[0];
    // Pins the count, so dropping a row from the expected list stops the build instead of silently
    // checking fewer rows.
    static_assert(kRows == 46);
    for (size_t i = 0; i < kRows; ++i) {
        EXPECT_EQ(g_navigateErrors[i].code, kExpectedErrors[i].code) << "row " << i;
        EXPECT_STREQ(g_navigateErrors[i].text, kExpectedErrors[i].text) << "row " << i;
    }
    // The row just past the last expected one must carry code 0, the end row that closes the
    // table.
    EXPECT_EQ(g_navigateErrors[kRows].code, 0u);
}

TEST(NavigateErrors, GetTextCopiesKnownCodesOnly)
{
    for (const ErrorRow& row : kExpectedErrors) {
        char destination[260];
        // Filling with 'x' means a copy that left out its terminator would fail the string compare
        // below.
        std::memset(destination, 'x', sizeof destination);
        ASSERT_TRUE(GetNavigateErrorText(row.code, destination)) << row.code;
        EXPECT_STREQ(destination, row.text);
    }

    // Codes absent from the table: 0 is the end row's own code and must not be found as a row. The
    // others are a code just before the first listed 0x800C code, and two plain statuses not
    // listed.
    for (uint32_t code : {999u, 0u, 0x800C0001u, 200u}) {
        // The buffer's prior text must survive a false return, so a caller can keep a default
        // message.
        char destination[260] = "Submit request.";
        EXPECT_FALSE(GetNavigateErrorText(code, destination)) << code;
        EXPECT_STREQ(destination, "Submit request.");
    }
}

}  // namespace
