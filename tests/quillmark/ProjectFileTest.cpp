/*
 * Tests the project file round trip: SaveProjectData turns g_appData into a property list,
 * serialises it and RC4-enciphers it with the suite key, and LoadProjectData or LoadProjectFile
 * reverses that and rebuilds the 339 sites, the links and the details. The helpers below build
 * documents by hand (Encipher), read saved bytes back as a document (Decipher), and reload bytes
 * into a project emptied first (Load). Each test runs on the fixture's fresh project and checks
 * the "Data error!" message boxes it records. Failing loads must leave the open project untouched,
 * and the swap callback runs only once a file has been fully built.
 */
#include "quillmark/core/ProjectFile.h"
#include "core/ProjectOpen.h"
#include "core/PropInternal.h"
#include "core/PropList.h"
#include "core/Rc4.h"
#include "core/TextUtil.h"
#include "tests/quillmark/ProjectDataFixture.h"
#include "tests/platform/TempDir.h"
#include "platform/AtomicFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// Serialises and enciphers a hand-made document, as a project file written elsewhere would be.
std::vector<unsigned char> Encipher(PROPLIST* doc)
{
    // Takes ownership of doc and frees it after serialising, so a caller must not touch doc once
    // this returns.
    unsigned char* buffer = nullptr;
    int length = 0;
    EXPECT_EQ(PropListSerialize(doc, &buffer, &length), 0);
    PropListFree(doc);
    RC4STATE state;
    RC4SetSuiteKey(&state);
    // RC4 enciphers in place, and the same call with the same key deciphers, which Decipher relies
    // on.
    RC4Crypt(buffer, length, &state);
    std::vector<unsigned char> out(buffer, buffer + length);
    PropBufferFree(buffer);
    return out;
}

std::vector<unsigned char> Save()
{
    unsigned char* buffer = nullptr;
    int length = 0;
    EXPECT_EQ(SaveProjectData(&buffer, &length), 0);
    std::vector<unsigned char> out(buffer, buffer + length);
    PropBufferFree(buffer);
    return out;
}

// Takes the bytes by value because RC4Crypt deciphers them in place.
PROPLIST* Decipher(std::vector<unsigned char> bytes)
{
    RC4STATE state;
    RC4SetSuiteKey(&state);
    RC4Crypt(bytes.data(), static_cast<int>(bytes.size()), &state);
    PROPLIST* doc = nullptr;
    EXPECT_EQ(PropListParse(bytes.data(), static_cast<int>(bytes.size()), &doc), 0);
    return doc;
}

int Load(std::vector<unsigned char> bytes)
{
    // Empties the project first, so each load starts from nothing rather than merging into what
    // the test set up.
    FreeDocumentData();
    return LoadProjectData(bytes.data(), static_cast<int>(bytes.size()));
}

LINKINFO* NewLink(const char* url)
{
    // The link is allocated with new; tests push it into g_appData.m_arrLinks.
    auto* link = new LINKINFO();
    CopyField(link->m_szlink, url);
    return link;
}

}  // namespace

using ProjectFile = ProjectDataTest;

TEST_F(ProjectFile, NewProjectSavesTwentyOneItemsInOrder)
{
    PROPLIST* doc = Decipher(Save());
    ASSERT_NE(doc, nullptr);
    const char* names[] = {"m_searchengine", "m_searchengine_count", "m_email", "m_firstname", "m_lastname",
                           "m_longdescript", "m_shortdescript", "m_szurl", "m_keyword", "m_title", "m_telephone",
                           "m_password", "m_user", "m_address", "m_city", "m_zip", "m_category", "m_country",
                           "m_category_addon1", "linkme", "m_link_count_me"};
    ASSERT_EQ(doc->count, 21);
    for (int i = 0; i < 21; ++i) {
        EXPECT_STREQ(doc->items[i].name, names[i]);
        EXPECT_EQ(doc->items[i].flag, 0);
        // Items 0 and 19 (the site table and linkme) are tables, items 1 and 20 are their counts,
        // and every other item is text.
        int expectedType = (i == 0 || i == 19) ? PROP_TABLE : (i == 1 || i == 20) ? PROP_INT : PROP_TEXT;
        EXPECT_EQ(doc->items[i].type, expectedType) << names[i];
    }
    auto* sites = static_cast<PROPTABLE*>(doc->items[0].data);
    EXPECT_EQ(sites->rows, 339);
    EXPECT_EQ(sites->cols, 4);
    EXPECT_STREQ(sites->cells[0][0].name, "szname");
    EXPECT_STREQ(sites->cells[0][3].name, "rank");
    auto* links = static_cast<PROPTABLE*>(doc->items[19].data);
    EXPECT_EQ(links->rows, 0);
    EXPECT_EQ(links->cols, 12);
    int32_t count = 0;
    // Reads 4 bytes, the size of the int32_t count.
    PropListGetValue("m_searchengine_count", &count, 4, doc);
    EXPECT_EQ(count, 339);
    PropListFree(doc);
}

TEST_F(ProjectFile, ReopensStatesMessagesRanksLinksAndDetails)
{
    SEARCHENGINE* google = Site("Google");
    CopyField(google->szstate, "Submit-OK");
    CopyField(google->szerrormsg, "Submit-OK");
    google->rank = 3;
    SEARCHENGINE* aardvark = Site("Aardvark");
    CopyField(aardvark->szstate, "Submit-Error");
    CopyField(aardvark->szerrormsg, "Time out!");
    // A non-ASCII host checks that multi-byte text survives the round trip and that m_szHost is
    // derived from the URL again on load.
    CopyField(g_appData.m_szurl, "http://www.m\xC3\xBCller.example/shop");
    CopyField(g_appData.m_email, "owner@example.com");
    CopyField(g_appData.m_category_addon1, "Top/Arts");
    LINKINFO* link = NewLink("http://links.example/page");
    CopyField(link->m_szlinktext, "Links \xE2\x82\xAC");
    CopyField(link->m_sznote, "private note");
    CopyField(link->m_ip, "10.1.2.3");
    link->m_pagerank = 4;
    link->m_addtime = 1700000000;
    link->m_hits = 12;
    g_appData.m_arrLinks.push_back(link);

    std::vector<unsigned char> file = Save();
    FreeDocumentData();
    InitDocumentData();  // a new project in between empties every text
    ASSERT_EQ(Load(file), 0);

    ASSERT_EQ(g_appData.m_arrEngines.size(), 339u);
    EXPECT_STREQ(Site("Google")->szstate, "Submit-OK");
    EXPECT_EQ(Site("Google")->rank, 3);
    EXPECT_STREQ(Site("Aardvark")->szerrormsg, "Time out!");
    // A site the test never touched reads back with an empty state.
    EXPECT_STREQ(Site("Alexa")->szstate, "");
    EXPECT_STREQ(g_appData.m_szurl, "http://www.m\xC3\xBCller.example/shop");
    EXPECT_STREQ(g_appData.m_szHost, "www.m\xC3\xBCller.example");
    EXPECT_STREQ(g_appData.m_category_addon1, "Top/Arts");
    ASSERT_EQ(g_appData.m_arrLinks.size(), 1u);
    const LINKINFO* back = g_appData.m_arrLinks[0];
    EXPECT_STREQ(back->m_szlinktext, "Links \xE2\x82\xAC");
    EXPECT_STREQ(back->m_sznote, "private note");
    EXPECT_STREQ(back->m_ip, "10.1.2.3");
    EXPECT_EQ(back->m_pagerank, 4);
    EXPECT_EQ(back->m_addtime, 1700000000);
    EXPECT_EQ(back->m_hits, 12);
    EXPECT_TRUE(messages.empty());
}

// A project opened and then added to a result page at a time, as a back-link search does: the opened
// links leave room, so the first pages go in without moving the array (it grows into a larger block a
// step at each addition), and the links keep their order through the growth, answer the duplicate
// test, and are all saved and opened again.
TEST_F(ProjectFile, AnOpenedProjectTakesFoundLinksWithoutMovingItsArrayAtOnce)
{
    // 6,000 saved links plus 20 pages of 100 found links gives 8,000 links in the end.
    constexpr int kSaved = 6000, kPages = 20, kPerPage = 100;
    std::vector<std::string> expected;
    for (int i = 0; i < kSaved; ++i) {
        expected.push_back("http://saved-" + std::to_string(i) + ".example/");
        g_appData.m_arrLinks.push_back(NewLink(expected.back().c_str()));
    }
    ASSERT_EQ(Load(Save()), 0);
    ASSERT_EQ(g_appData.m_arrLinks.size(), static_cast<size_t>(kSaved));
    // A reference to the live array, so the later data() and capacity() calls see it as it grows.
    const auto& entries = g_appData.m_arrLinks.Entries();
    const LINKINFO* const* opened = entries.data();
    const size_t openedCapacity = entries.capacity();
    // The loaded array must already hold spare room beyond the 6,000 links, or the first page
    // would move it.
    EXPECT_GT(openedCapacity, static_cast<size_t>(kSaved));

    for (int page = 0; page < kPages; ++page) {
        for (int i = 0; i < kPerPage; ++i) {
            expected.push_back("http://found-" + std::to_string(page) + "-" + std::to_string(i) + ".example/");
            g_appData.m_arrLinks.push_back(NewLink(expected.back().c_str()));
        }
        if (page == 0) {
            EXPECT_EQ(entries.data(), opened) << "the first page moved the opened links";
            EXPECT_TRUE(entries.IsGrowing());
        }
    }
    // After 2,000 more links the array has grown to at least twice the capacity it was opened
    // with.
    EXPECT_GE(entries.capacity(), 2 * openedCapacity);
    std::vector<std::string> held;
    for (const LINKINFO* link : g_appData.m_arrLinks)
        held.push_back(FieldText(link->m_szlink));
    EXPECT_EQ(held, expected);
    // Checks the first and last saved links and the first and last found links, covering both
    // sides of the growth.
    for (const std::string& address : {expected[0], expected[kSaved - 1], expected[kSaved], expected.back()})
        EXPECT_TRUE(g_appData.m_arrLinks.ContainsAddress(address)) << address;
    EXPECT_FALSE(g_appData.m_arrLinks.ContainsAddress("http://never-found.example/"));

    ASSERT_EQ(Load(Save()), 0);
    held.clear();
    for (const LINKINFO* link : g_appData.m_arrLinks)
        held.push_back(FieldText(link->m_szlink));
    EXPECT_EQ(held, expected);
}

TEST_F(ProjectFile, SavedRowsMatchByExactNameAndTheLastOfTwoNamesakesWins)
{
    PROPLIST* doc = nullptr;
    PropListCreate(&doc);
    CPropTable table;
    table.Create(4, 4);
    // Row 0 and row 3 match by exact name, row 1 names no site and is dropped silently, and row 2
    // differs only in case, so it matches nothing.
    const char* rows[4][3] = {{"Technorati", "Submit-OK", "first"},
                              {"No Such Site", "Submit-OK", "dropped"},
                              {"technorati", "Submit-Error", "wrong case"},
                              {"Technorati", "Submit-Error", "last"}};
    for (int r = 0; r < 4; ++r) {
        table.SetCellText(r, 0, rows[r][0], "szname", 0);
        table.SetCellText(r, 1, rows[r][1], "szstate", 0);
        table.SetCellText(r, 2, rows[r][2], "szerrormsg", 0);
        table.SetCellInt(r, 3, 7, "rank");
    }
    PropListAddTable(doc, table.GetTable(), "m_searchengine");
    PropListAddInt(doc, 4, "m_searchengine_count", 0);

    // Encipher consumes doc here.
    ASSERT_EQ(Load(Encipher(doc)), 0);
    EXPECT_TRUE(messages.empty());
    // The site list holds two sites named Technorati, and each takes the values of row 3, the last
    // matching row.
    for (int nth : {0, 1}) {
        SEARCHENGINE* t = Site("Technorati", nth);
        ASSERT_NE(t, nullptr);
        EXPECT_STREQ(t->szstate, "Submit-Error");
        EXPECT_STREQ(t->szerrormsg, "last");
    }
    EXPECT_NE(Site("Technorati", 0), Site("Technorati", 1));
}

TEST_F(ProjectFile, UnreadableFilesShowDataErrorAndChangeNothing)
{
    std::vector<unsigned char> good = Save();
    std::vector<unsigned char> random(4000);
    std::mt19937 gen(42);
    for (auto& b : random)
        b = static_cast<unsigned char>(gen());
    // The same document under another key.
    std::vector<unsigned char> otherKey = good;
    {
        RC4STATE state;
        RC4SetSuiteKey(&state);
        RC4Crypt(otherKey.data(), static_cast<int>(otherKey.size()), &state);
        // The bytes were deciphered with the suite key just above, then enciphered again under
        // this 8-byte key, so they look like a project file written with a different key.
        const unsigned char key[] = "another!";
        RC4SetKey(key, 8, &state);
        RC4Crypt(otherKey.data(), static_cast<int>(otherKey.size()), &state);
    }
    // Drops only the final byte of a good file.
    std::vector<unsigned char> truncated(good.begin(), good.end() - 1);

    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {{"empty", {}}, {"random", random}, {"other key", otherKey}, {"truncated", truncated}};

    // The title is set before the loop and must survive FreeDocumentData and every failed load.
    CopyField(g_appData.m_title, "kept title");
    for (Case& c : cases) {
        messages.clear();
        FreeDocumentData();
        // LoadProjectData is called directly after FreeDocumentData, so an empty site list
        // afterwards shows that a failed load builds no sites.
        EXPECT_EQ(LoadProjectData(c.bytes.data(), static_cast<int>(c.bytes.size())), -1) << c.what;
        EXPECT_EQ(messages, std::vector<std::string>{"Data error!"}) << c.what;
        EXPECT_TRUE(g_appData.m_arrEngines.empty()) << c.what;
        EXPECT_STREQ(g_appData.m_title, "kept title") << c.what;
    }
    // A good project opened afterwards has its sites again.
    ASSERT_EQ(Load(good), 0);
    EXPECT_EQ(g_appData.m_arrEngines.size(), 339u);
}

TEST_F(ProjectFile, CorruptCountsNeverReachBeyondTheirTables)
{
    PROPLIST* doc = nullptr;
    PropListCreate(&doc);
    CPropTable table;
    table.Create(1, 2);
    table.SetCellText(0, 0, "http://one.example", "m_szlink", 0);
    table.SetCellInt(0, 1, 5, "m_pagerank");
    PropListAddTable(doc, table.GetTable(), "linkme");
    // Both counts claim 2,000,000,000 rows; the link table holds one row, so only that row may be
    // read.
    PropListAddInt(doc, 2000000000, "m_link_count_me", 0);
    PropListAddInt(doc, 2000000000, "m_searchengine_count", 0);
    // The site table is stored as text, so the loader must not read it as a table; the 339 sites
    // are still there afterwards.
    PropListAddText(doc, "not a table", "m_searchengine", 0);

    ASSERT_EQ(Load(Encipher(doc)), 0);
    ASSERT_EQ(g_appData.m_arrLinks.size(), 1u);
    EXPECT_STREQ(g_appData.m_arrLinks[0]->m_szlink, "http://one.example");
    EXPECT_EQ(g_appData.m_arrLinks[0]->m_pagerank, 5);
    EXPECT_EQ(g_appData.m_arrEngines.size(), 339u);
    // A negative count reads no rows.
    PropListCreate(&doc);
    CPropTable again;
    again.Create(1, 1);
    again.SetCellText(0, 0, "http://two.example", "m_szlink", 0);
    PropListAddTable(doc, again.GetTable(), "linkme");
    // A negative count with a one-row table loads an empty link list.
    PropListAddInt(doc, -5, "m_link_count_me", 0);
    ASSERT_EQ(Load(Encipher(doc)), 0);
    EXPECT_TRUE(g_appData.m_arrLinks.empty());
}

TEST_F(ProjectFile, LinkNotesAreTheLastNamedCellAndFilesWithoutThemOpen)
{
    LINKINFO* link = NewLink("http://noted.example/");
    CopyField(link->m_sznote, "call back in May");
    g_appData.m_arrLinks.push_back(link);
    PROPLIST* doc = Decipher(Save());
    ASSERT_NE(doc, nullptr);
    // Readers that take cells by name find every older cell where it was; the note comes last.
    char note[64] = {};
    // Looks the note up by its cell name in row 0 of linkme.
    PropListGetTableCell("linkme", "m_sznote", note, sizeof note, doc, 0);
    EXPECT_STREQ(note, "call back in May");
    // Item 19 is linkme, as the first test's order shows; its row has 12 cells, with m_hits at 10
    // and the note at 11.
    const auto* table = static_cast<PROPTABLE*>(doc->items[19].data);
    EXPECT_STREQ(table->cells[0][10].name, "m_hits");
    EXPECT_STREQ(table->cells[0][11].name, "m_sznote");
    PropListFree(doc);

    // A file of the format without the note cell.
    PropListCreate(&doc);
    CPropTable old;
    old.Create(1, 2);
    old.SetCellText(0, 0, "http://old.example/", "m_szlink", 0);
    old.SetCellText(0, 1, "Old", "m_szlinktext", 0);
    PropListAddTable(doc, old.GetTable(), "linkme");
    // The table has only the link and link text cells; the missing note cell must load as an empty
    // note without any message.
    PropListAddInt(doc, 1, "m_link_count_me", 0);
    ASSERT_EQ(Load(Encipher(doc)), 0);
    ASSERT_EQ(g_appData.m_arrLinks.size(), 1u);
    EXPECT_STREQ(g_appData.m_arrLinks[0]->m_szlinktext, "Old");
    EXPECT_STREQ(g_appData.m_arrLinks[0]->m_sznote, "");
    EXPECT_TRUE(messages.empty());
}

TEST_F(ProjectFile, TextsOfWindowsFilesAreReadAsWindows1252AndCutOnCharacters)
{
    PROPLIST* doc = nullptr;
    PropListCreate(&doc);
    // Single-byte texts; the load turns them into UTF-8, so the expected title below is longer in
    // bytes.
    PropListAddText(doc, "Caf\xE9 \x80", "m_title", 0);
    // A character that straddles the 63-byte cut of the first name.
    std::string longName = std::string(62, 'y') + "\xC3\xA9";
    PropListAddText(doc, longName.c_str(), "m_firstname", 0);
    ASSERT_EQ(Load(Encipher(doc)), 0);
    EXPECT_STREQ(g_appData.m_title, "Caf\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(std::string(g_appData.m_firstname), std::string(62, 'y'));
}

TEST_F(ProjectFile, FilesAreReplacedWholeAndAFailedSaveKeepsTheOldOne)
{
    TempDir dir;
    std::string path = dir / "site.qmk";
    CopyField(g_appData.m_title, "first");
    ASSERT_EQ(SaveProjectFile(path), 0);
    std::vector<unsigned char> before;
    ASSERT_TRUE(ReadWholeFile(path, before));

    ::chmod(dir.Path().c_str(), 0500);
    CopyField(g_appData.m_title, "second");
    if (::geteuid() != 0) {
        EXPECT_EQ(SaveProjectFile(path), -1);
        std::vector<unsigned char> after;
        ASSERT_TRUE(ReadWholeFile(path, after));
        EXPECT_EQ(after, before);
    }
    ::chmod(dir.Path().c_str(), 0700);
    // A save into a folder that does not exist fails as well.
    EXPECT_EQ(SaveProjectFile(dir / "missing-folder/site.qmk"), -1);

    // The file still holds the first save, so its title comes back.
    ASSERT_EQ(LoadProjectFile(path), 0);
    EXPECT_STREQ(g_appData.m_title, "first");
    EXPECT_EQ(g_appData.m_arrEngines.size(), 339u);

    // A file that cannot be read changes nothing at all.
    EXPECT_EQ(LoadProjectFile(dir / "absent.qmk"), -1);
    // The failed load keeps the 339 sites of the project opened just before.
    EXPECT_EQ(g_appData.m_arrEngines.size(), 339u);
}

TEST_F(ProjectFile, AFileThatCannotBeOpenedLeavesTheOpenProjectWhole)
{
    TempDir dir;
    CopyField(Site("Google")->szstate, "Submit-OK");
    CopyField(g_appData.m_title, "open project");
    g_appData.m_arrLinks.push_back(NewLink("http://kept.example/"));
    const std::vector<unsigned char> good = Save();

    std::vector<unsigned char> random(4000);
    std::mt19937 gen(7);
    for (auto& b : random)
        b = static_cast<unsigned char>(gen());
    std::vector<unsigned char> otherKey = good;
    {
        RC4STATE state;
        RC4SetSuiteKey(&state);
        RC4Crypt(otherKey.data(), static_cast<int>(otherKey.size()), &state);
        const unsigned char key[] = "another!";
        RC4SetKey(key, 8, &state);
        RC4Crypt(otherKey.data(), static_cast<int>(otherKey.size()), &state);
    }
    auto write = [&](const std::string& name, const std::vector<unsigned char>& bytes) {
        const std::string path = dir / name;
        EXPECT_TRUE(WriteFileAtomic(path, bytes.data(), bytes.size()));
        return path;
    };
    // Larger than any document the format can hold; sparse, so it costs no disk.
    const std::string huge = write("huge.qmk", {});
    // Truncating the empty file to 3 << 40 bytes, that is 3 TiB, makes it sparse.
    ASSERT_EQ(::truncate(huge.c_str(), off_t(3) << 40), 0);

    struct Case {
        const char* what;
        std::string path;
    } cases[] = {{"0 bytes", write("empty.qmk", {})},
                 {"random bytes", write("random.qmk", random)},
                 {"another key", write("other-key.qmk", otherKey)},
                 {"too large for the format", huge}};

    // Copies of the pointers, so the checks below show that the very same site and link objects
    // stay in place, not just equal ones.
    const std::vector<SEARCHENGINE*> sites = g_appData.m_arrEngines;
    const std::vector<LINKINFO*> links(g_appData.m_arrLinks.begin(), g_appData.m_arrLinks.end());
    for (const Case& c : cases) {
        messages.clear();
        int released = 0;
        // The callback counts releases; on a data error it must never run.
        EXPECT_EQ(LoadProjectFile(c.path, [&] { ++released; }), PROJECT_DATA_ERROR) << c.what;
        EXPECT_EQ(messages, std::vector<std::string>{"Data error!"}) << c.what;
        EXPECT_EQ(released, 0) << c.what;
        EXPECT_EQ(g_appData.m_arrEngines, sites) << c.what;
        EXPECT_EQ(g_appData.m_arrLinks, links) << c.what;
        EXPECT_STREQ(Site("Google")->szstate, "Submit-OK") << c.what;
        EXPECT_STREQ(g_appData.m_title, "open project") << c.what;
    }

    // A good file lets the holders go while the open project is still there, then replaces it.
    messages.clear();
    // A change made after the save; loading the good file must replace it with the saved title.
    CopyField(g_appData.m_title, "changed since");
    int released = 0;
    EXPECT_EQ(LoadProjectFile(write("good.qmk", good), [&] {
                  ++released;
                  // When the callback runs, the old sites are still in g_appData; only after it
                  // returns is the project replaced.
                  EXPECT_EQ(g_appData.m_arrEngines, sites);
              }),
              PROJECT_OPENED);
    EXPECT_EQ(released, 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_STREQ(g_appData.m_title, "open project");
    ASSERT_EQ(g_appData.m_arrLinks.size(), 1u);
    EXPECT_STREQ(g_appData.m_arrLinks[0]->m_szlink, "http://kept.example/");
}

TEST_F(ProjectFile, AProjectThatCannotBeBuiltIsADataErrorAndNothingIsReplaced)
{
    // The shape every program's project takes through the shared open.
    struct Unbuildable : CProjectSwap {
        // Build fails for any document whose count is not negative, so even the good save cannot
        // be built.
        bool Build(const PROPLIST& doc) override { return doc.count < 0; }
        void Replace() override { ++replaced; }
        int replaced = 0;
    } project;
    std::vector<unsigned char> good = Save();
    int released = 0;
    EXPECT_EQ(DecipherAndSwapProject(good.data(), good.size(), project, [&] { ++released; }), PROJECT_DATA_ERROR);
    EXPECT_EQ(messages, std::vector<std::string>{"Data error!"});
    EXPECT_EQ(released, 0);
    // A failed Build must not call Replace or the release callback.
    EXPECT_EQ(project.replaced, 0);
}

TEST_F(ProjectFile, ASaveThatRunsOutOfMemoryReleasesWhatItBuilt)
{
    for (const char* url : {"http://a.example/", "http://b.example/", "http://c.example/"})
        g_appData.m_arrLinks.push_back(NewLink(url));
    const std::vector<unsigned char> whole = Save();
    // Every early allocation, then a spread through both tables; the leak check at exit sees any
    // half-built table that was not released.
    int failures = 0;
    // Fails allocation k, with k running 0 to 63 one at a time and then 64, 125, 186 and so on,
    // until a save succeeds; ASSERT_LT caps the loop at 100,000.
    for (long k = 0;; k += k < 64 ? 1 : 61) {
        PropFailAllocationAfter(k);
        // Both outputs start with junk values, so the checks below prove that a failed save resets
        // them to nullptr and 0.
        unsigned char* buffer = reinterpret_cast<unsigned char*>(0x1);
        int length = 7;
        const int rc = SaveProjectData(&buffer, &length);
        // Turns the injected failure off again before any checking, so the test's own allocations
        // go through.
        PropFailAllocationAfter(-1);
        if (rc == 0) {
            // The first save that succeeds must match the save made without failures byte for
            // byte.
            EXPECT_EQ(std::vector<unsigned char>(buffer, buffer + length), whole);
            PropBufferFree(buffer);
            break;
        }
        ++failures;
        EXPECT_EQ(rc, -1) << "allocation " << k;
        EXPECT_EQ(buffer, nullptr) << "allocation " << k;
        EXPECT_EQ(length, 0) << "allocation " << k;
        ASSERT_LT(k, 100000);
    }
    EXPECT_GT(failures, 20);
}
