/*
 * Exercises reading page snapshots, later text batches and apply results from JSON, and the
 * decisions recorded on snapshot elements. A snapshot is parsed with ParsePageSnapshot, its
 * elements are changed through IFormElement or directly, and BuildDecisionsJson turns those
 * changes into an array of entries keyed by document position. Texts read later arrive as
 * CPageTexts and are merged with MergeTexts, which moves listed elements to new positions through
 * the remap and inserts new elements in position order. Malformed or contradicting input must fail
 * with an error and leave the target empty or unchanged.
 */
#include "platform/PageSnapshot.h"

#include "platform/Json.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A valid version-2 snapshot covering 20 document positions, of which 8 elements are listed. Each
// element's t indexes into texts, the SELECT has three options with sel 1, and the last element
// carries an unknown future field that parsing must tolerate.
const char kSnapshot[] = R"({"v":2,"id":7,"url":"http://127.0.0.1/form","title":"Form","html":true,
 "shape":"document","truncated":false,"count":20,"total":20,"textFrom":0,"textTo":20,
 "texts":["Whole page","","Send"],
 "elements":[
  {"i":0,"tag":"HTML","t":0},
  {"i":1,"tag":"HEAD","t":1},
  {"i":5,"tag":"INPUT","name":"url","type":"text","value":"http://","src":"","t":1},
  {"i":6,"tag":"TEXTAREA","name":"desc","value":"old","t":1},
  {"i":7,"tag":"SELECT","name":"cat","type":"select-one","value":"B","opts":["A","B","C"],"sel":1,"t":0},
  {"i":9,"tag":"A","name":"","href":"http://127.0.0.1/next","t":2},
  {"i":10,"tag":"IMG","name":"logo","src":"http://127.0.0.1/logo.png","t":1},
  {"i":19,"tag":"INPUT","name":"go","type":"submit","value":"Send","src":"","t":2,"future":{"x":[1]}}
 ]})";

// EXPECT_TRUE records a failure with the parser's error but does not stop the test, so a bad input
// still returns whatever the parser left in s.
CPageSnapshot MustParse(const std::string& json)
{
    CPageSnapshot s;
    std::string error;
    EXPECT_TRUE(ParsePageSnapshot(json, s, &error)) << error;
    return s;
}

TEST(PageSnapshot, ReadsHeaderAndElements)
{
    const CPageSnapshot s = MustParse(kSnapshot);
    EXPECT_EQ(s.GetId(), 7);
    EXPECT_EQ(s.GetUrl(), "http://127.0.0.1/form");
    EXPECT_EQ(s.GetTitle(), "Form");
    EXPECT_TRUE(s.IsHtml());
    EXPECT_TRUE(s.HasTexts());
    EXPECT_FALSE(s.IsTruncated());
    EXPECT_EQ(s.GetDocumentElementCount(), 20);
    // Elements() holds only the 8 listed entries while the document count is 20, so vector indices
    // and document positions differ.
    ASSERT_EQ(s.Elements().size(), 8u);

    const auto& root = s.Elements()[0];
    EXPECT_EQ(root.GetPosition(), 0);
    EXPECT_EQ(root.GetTag(), "HTML");
    EXPECT_EQ(root.GetText(), "Whole page");

    const auto& input = s.Elements()[2];
    EXPECT_EQ(input.GetPosition(), 5);
    EXPECT_EQ(input.GetName(), "url");
    EXPECT_EQ(input.GetType(), "text");
    EXPECT_EQ(input.GetValue(), "http://");

    const auto& area = s.Elements()[3];
    // The TEXTAREA entry has no type field, and GetType gives an empty string rather than a
    // default.
    EXPECT_EQ(area.GetType(), ""); // a text area has no type for the rules

    const auto& list = s.Elements()[4];
    EXPECT_EQ(list.GetOptionCount(), 3);
    EXPECT_EQ(list.GetOptionText(2), "C");
    // Option indices outside 0..2 give an empty string instead of failing.
    EXPECT_EQ(list.GetOptionText(3), "");
    EXPECT_EQ(list.GetOptionText(-1), "");
    EXPECT_EQ(list.GetSelectedIndex(), 1);
    // Several elements may share one texts entry; both the SELECT and HTML have t 0.
    EXPECT_EQ(list.GetText(), "Whole page"); // shared text

    EXPECT_EQ(s.Elements()[5].GetHref(), "http://127.0.0.1/next");
    EXPECT_EQ(s.Elements()[6].GetSrc(), "http://127.0.0.1/logo.png");
    EXPECT_EQ(s.Elements()[7].GetText(), "Send");
}

TEST(PageSnapshot, WithoutTextsElementsHaveNone)
{
    // textFrom equals textTo, so no position has known text and the element, which has no t,
    // reports none.
    const CPageSnapshot s = MustParse(R"({"v":2,"id":1,"url":"","title":"","html":false,"shape":"forms","truncated":true,
        "count":3,"total":3,"textFrom":0,"textTo":0,"texts":[],"elements":[{"i":2,"tag":"INPUT"}]})");
    EXPECT_FALSE(s.HasTexts());
    EXPECT_FALSE(s.TextKnownAt(0));
    // The end position follows count, 3, even though only one element is listed.
    EXPECT_EQ(s.GetEndPosition(), 3);
    EXPECT_FALSE(s.IsHtml());
    EXPECT_TRUE(s.IsTruncated());
    ASSERT_EQ(s.Elements().size(), 1u);
    EXPECT_FALSE(s.Elements()[0].HasText());
    EXPECT_EQ(s.Elements()[0].GetText(), "");
    // Without sel, a list reports -1 as its selected index.
    EXPECT_EQ(s.Elements()[0].GetSelectedIndex(), -1);
}

TEST(PageSnapshot, RecordsDecisionsAndBuildsTheApplyArgument)
{
    CPageSnapshot s = MustParse(kSnapshot);
    EXPECT_FALSE(s.HasDecisions());
    auto& input = s.Elements()[2];
    IFormElement& asRules = input;
    // The embedded quotes check that the value is escaped when the decisions JSON is built and
    // that it survives the round trip.
    asRules.SetValue("http://my.site/\"x\"");
    EXPECT_EQ(asRules.GetValue(), "http://my.site/\"x\""); // the rules read back what they wrote

    auto& list = s.Elements()[4];
    // Index 5 is beyond the three options, so nothing is stored and GetNewSelection stays -1.
    list.SelectOption(5);  // outside the options: ignored
    EXPECT_EQ(list.GetNewSelection(), -1);
    list.SelectOption(2);
    auto& button = s.Elements()[7];
    button.SetValue("Full Name");
    button.Click();
    EXPECT_TRUE(s.HasDecisions());

    CJsonValue decisions;
    // Entries follow element order, with the input at 5, the list at 7 and the button at 19;
    // untouched elements add no entry.
    ASSERT_TRUE(ParseJson(BuildDecisionsJson(s), decisions));
    ASSERT_TRUE(decisions.IsArray());
    ASSERT_EQ(decisions.GetArray().size(), 3u);
    const auto& d0 = decisions.GetArray()[0];
    // Each entry names its element by document position i, not by its index in Elements().
    EXPECT_EQ(d0.Find("i")->GetNumber(), 5);
    EXPECT_EQ(d0.Find("tag")->GetString(), "INPUT");
    EXPECT_EQ(d0.Find("v")->GetString(), "http://my.site/\"x\"");
    // An entry carries v only when a value was set and o only when an option was chosen.
    EXPECT_EQ(d0.Find("o"), nullptr);
    const auto& d1 = decisions.GetArray()[1];
    EXPECT_EQ(d1.Find("i")->GetNumber(), 7);
    EXPECT_EQ(d1.Find("o")->GetNumber(), 2);
    EXPECT_EQ(d1.Find("v"), nullptr);
    const auto& d2 = decisions.GetArray()[2];
    EXPECT_EQ(d2.Find("i")->GetNumber(), 19);
    EXPECT_EQ(d2.Find("v")->GetString(), "Full Name");
    // A click shows as c 1 beside any value set on the same element.
    EXPECT_EQ(d2.Find("c")->GetNumber(), 1);

    // A freshly parsed snapshot with no decisions yields an empty array.
    EXPECT_EQ(BuildDecisionsJson(MustParse(kSnapshot)), "[]");
}

// Replaces the first occurrence of what in the good snapshot.
std::string Mutate(const std::string& what, const std::string& with)
{
    std::string s = kSnapshot;
    const auto at = s.find(what);
    EXPECT_NE(at, std::string::npos) << what;
    // Only the first match changes, so patterns are chosen to be unique, such as "t":2,"future" to
    // reach the last element rather than the link's "t":2.
    return s.replace(at, what.size(), with);
}

TEST(PageSnapshot, RejectsWrongShapes)
{
    // Each case breaks one rule: wrong top-level type, a version other than 2, a missing required
    // field, an id that is negative, too large or not a number, a field of the wrong type, a count
    // too small to hold position 19, a text index outside texts, positions not rising or not
    // integers, an empty or null tag, sel outside the options, an unknown shape, or a text range
    // that does not fit the elements or the document.
    const std::string bad[] = {
        "[]",
        "null",
        Mutate("\"v\":2", "\"v\":1"),
        Mutate("\"v\":2,", ""),
        Mutate("\"id\":7", "\"id\":-1"),
        Mutate("\"id\":7", "\"id\":1e30"),
        Mutate("\"id\":7", "\"id\":\"7\""),
        Mutate("\"url\":\"http://127.0.0.1/form\"", "\"url\":5"),
        Mutate("\"html\":true", "\"html\":1"),
        Mutate("\"count\":20", "\"count\":19"),              // position 19 is outside
        Mutate("\"count\":20", "\"count\":99999999999"),
        Mutate("\"texts\":[\"Whole page\",\"\",\"Send\"]", "\"texts\":[\"Whole page\",\"\",3]"),
        Mutate("\"texts\":[\"Whole page\",\"\",\"Send\"]", "\"texts\":{}"),
        Mutate("\"elements\":[", "\"elements\":{\"x\":["),
        Mutate("{\"i\":0,\"tag\":\"HTML\",\"t\":0}", "7"),
        Mutate("{\"i\":0,\"tag\":\"HTML\",\"t\":0}", "{\"tag\":\"HTML\",\"t\":0}"),
        Mutate("\"i\":1,", "\"i\":0,"),                       // not rising
        Mutate("\"i\":5,", "\"i\":1,"),
        Mutate("\"i\":1,", "\"i\":1.5,"),
        Mutate("\"tag\":\"HEAD\"", "\"tag\":\"\""),
        Mutate("\"tag\":\"HEAD\"", "\"tag\":null"),
        Mutate("\"name\":\"url\"", "\"name\":[\"url\"]"),
        Mutate("\"opts\":[\"A\",\"B\",\"C\"]", "\"opts\":[\"A\",null]"),
        Mutate("\"opts\":[\"A\",\"B\",\"C\"]", "\"opts\":\"ABC\""),
        Mutate("\"sel\":1", "\"sel\":3"),
        Mutate("\"sel\":1", "\"sel\":-2"),
        Mutate("\"sel\":1", "\"sel\":1e308"),
        Mutate("\"t\":2,\"future\"", "\"t\":3,\"future\""),  // no such text
        Mutate("\"t\":2,\"future\"", "\"t\":-1,\"future\""),
        Mutate("\"textTo\":20", "\"textTo\":19"),              // a text outside the positions read
        Mutate("\"textTo\":20", "\"textTo\":21"),              // beyond the document
        Mutate("\"textFrom\":0", "\"textFrom\":21"),
        Mutate("\"textFrom\":0,", ""),
        Mutate("\"texts\":[\"Whole page\",\"\",\"Send\"],", ""),
        Mutate("\"shape\":\"document\"", "\"shape\":\"all\""),
        Mutate("\"shape\":\"document\",", ""),
        Mutate("\"total\":20", "\"total\":-1"),
    };
    for (const auto& json : bad) {
        // Each attempt starts from a filled snapshot, so the checks below show that a failure
        // clears it rather than merely leaving it untouched.
        CPageSnapshot s = MustParse(kSnapshot);
        std::string error;
        EXPECT_FALSE(ParsePageSnapshot(json, s, &error)) << json;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(s.Elements().empty()); // nothing half-read is left behind
        EXPECT_EQ(s.GetId(), 0);
    }
}

TEST(PageSnapshot, SurvivesTruncatedAndHostileText)
{
    const std::string good = kSnapshot;
    // Every proper prefix of the good text must fail, from the empty string up to one character
    // short.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        CPageSnapshot s;
        EXPECT_FALSE(ParsePageSnapshot(good.substr(0, cut), s)) << cut;
    }
    // Arbitrary bytes that are not valid JSON must be refused without crashing.
    std::string garbage;
    for (int i = 0; i < 5000; ++i)
        garbage += static_cast<char>((i * 7919) % 256);
    CPageSnapshot s;
    EXPECT_FALSE(ParsePageSnapshot(garbage, s));

    std::string deep = "{\"v\":2,\"id\":1,\"url\":\"\",\"title\":\"\",\"html\":true,\"shape\":\"document\",\"textFrom\":0,\"textTo\":0,"
                       "\"texts\":[],\"truncated\":false,\"count\":1,\"total\":1,\"elements\":[{\"i\":0,\"tag\":\"A\",\"x\":";
    // 50000 unclosed brackets inside an element must be refused rather than crash the test.
    deep += std::string(50000, '[');
    EXPECT_FALSE(ParsePageSnapshot(deep, s));
}

TEST(PageSnapshot, TextsReadLaterAreMergedInDocumentOrder)
{
    // A snapshot of the form elements alone, numbered among themselves (one more: elements follow).
    CPageSnapshot s = MustParse(R"({"v":2,"id":9,"url":"","title":"","html":true,"shape":"forms","truncated":false,
        "count":4,"total":12,"textFrom":0,"textTo":0,"texts":[],"elements":[
        {"i":0,"tag":"INPUT","name":"url"},{"i":1,"tag":"INPUT","name":"go"},{"i":2,"tag":"A","href":"x"}]})");
    // Clicking before the merge lets the test check that decisions survive the renumbering.
    s.Elements()[1].Click();
    EXPECT_FALSE(s.IsRootOnly());
    // This forms snapshot knows no text, and its end is its own count, 4, not the document's 12.
    EXPECT_FALSE(s.TextKnownAt(2));
    EXPECT_EQ(s.GetEndPosition(), 4);

    // The texts after the button, with the elements' document positions.
    CPageTexts texts;
    std::string error;
    // remap gives the listed elements' new positions in order (0 to 3, 1 to 5, 2 to 8), renumbered
    // 10 becomes the snapshot id, and the texts cover positions 6 up to 12.
    ASSERT_TRUE(ParsePageTexts(R"({"v":2,"id":9,"stale":false,"truncated":false,"remap":[3,5,8],"renumbered":10,"count":12,
        "from":6,"to":12,"texts":["Thank you","Link"],
        "elements":[{"i":7,"tag":"P","t":0},{"i":8,"tag":"A","t":1},{"i":9,"tag":"SPAN","t":1}]})",
                               texts, &error)) << error;
    ASSERT_TRUE(s.MergeTexts(texts));
    // Result: the two INPUTs moved to 3 and 5, the new P at 7, the listed link moved to 8 and
    // merged with the incoming A there, and the new SPAN at 9, all sorted by position.
    const std::vector<std::pair<int, std::string>> expected = {
        {3, "INPUT"}, {5, "INPUT"}, {7, "P"}, {8, "A"}, {9, "SPAN"}};
    ASSERT_EQ(s.Elements().size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(s.Elements()[k].GetPosition(), expected[k].first);
        EXPECT_EQ(s.Elements()[k].GetTag(), expected[k].second);
    }
    EXPECT_EQ(s.GetDocumentElementCount(), 12);
    EXPECT_EQ(s.GetEndPosition(), 12);
    EXPECT_EQ(s.GetId(), 10);                      // the apply script finds the snapshot numbered anew
    EXPECT_TRUE(s.Elements()[1].IsClicked());      // decisions made before stay
    EXPECT_FALSE(s.Elements()[1].HasText());
    EXPECT_EQ(s.Elements()[2].GetText(), "Thank you");
    EXPECT_EQ(s.Elements()[3].GetHref(), "x");     // a listed element keeps what it had and gains its text
    EXPECT_EQ(s.Elements()[3].GetText(), "Link");
    // Position 5 lies before from 6, so its text stays unknown, while 6 through 11 were read.
    EXPECT_FALSE(s.TextKnownAt(5));
    EXPECT_TRUE(s.TextKnownAt(6));                  // read, and left out: no text could matter there
    EXPECT_TRUE(s.TextKnownAt(11));
    CJsonValue decisions;
    ASSERT_TRUE(ParseJson(BuildDecisionsJson(s), decisions));
    EXPECT_EQ(decisions.GetArray()[0].Find("i")->GetNumber(), 5);   // the click goes by the new position

    // Texts of another snapshot, or that contradict it, change nothing.
    struct Case {
        const char* name;
        const char* json;
    } refused[] = {
        {"other snapshot", R"({"v":2,"id":8,"stale":false,"truncated":false,"remap":[3,5],"renumbered":10,"count":12,"from":6,"to":12,"texts":[],"elements":[]})"},
        {"stale", R"({"v":2,"id":9,"stale":true,"truncated":false,"from":0,"to":0,"texts":[],"elements":[]})"},
        {"other elements", R"({"v":2,"id":9,"stale":false,"truncated":false,"remap":[3],"renumbered":10,"count":12,"from":6,"to":12,"texts":[],"elements":[]})"},
        {"order changed", R"({"v":2,"id":9,"stale":false,"truncated":false,"remap":[5,3],"renumbered":10,"count":12,"from":6,"to":12,"texts":[],"elements":[]})"},
        {"another tag at a listed place", R"({"v":2,"id":9,"stale":false,"truncated":false,"remap":[3,5],"renumbered":10,"count":12,"from":4,"to":12,
            "texts":["x"],"elements":[{"i":5,"tag":"IMG","t":0}]})"},
    };
    // Each refused case runs against a fresh two-element snapshot: another id, a stale answer, a
    // remap of the wrong length, a remap out of order, or a different tag at a remapped position.
    // Afterwards the elements, positions and count must be exactly as parsed.
    for (const auto& c : refused) {
        CPageSnapshot copy = MustParse(R"({"v":2,"id":9,"url":"","title":"","html":true,"shape":"forms","truncated":false,
            "count":3,"total":12,"textFrom":0,"textTo":0,"texts":[],"elements":[{"i":0,"tag":"INPUT"},{"i":1,"tag":"INPUT"}]})");
        CPageTexts t;
        // Each of these parses on its own; only MergeTexts, comparing against the snapshot,
        // refuses it.
        ASSERT_TRUE(ParsePageTexts(c.json, t, &error)) << c.name << ": " << error;
        EXPECT_FALSE(copy.MergeTexts(t)) << c.name;
        EXPECT_EQ(copy.Elements().size(), 2u) << c.name;
        EXPECT_EQ(copy.Elements()[1].GetPosition(), 1) << c.name;
        EXPECT_EQ(copy.GetDocumentElementCount(), 3) << c.name;
    }
}

TEST(PageSnapshot, RejectsTextsOfTheWrongShape)
{
    // Positions 7 and 9 lie inside from 6 to 12, and each has a t into the two texts.
    const std::string good = R"({"v":2,"id":9,"stale":false,"truncated":false,"remap":[1,4],"renumbered":10,"count":12,"from":6,"to":12,)"
                             R"("texts":["a","b"],"elements":[{"i":7,"tag":"P","t":0},{"i":9,"tag":"B","t":1}]})";
    CPageTexts t;
    ASSERT_TRUE(ParsePageTexts(good, t));
    ASSERT_EQ(t.Entries().size(), 2u);
    EXPECT_EQ(*t.Entries()[1].text, "b");
    EXPECT_EQ(t.GetRemap(), (std::vector<int>{1, 4}));
    // Each variant breaks one rule: an element outside from..to, positions not rising, a t that is
    // missing or out of range, to before from, count below to, a negative remap entry, a non-stale
    // answer without remap or renumbered, a stale answer that still carries data, another version,
    // or an empty tag.
    const std::pair<std::string, std::string> bad[] = {
        {"\"i\":7", "\"i\":5"},                 // before the range
        {"\"i\":9", "\"i\":12"},                // after it
        {"\"i\":9", "\"i\":7"},                 // not rising
        {"\"t\":1", "\"t\":2"},                 // no such text
        {",\"t\":1", ""},                       // no text at all
        {"\"to\":12", "\"to\":5"},
        {"\"count\":12", "\"count\":11"},       // the texts reach beyond the document
        {"\"remap\":[1,4]", "\"remap\":[1,-4]"},
        {"\"remap\":[1,4],", ""},               // answers that are not stale renumber the snapshot
        {"\"renumbered\":10,", ""},
        {"\"stale\":false", "\"stale\":true"},  // stale answers carry nothing
        {"\"v\":2", "\"v\":1"},
        {"\"tag\":\"B\"", "\"tag\":\"\""},
    };
    for (const auto& [what, with] : bad) {
        std::string json = good;
        json.replace(json.find(what), what.size(), with);
        EXPECT_FALSE(ParsePageTexts(json, t)) << json;
        // A failed parse leaves no entries, even though the same object held two from the good
        // parse.
        EXPECT_TRUE(t.Entries().empty());
    }
}

TEST(PageSnapshot, ReadsTheApplyResult)
{
    ApplyResult r;
    ASSERT_TRUE(ParseApplyResult(R"({"stale":false,"applied":3,"skipped":1,"clicked":true})", r));
    EXPECT_FALSE(r.stale);
    EXPECT_EQ(r.applied, 3);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_TRUE(r.clicked);
    EXPECT_TRUE(r.lines.empty());
    ASSERT_TRUE(ParseApplyResult(R"({"stale":false,"applied":1,"skipped":0,"clicked":true,"lines":["Thank you","a\u00e9"]})", r));
    EXPECT_EQ(r.lines, (std::vector<std::string>{"Thank you", "a\xC3\xA9"}));
    // lines must be an array of strings, not a single string.
    EXPECT_FALSE(ParseApplyResult(R"({"stale":false,"applied":1,"skipped":0,"clicked":true,"lines":"Thank you"})", r));
    EXPECT_FALSE(ParseApplyResult(R"({"stale":false,"applied":1,"skipped":0,"clicked":true,"lines":["a",1]})", r));
    // The failure on a mixed array also clears the lines filled by the previous call.
    EXPECT_TRUE(r.lines.empty());
    // Counts must not be negative, and stale must be present and a boolean.
    EXPECT_FALSE(ParseApplyResult(R"({"stale":false,"applied":-3,"skipped":1,"clicked":true})", r));
    EXPECT_FALSE(ParseApplyResult(R"({"stale":"no","applied":3,"skipped":1,"clicked":true})", r));
    EXPECT_FALSE(ParseApplyResult(R"({"applied":3,"skipped":1,"clicked":true})", r));
    EXPECT_FALSE(ParseApplyResult("{\"stale\":tr", r));
    // After the truncated answer, applied reads 0 rather than the 1 from an earlier successful
    // call.
    EXPECT_EQ(r.applied, 0);
}

} // namespace
