/*
 * Checks the two built-in site tables row by row, against fixed expected values. g_builtinEngines
 * and g_builtinPPCEngines are arrays that end with a row whose name starts with NUL, and the
 * helpers walk each one into a vector of row pointers. Text turns a fixed-width char field into a
 * string_view that is capped at the field's width. The tests compare row order, counts per column
 * value, trigger words, success words and already-listed words, and field maps byte for byte. They
 * also check the NUL padding and UTF-8 validity of every text field. Nothing writes to the tables,
 * and each test rebuilds its row list.
 */
#include "quillmark/core/Records.h"
#include "core/TextUtil.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Walks from the first row up to the empty-name row, which is left out, so the result holds only
// the data rows: 339 for this table.
std::vector<const SEARCHENGINE*> Engines()
{
    std::vector<const SEARCHENGINE*> rows;
    for (const SEARCHENGINE* row = g_builtinEngines; row->szname[0] != '\0'; ++row)
        rows.push_back(row);
    return rows;
}

// The same walk for the second table, which has 29 rows before its end row.
std::vector<const PPCENGINE*> PPCEngines()
{
    std::vector<const PPCENGINE*> rows;
    for (const PPCENGINE* row = g_builtinPPCEngines; row->szname[0] != '\0'; ++row)
        rows.push_back(row);
    return rows;
}

// N comes from the array type, so strnlen never reads past the field: a 4-byte field holding
// "abcd" with no NUL gives "abcd" of length 4.
template <size_t N>
std::string_view Text(const char (&field)[N])
{
    return {field, strnlen(field, N)};
}

// Searches linearly in table order and returns the first match, so a duplicated name yields its
// earlier row; returns null when no row has the name.
const SEARCHENGINE* FindEngine(std::string_view name)
{
    for (const SEARCHENGINE* row : Engines()) {
        if (Text(row->szname) == name)
            return row;
    }
    return nullptr;
}

// The names go into a set, so a duplicated name counts once and the result comes out sorted.
std::set<std::string> NamesWhere(bool (*pred)(const SEARCHENGINE&))
{
    std::set<std::string> names;
    for (const SEARCHENGINE* row : Engines()) {
        if (pred(*row))
            names.emplace(Text(row->szname));
    }
    return names;
}

// The rows the table names, in table order; three further rows stand between them.
const char* const kNamedRows[] = {
        "Aardvark", "Aardvarkbusiness", "Abacho CH", "Abacho UK", "About-australia", "Abrahamsearch", "Accon DE",
        "Accon UK", "Action2000", "Actschristian", "Add-link", "Addurl", "Admcity", "Aecinfo", "Agriserve", "Ahot",
        "Aiwagulf", "Aktivsuchen", "Alexa", "Alistsites", "Allestra", "Allessucher", "Alltheweb", "Aloha-hawaii",
        "Altavista", "Amfibi", "Amidalla", "Amray", "Ananzi", "Anoox", "Anzwers", "AsianNet", "At-la", "Atsearch",
        "Ausearchengine", "Auskunft", "Az-forums", "Azoos", "Baidu", "Bellnet", "Bestnetcraft", "Bestyellow",
        "Bhanvad", "Bigclique", "Bigfinder", "Biveroo", "Bizoffice", "Blog-directory", "Blogdigger",
        "Boatrefinishers", "Brainfind", "Brama", "Burf", "Businessdigests", "Businessknowhow", "Businessnservices",
        "Busybits", "Buzzle", "Caloga ES", "Caloga FR", "Campubco", "Canadiancontent", "Canlinks", "Canuckster",
        "Cawebsearch", "Cdnbusinessdirectory", "Cipinet", "Claymont", "Clearleadinc", "Clevelandsearch", "Clickey",
        "Clickit", "Cmpcmm", "Coolsite", "Cyber-content", "Cyberindian", "Cybersitter", "Dailyorbit", "Datapromo",
        "Deu", "Dewa", "Dinosearch", "Dmoz", "Dxpnet", "Eerstekeuze", "Egyptsearch", "Elib", "Enteruk", "Entireweb",
        "Enviroyellowpages", "Evisum", "Eudip", "Exactseek", "Exalead", "Exify", "Exploit", "Exportfocus", "Ezilon",
        "Fast", "Fastbot", "Favouritelink", "Finder123", "Findservices", "Fixsuche", "Freeaddurl", "Freefind",
        "Furniture-zone", "Fybersearch", "Gallerysites", "Gambling-pro", "Gasta", "Gift-websites", "Gigablast",
        "Globalirish", "Globalspec", "Gooru", "Google", "Google AU", "Google BE", "Google CA", "Google CH",
        "Google CN", "Google DE", "Google DK", "Google ES", "Google FR", "Google HK", "Google IE", "Google IT",
        "Google JP", "Google MX", "Google NL", "Google SA", "Google SE", "Google TW", "Google UK", "Hollisny",
        "Homeincome", "Homerweb", "Hosterdirectory", "Hri", "Indiamart", "Icerocket", "Icq", "Igec", "Illumirate",
        "Incomemax", "Indiana", "Infignos", "Info-listings", "Infoneu", "Infotiger", "Infousa", "Isearchlink",
        "Insitor", "Intelseek", "InternetCruiser", "IPL", "Irkawebdirectory", "Jayde", "Jblue", "Jdgo", "Jobs-treff",
        "Josh", "Jubii", "Jungle-spider", "Jyxo", "Kazazz", "Khazano", "Khoj", "Khojbeen", "Knowbe", "Kobala",
        "Kompass", "Krstarica", "Lii", "Linkgrinder", "Linkmaster", "Linkscout", "Listingsus", "Lockergnome",
        "Lookclick", "Lycos US", "Macinstein", "Maryland", "Mc-credit", "Meet", "Mega-shopping", "Megaglobe", "Miko",
        "Mirago", "Mixcat", "Mj12search", "Mozdex", "MSN", "Mysearch", "Nerdworld", "Netinsert", "Netsprint",
        "Newslettersuchmaschine", "Newwebstuff", "Niceone", "NzArborsearch", "Nzpages", "NZS", "Nzsearch",
        "Officialsearch", "Omniseek", "Onekey", "Onet", "Online-favoriten", "Oozap", "Ourdir", "Peachpod", "Phantis",
        "Pingoat", "Planet-cars", "Pleaseretrieve", "Pluto-directory", "Podscope", "Pogodak", "Portalit",
        "Primefind", "Qango", "R-tt", "Rawgrunt", "Rartec", "Rambler", "Reallybigsearch", "Redozone",
        "Referencements-gratuits", "Russia On the Net", "Saydar", "Scrubtheweb", "Search-belgium", "Search-o-rama",
        "Search4more", "SearchCH", "Searchengine", "Searchhippo", "Searchnz", "Searchpower", "Searchramp",
        "Searchsight", "Searchuk", "Searchwarp", "Searchwho", "Searchwiz-Com", "Searchwiz-Org", "Searchwords",
        "Searchza", "Seekzap", "Shoula", "Signpost-me", "Sinotribe", "Sitecantal", "Softlook", "Somuch", "Spheri",
        "Spiderivy", "Spidermonkey", "Srpko", "Splat", "Stopat", "Submit-one", "Suchbiene", "Suchmir", "Suchnase",
        "Suchreport", "Sujada", "Surfgopher", "Surfsafely", "Susysearch", "Szukacz", "Tafuta", "Technorati",
        "Tepierdes", "Technorati", "The-search-site", "Thebest-sites", "Thebiz", "Thecomputerconsultant",
        "Theeverywherepages", "Thefoodworld", "Theib", "Thetopsites", "Topsearchnet", "Towersearch", "Transilvania",
        "Tripple", "Truesearch", "Turnpike", "Uktop100", "Ukuk", "Uquick", "Unasked", "Vinden", "Vrocht", "W8",
        "Waar-is", "Walhello", "Webbieworld", "Webc-i", "Webmasterfind", "Webodirectory", "Webrover", "Websearches",
        "Websidesearch", "Websquash", "Webtower", "Webworldindex", "Where2go", "Wikidweb", "Witch", "Wo-ist",
        "Wolong", "Worldsiteindex", "Worldyellowpages", "Wotbox", "WWW-tipp", "Xavierseek", "Xomreviews", "Yagruma",
        "YAHOO", "Yoysearch", "Yusearch", "Zeezo", "ZenSearch", "Zepti", "Zoohoo", "123india", "2-surf",
        "360webdirectory", "411find", "4arabs", "50states",
};

}  // namespace

// Matches the rows against kNamedRows in order. A row equal to the next expected name advances the
// cursor, and any other row is recorded under the last matched name. That leaves 339 - 336 = 3
// further rows.
TEST(BuiltinEngines, NamedRowsInOrderWithThreeFurtherRows)
{
    const std::vector<const SEARCHENGINE*> rows = Engines();
    ASSERT_EQ(rows.size(), 339u);
    ASSERT_EQ(std::size(kNamedRows), 336u);

    // Every row that is not the next named one is a further row; remember which named row it follows.
    std::map<std::string, std::string> furtherAfter;
    size_t next = 0;
    std::string previous;
    for (const SEARCHENGINE* row : rows) {
        const std::string name(Text(row->szname));
        // The bound on next keeps a further row that comes after the last named row from indexing
        // past kNamedRows.
        if (next < std::size(kNamedRows) && name == kNamedRows[next]) {
            ++next;
            previous = name;
        } else {
            // If two further rows followed the same named row, the later one would overwrite the
            // earlier, and the size check below would fail.
            furtherAfter[previous] = name;
        }
    }
    // Every named row must be matched, and in order; a missing or swapped one leaves next short of
    // 336.
    EXPECT_EQ(next, std::size(kNamedRows));
    ASSERT_EQ(furtherAfter.size(), 3u);
    ASSERT_EQ(furtherAfter.count("Ananzi"), 1u);
    ASSERT_EQ(furtherAfter.count("Exalead"), 1u);
    ASSERT_EQ(furtherAfter.count("Mirago"), 1u);

    // The French sites are named after their domains; the other row is a person's first and last name.
    for (const char* engine : {"Exalead", "Mirago"}) {
        // Each of these further rows contains the preceding named row's name, ignoring case, and
        // ends in ".fr". The row found under that name has the country "France".
        const std::string& name = furtherAfter[engine];
        EXPECT_TRUE(ContainsNoCase(name, engine)) << name;
        EXPECT_TRUE(name.ends_with(".fr")) << name;
        EXPECT_EQ(Text(FindEngine(name)->szcountry), "France") << name;
    }
    // This row is checked only by its shape: it has a space, and it sorts between its two
    // neighbours by plain byte comparison.
    const std::string& person = furtherAfter["Ananzi"];
    EXPECT_NE(person.find(' '), std::string::npos) << person;
    EXPECT_GT(person, "Ananzi");
    EXPECT_LT(person, "Anoox");
}

TEST(BuiltinEngines, EndRowIsEmpty)
{
    // Index 339 is the end row, right after the data rows at 0 to 338. Index 29 is the end row of
    // the second table.
    const SEARCHENGINE& end = g_builtinEngines[339];
    EXPECT_EQ(end.szname[0], '\0');
    EXPECT_EQ(end.szurl[0], '\0');
    const PPCENGINE& ppcEnd = g_builtinPPCEngines[29];
    EXPECT_EQ(ppcEnd.szname[0], '\0');
}

TEST(BuiltinEngines, CountryTextsAsStored)
{
    // Country texts are compared exactly as stored, including the trailing blank of one of them;
    // the counts add up to 339, so every row has one of these texts.
    const std::map<std::string, int> expected = {
        {"USA", 226},        {"Germany", 29},     {"United Kingdom", 13}, {"Canda", 7},        {"France", 6},
        {"New Zealand", 6},  {"Switzerland", 6},  {"Netherlands", 5},     {"India", 4},        {"Russia", 4},
        {"Australia", 3},    {"Denmark", 3},      {"Poland", 3},          {"Spain", 3},        {"Belgium", 2},
        {"China", 2},        {"Porland", 2},      {"Austria", 1},         {"Croatia", 1},      {"Hong Kong", 1},
        {"Ireland", 1},      {"Italy", 1},        {"Japanese", 1},        {"Mexico", 1},       {"Romania", 1},
        {"Saudi Arabia", 1}, {"Serbia", 1},       {"Slovakia ", 1},       {"South Africa", 1}, {"South African", 1},
        {"Sweden", 1},       {"Taiwan", 1},
    };
    std::map<std::string, int> counted;
    for (const SEARCHENGINE* row : Engines())
        ++counted[std::string(Text(row->szcountry))];
    // Comparing the maps checks both the key set and each count, so any extra country text fails
    // the test.
    EXPECT_EQ(counted, expected);
}

TEST(BuiltinEngines, RankAndMethodCounts)
{
    // Both maps add up to 339. The ranks give 41+12+25+58+64+71+31+17+18+2, and the methods give
    // 168+3+16+152.
    const std::map<int, int> expectedRanks = {{0, 41}, {1, 12}, {2, 25}, {3, 58}, {4, 64},
                                              {5, 71}, {6, 31}, {7, 17}, {8, 18}, {9, 2}};
    const std::map<int, int> expectedMethods = {
        {SUBMIT_MANUAL, 168}, {SUBMIT_IMAGE, 3}, {SUBMIT_BUTTON, 16}, {SUBMIT_ANYBUTTON, 152}};
    std::map<int, int> ranks, methods;
    for (const SEARCHENGINE* row : Engines()) {
        ++ranks[row->rank];
        ++methods[row->nmethod];
    }
    EXPECT_EQ(ranks, expectedRanks);
    EXPECT_EQ(methods, expectedMethods);
    EXPECT_EQ(NamesWhere([](const SEARCHENGINE& e) { return e.rank == 9; }),
              (std::set<std::string>{"Freefind", "Google"}));
}

TEST(BuiltinEngines, FilledColumnCounts)
{
    // Each case pairs a label for the failure message with a predicate on one row and the number
    // of rows it must match.
    struct Case {
        const char* what;
        bool (*pred)(const SEARCHENGINE&);
        size_t expected;
    };
    // The split of field maps by method gives 42+30+2 = 74, which equals the total, so no row of
    // the image method carries a field map.
    const Case cases[] = {
        {"szcountry", [](const SEARCHENGINE& e) { return e.szcountry[0] != '\0'; }, 339},
        {"szurl", [](const SEARCHENGINE& e) { return e.szurl[0] != '\0'; }, 339},
        {"sztrigger", [](const SEARCHENGINE& e) { return e.sztrigger[0] != '\0'; }, 24},
        {"szsuccess", [](const SEARCHENGINE& e) { return e.szsuccess[0] != '\0'; }, 99},
        {"szalready", [](const SEARCHENGINE& e) { return e.szalready[0] != '\0'; }, 16},
        {"szfieldmap", [](const SEARCHENGINE& e) { return e.szfieldmap[0] != '\0'; }, 74},
        {"szsuccess, manual",
         [](const SEARCHENGINE& e) { return e.szsuccess[0] != '\0' && e.nmethod == SUBMIT_MANUAL; }, 8},
        {"szfieldmap, manual",
         [](const SEARCHENGINE& e) { return e.szfieldmap[0] != '\0' && e.nmethod == SUBMIT_MANUAL; }, 42},
        {"szfieldmap, any button",
         [](const SEARCHENGINE& e) { return e.szfieldmap[0] != '\0' && e.nmethod == SUBMIT_ANYBUTTON; }, 30},
        {"szfieldmap, button",
         [](const SEARCHENGINE& e) { return e.szfieldmap[0] != '\0' && e.nmethod == SUBMIT_BUTTON; }, 2},
    };
    for (const Case& c : cases) {
        size_t n = 0;
        for (const SEARCHENGINE* row : Engines())
            n += c.pred(*row) ? 1 : 0;
        EXPECT_EQ(n, c.expected) << c.what;
    }
}

TEST(BuiltinEngines, ImageAndButtonSitesWithTheirTriggers)
{
    // Exactly three rows use the image method, matching the count of 3 in RankAndMethodCounts.
    EXPECT_EQ(NamesWhere([](const SEARCHENGINE& e) { return e.nmethod == SUBMIT_IMAGE; }),
              (std::set<std::string>{"Abacho CH", "Abacho UK", "Aloha-hawaii"}));

    // Blanks are part of the triggers.
    const std::map<std::string, std::string> buttons = {
        {"Addurl", "Submit URL"},
        {"Amfibi", "Add URL"},
        {"At-la", "SUBMIT"},
        {"Bellnet", "Bei bellnet anmelden"},
        {"Globalspec", "submit2_button.gif"},
        {"Hri", "SEND"},
        {"InternetCruiser", "ADD"},
        {"Josh", " Submit Site "},
        {"Jubii", "SEND"},
        {"Khojbeen", "Add URL to Search Engine"},
        {"Krstarica", "/slike/dodajurl1.gif"},
        {"Scrubtheweb", "Submit URL"},
        {"Susysearch", "sub"},
        {"The-search-site", "Add my URL"},
        {"Walhello", "Suggest a URL"},
        {"Yusearch", " OK "},
    };
    std::map<std::string, std::string> found;
    // Collects the trigger of every button-method row. The map must equal the 16 expected pairs,
    // the 16 counted earlier, and leading and trailing blanks count because Text does not trim.
    for (const SEARCHENGINE* row : Engines()) {
        if (row->nmethod == SUBMIT_BUTTON)
            found[std::string(Text(row->szname))] = Text(row->sztrigger);
    }
    EXPECT_EQ(found, buttons);
}

TEST(BuiltinEngines, OtherTriggers)
{
    struct Case {
        const char* name;
        int method;
        const char* trigger;
    };
    // Rows of other methods that still carry a trigger; the runs of blanks must match character
    // for character.
    const Case cases[] = {
        {"Alexa", SUBMIT_MANUAL, "Crawl My Site"},
        {"MSN", SUBMIT_MANUAL, "     Submit Site     "},
        {"Submit-one", SUBMIT_ANYBUTTON, "  ADD URL  "},
    };
    for (const Case& c : cases) {
        const SEARCHENGINE* row = FindEngine(c.name);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_EQ(row->nmethod, c.method) << c.name;
        EXPECT_EQ(Text(row->sztrigger), c.trigger) << c.name;
    }

    // The image sites click the image whose address contains the trigger.
    for (const char* name : {"Abacho CH", "Abacho UK", "Aloha-hawaii"}) {
        // The image rows' triggers are full http addresses that end in a common image extension.
        const std::string trigger(Text(FindEngine(name)->sztrigger));
        EXPECT_TRUE(trigger.starts_with("http://")) << name;
        EXPECT_TRUE(trigger.ends_with(".gif") || trigger.ends_with(".jpg") || trigger.ends_with(".png")) << name;
    }
    // The Accon sites carry an address template whose query takes the website's URL.
    for (const char* name : {"Accon DE", "Accon UK"}) {
        // These two any-button rows carry an http template, and %URL% must come after the '?',
        // since the search starts at the query position.
        const SEARCHENGINE* row = FindEngine(name);
        EXPECT_EQ(row->nmethod, SUBMIT_ANYBUTTON) << name;
        const std::string trigger(Text(row->sztrigger));
        EXPECT_TRUE(trigger.starts_with("http://")) << name;
        const size_t query = trigger.find('?');
        ASSERT_NE(query, std::string::npos) << name;
        EXPECT_NE(trigger.find("%URL%", query), std::string::npos) << name;
    }
}

TEST(BuiltinEngines, AlreadyListedWordsWithTheirSuccessWords)
{
    struct Words {
        std::string already;
        std::string success;
        bool operator==(const Words&) const = default;
    };
    // The 16 rows that have an already-listed word, matching the count of 16; an empty success
    // text means that row has no success word.
    const std::map<std::string, Words> expected = {
        {"Accon DE", {"angemeldet", ""}},
        {"Ahot", {"allerede", "Tak"}},
        {"Aloha-hawaii", {"This url is already in our database.", ""}},
        {"Intelseek", {"Thank-you", "Congratulations"}},
        {"Knowbe", {"already", "Thank you"}},
        {"Mj12search", {"filter", "ACCEPTED"}},
        {"MSN", {"only one url per site", ""}},
        {"Searchengine", {" been submitted", "submitted"}},
        {"Searchuk", {"been submitted", "been submitted"}},
        {"Suchbiene", {"schon", "Anmeldung"}},
        {"Suchmir", {"schon", "erhalten"}},
        {"Suchnase", {"schon", "Wir"}},
        {"Suchreport", {"Bearbeitungsliste", "Seite "}},
        {"Sujada", {"schon", "erfolgreich"}},
        {"Szukacz", {"strone", "Nie"}},
        {"ZenSearch", {"a", "You"}},
    };
    std::map<std::string, Words> found;
    for (const SEARCHENGINE* row : Engines()) {
        if (row->szalready[0] != '\0')
            found[std::string(Text(row->szname))] = {std::string(Text(row->szalready)), std::string(Text(row->szsuccess))};
    }
    // Sizes are compared before the loop because found[name] inserts an empty entry for any name
    // that is missing, which would otherwise hide a row that is not there.
    EXPECT_EQ(found.size(), expected.size());
    for (const auto& [name, words] : expected) {
        EXPECT_EQ(found[name].already, words.already) << name;
        EXPECT_EQ(found[name].success, words.success) << name;
    }
}

TEST(BuiltinEngines, SuccessWords)
{
    // Chosen rows with their success words, including single-letter ones, checked exactly as
    // stored.
    const std::pair<const char*, const char*> cases[] = {
        {"Allestra", "Thank You"},
        {"Amidalla", "thank you very"},
        {"Bellnet", "Die Seite"},
        {"Biveroo", "Vielen Dank"},
        {"Caloga ES", "Gracias"},
        {"Cdnbusinessdirectory", "Resource Added"},
        {"Entireweb", "confirm your submission"},
        {"InternetCruiser", "been submited for"},
        {"Jblue", "was submited"},
        {"Jdgo", "submit.php"},
        {"Meet", "Anmeldung erfolgreich"},
        {"Online-favoriten", "Vorschlag angenommen"},
        {"Rambler", "h"},
        {"411find", "a"},
    };
    for (const auto& [name, success] : cases) {
        const SEARCHENGINE* row = FindEngine(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(Text(row->szsuccess), success) << name;
    }
    // Exactly the eight manual rows that have a success word, matching the count of 8 in
    // FilledColumnCounts.
    EXPECT_EQ(NamesWhere([](const SEARCHENGINE& e) { return e.szsuccess[0] != '\0' && e.nmethod == SUBMIT_MANUAL; }),
              (std::set<std::string>{"Allessucher", "Clevelandsearch", "Eudip", "Indiamart", "Miko", "Mozdex",
                                     "Webc-i", "Webmasterfind"}));
}

TEST(BuiltinEngines, TellingFieldMapsByteForByte)
{
    // Field maps checked exactly as stored, whatever their separators, including keys without '&'
    // and entries without a closing ';'.
    const std::pair<const char*, const char*> cases[] = {
        {"Agriserve", "&business;TITLE;&street;ADDRESS;&town;CITY;&state;COUNTRY;&website;URL;&details;NOTES;"},
        {"AsianNet",
         "&Product;DQ;&Contact;NAME;&Sitename;COMPANY;&Point;KEYWORD;&Introduce;NOTE;&Fax;PHONE;&JOB;EMAIL;"},
        {"Cmpcmm", "&Dsc;DQ;&Eml;EMAIL;&Org;TITLE;&Cnt;NAME;&Adr;ADDRESS;&Cty;CITY;&Cou;COUNTRY"},
        {"Coolsite", "&phone;TELPHONE;&Why Cool;DESCRIPT;"},
        {"Businessdigests", "&[]PDetail1;DQ;"},
        {"Hollisny", "&Contact:NAME"},
        {"Kompass", "&requiredcompanyname;TITLE;requiredaddress;COUNTRY;"},
        {"Josh", "&PW;PASSWORD;&PW2;PASSWORD;&Hint;TITLE;&SiteName;TITLE;"},
        {"Wikidweb", "&wpName;USER;&wpRetype;PASSWORD;&wpRealName;NAME;"},
        {"Xomreviews", "&txtURL;DOMAINSERVER;"},
        {"Thefoodworld",
         "&web;URL;&contacto;NAME;&empresa;TITLE;&direccion;ADDRESS;&localidad;CITY;&cp;ZIP;&pais;COUNTRY;"
         "&telefono;PHONE;"},
        {"Zeezo", "&NAME;TITLE;&FLD_PWD;PASSWORD;&FLD_AD;ADDRESS;&FLD_TE;PHONE;&FLD_EM;EMAIL;&FLD_WS;URL;&FLD_DS;NOTES;"},
    };
    for (const auto& [name, map] : cases) {
        const SEARCHENGINE* row = FindEngine(name);
        ASSERT_NE(row, nullptr) << name;
        EXPECT_EQ(Text(row->szfieldmap), map) << name;
        // Byte for byte: the padding after the text is all NUL.
        const size_t len = std::strlen(map);
        for (size_t i = len; i < sizeof row->szfieldmap; ++i)
            ASSERT_EQ(row->szfieldmap[i], '\0') << name << " byte " << i;
    }
}

TEST(BuiltinEngines, FieldMapItemWords)
{
    // The 20 allowed item words; the set equality at the end means each is used by some row and no
    // other word appears after a key.
    const std::set<std::string> itemWords = {"TITLE",    "URL",     "NAME",        "NOTES",    "DQ",
                                             "KEYWORD",  "EMAIL",   "DESCRIPT",    "ADDRESS",  "COUNTRY",
                                             "DESCRIPTION", "CITY", "PHONE",       "ZIP",      "PASSWORD",
                                             "COMPANY",  "TELPHONE", "NOTE",       "USER",     "DOMAINSERVER"};
    std::set<std::string> used;
    for (const SEARCHENGINE* row : Engines()) {
        // Tokens split as the engine reads them; the token after a field key is the item word.
        std::vector<std::string> tokens;
        std::string token;
        // A ';' is appended so the last token is flushed even when the map lacks a closing ';'.
        // Tokens of one character are dropped, so for example "&web;URL;&cp;ZIP;" yields the pairs
        // (&web, URL) and (&cp, ZIP).
        for (char ch : std::string(Text(row->szfieldmap)) + ";") {
            if (ch == ';' || ch == '\t' || ch == '\n') {
                if (token.size() > 1)
                    tokens.push_back(token);
                token.clear();
            } else {
                token += ch;
            }
        }
        // Only a token that starts with '&' takes the next token as its item word, and i then
        // skips past that word. In "requiredaddress;COUNTRY;" neither token is checked, and
        // "&Contact:NAME" stays one token with nothing after it.
        for (size_t i = 0; i + 1 < tokens.size(); ++i) {
            if (tokens[i][0] != '&')
                continue;
            EXPECT_EQ(itemWords.count(tokens[i + 1]), 1u) << Text(row->szname) << ": " << tokens[i + 1];
            used.insert(tokens[i + 1]);
            ++i;
        }
    }
    EXPECT_EQ(used, itemWords);
}

TEST(BuiltinEngines, SitesWithNameCorrectionsHaveNoFieldMap)
{
    // A field map switches the engine's built-in name corrections off, so these sites must not carry one.
    for (const SEARCHENGINE* row : Engines()) {
        const std::string name(Text(row->szname));
        // Built once, on the first pass of the loop; besides the names listed, any name containing
        // the tested substring must also have an empty field map.
        static const std::set<std::string> corrected = {
            "Jubii",  "Bellnet", "Clickey",  "Fybersearch", "Jdgo",       "InternetCruiser", "About-australia",
            "Bestnetcraft", "At-la", "Onekey", "SearchCH", "Suchnase", "Truesearch", "2-surf"};
        if (corrected.count(name) || name.find("Google") != std::string::npos) {
            EXPECT_EQ(row->szfieldmap[0], '\0') << name;
        }
    }
}

TEST(BuiltinEngines, NamesAreKeysExceptTheTwoTechnoratiRows)
{
    std::map<std::string, std::vector<const SEARCHENGINE*>> byName;
    for (const SEARCHENGINE* row : Engines())
        byName[std::string(Text(row->szname))].push_back(row);
    // 338 distinct names over 339 rows means exactly one name appears twice.
    EXPECT_EQ(byName.size(), 338u);
    for (const auto& [name, rows] : byName) {
        if (name == "Technorati") {
            ASSERT_EQ(rows.size(), 2u);
            EXPECT_NE(rows[0], rows[1]);
            // The two rows have different addresses, but memcmp over the whole struct, padding
            // included, finds them identical byte for byte.
            EXPECT_EQ(std::memcmp(rows[0], rows[1], sizeof(SEARCHENGINE)), 0);
        } else {
            EXPECT_EQ(rows.size(), 1u) << name;
        }
    }
}

namespace {

// A text field holds valid UTF-8 text, NUL-terminated within its width and padded with NUL bytes.
template <size_t N>
void ExpectField(const char (&field)[N], const std::string& row, const char* column)
{
    // A field with no NUL anywhere within its N bytes fails. Otherwise every byte after the first
    // NUL must be NUL, and the text before it must be valid UTF-8.
    const void* nul = std::memchr(field, '\0', N);
    // ASSERT in a void helper returns only from the helper, so the caller goes on to check the
    // next field.
    ASSERT_NE(nul, nullptr) << row << " " << column << " is not terminated";
    const size_t len = static_cast<const char*>(nul) - field;
    for (size_t i = len; i < N; ++i)
        ASSERT_EQ(field[i], '\0') << row << " " << column << " padding byte " << i;
    EXPECT_TRUE(IsValidUtf8(std::string_view(field, len))) << row << " " << column;
}

}  // namespace

TEST(BuiltinEngines, FieldsAreTerminatedAndRuntimeFieldsEmpty)
{
    for (const SEARCHENGINE* row : Engines()) {
        const std::string name(Text(row->szname));
        ExpectField(row->szname, name, "szname");
        ExpectField(row->szcountry, name, "szcountry");
        ExpectField(row->szurl, name, "szurl");
        ExpectField(row->sztrigger, name, "sztrigger");
        ExpectField(row->szsuccess, name, "szsuccess");
        ExpectField(row->szalready, name, "szalready");
        ExpectField(row->reserved1, name, "reserved");
        ExpectField(row->szfieldmap, name, "szfieldmap");
        ExpectField(row->szstate, name, "szstate");
        ExpectField(row->szerrormsg, name, "szerrormsg");
        EXPECT_EQ(row->reserved1[0], '\0') << name;
        EXPECT_EQ(row->szstate[0], '\0') << name;
        EXPECT_EQ(row->szerrormsg[0], '\0') << name;
        EXPECT_EQ(row->reserved2, 0) << name;
        EXPECT_EQ(row->reserved3, 0) << name;
        EXPECT_EQ(row->hnotify, 0u) << name;
        EXPECT_TRUE(Text(row->szurl).starts_with("http://")) << name;
    }
    // The second table has only three text fields to check.
    for (const PPCENGINE* row : PPCEngines()) {
        const std::string name(Text(row->szname));
        ExpectField(row->szname, name, "szname");
        ExpectField(row->szcountry, name, "szcountry");
        ExpectField(row->szurl, name, "szurl");
        EXPECT_TRUE(Text(row->szurl).starts_with("http://")) << name;
    }
}

TEST(BuiltinPPCEngines, RowsInOrder)
{
    // A null name stands for a country site of the engine named in `family`.
    struct Row {
        const char* name;
        const char* family;
        const char* country;
        int rank;
    };
    // The 29 expected rows in table order, matching the 29 rows before the end row.
    const Row expected[] = {
        {"Google", nullptr, "USA", 10},
        {"Yahoo", nullptr, "USA", 9},
        {"MSN", nullptr, "USA", 8},
        {"411web", nullptr, "USA", 9},
        {"7Search", nullptr, "USA", 5},
        {"Baidu", nullptr, "China", 7},
        {"Brainfox", nullptr, "USA", 4},
        {"Enhance", nullptr, "USA", 6},
        {"Epilot", nullptr, "USA", 4},
        {"Espotting", nullptr, "Sweden", 4},
        {"Goclick", nullptr, "USA", 5},
        {"Kanoodle", nullptr, "USA", 7},
        {"Looksmart", nullptr, "USA", 7},
        {nullptr, "Mirago", "Germany", 5},
        {nullptr, "Mirago", "France", 4},
        {nullptr, "Mirago", "United Kingdom", 5},
        {"Miva", nullptr, "USA", 6},
        {nullptr, "Miva", "Germany", 5},
        {nullptr, "Miva", "SPlash", 6},
        {nullptr, "Miva", "France", 6},
        {nullptr, "Miva", "Italy", 6},
        {nullptr, "Miva", "United Kingdom", 5},
        {nullptr, "Qualigo", "Austra", 5},
        {nullptr, "Qualigo", "Switzerland", 5},
        {nullptr, "Qualigo", "Germany", 5},
        {nullptr, "Qualigo", "Netherlands", 5},
        {"Splut", nullptr, "United Kingdom", 3},
        {"Search123", nullptr, "USA", 3},
        {"Searchfeed", nullptr, "USA", 3},
    };
    const std::vector<const PPCENGINE*> rows = PPCEngines();
    ASSERT_EQ(rows.size(), std::size(expected));
    std::set<std::string> names;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& e = expected[i];
        const std::string name(Text(rows[i]->szname));
        // A named row must match exactly; a country site's name must start with its family and
        // contain a dot.
        if (e.name) {
            EXPECT_EQ(name, e.name) << "row " << i;
        } else {
            // Country sites are named after their domains.
            EXPECT_TRUE(name.starts_with(e.family)) << name;
            EXPECT_NE(name.find('.'), std::string::npos) << name;
        }
        EXPECT_EQ(Text(rows[i]->szcountry), e.country) << name;
        EXPECT_EQ(rows[i]->nrank, e.rank) << name;
        names.insert(name);
    }
    // The set of names is as large as the row list, so no two rows share a name.
    EXPECT_EQ(names.size(), rows.size());
}
