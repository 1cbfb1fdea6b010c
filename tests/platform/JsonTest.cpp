/*
 * Tests the JSON reader and the quoter. The reader builds CJsonValue trees that are looked up by
 * key. It decodes escapes to UTF-8, putting replacement characters where input is invalid. It
 * rejects malformed text with an error message and a cleared result, and it stops at a nesting
 * limit set through JsonLimits. Integers are read with range checks, and strings round-trip
 * through JsonQuote. MustParse reports the parser's error text as a test failure but still returns
 * the value, so the checks after it still run.
 */
#include "platform/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

CJsonValue MustParse(const std::string& text)
{
    CJsonValue v;
    std::string error;
    EXPECT_TRUE(ParseJson(text, v, &error)) << text << ": " << error;
    return v;
}

TEST(Json, ReadsEveryKindOfValue)
{
    const CJsonValue v = MustParse(R"( {"a": [1, -2.5, 3e2, true, false, null], "b": {"c": "d"}, "": ""} )");
    ASSERT_TRUE(v.IsObject());
    const CJsonValue* a = v.Find("a");
    ASSERT_TRUE(a && a->IsArray());
    ASSERT_EQ(a->GetArray().size(), 6u);
    EXPECT_EQ(a->GetArray()[0].GetNumber(), 1);
    EXPECT_EQ(a->GetArray()[1].GetNumber(), -2.5);
    EXPECT_EQ(a->GetArray()[2].GetNumber(), 300);
    EXPECT_TRUE(a->GetArray()[3].IsBool() && a->GetArray()[3].GetBool());
    EXPECT_TRUE(a->GetArray()[4].IsBool() && !a->GetArray()[4].GetBool());
    EXPECT_TRUE(a->GetArray()[5].IsNull());
    ASSERT_TRUE(v.Find("b") && v.Find("b")->Find("c"));
    EXPECT_EQ(v.Find("b")->Find("c")->GetString(), "d");
    EXPECT_TRUE(v.Find("") && v.Find("")->IsString());
    EXPECT_EQ(v.Find("missing"), nullptr);
    EXPECT_EQ(a->Find("x"), nullptr); // not an object
}

TEST(Json, DecodesEscapesToUtf8)
{
    const CJsonValue v = MustParse(R"("q\" b\\ s\/ \b\f\n\r\t \u0041\u00e9\u20ac \ud83d\ude00 Ünï")");
    EXPECT_EQ(v.GetString(), "q\" b\\ s/ \b\f\n\r\t Aé€ \xF0\x9F\x98\x80 Ünï");
}

TEST(Json, LoneSurrogatesAndBadBytesBecomeReplacementCharacters)
{
    const std::string fffd = "\xEF\xBF\xBD";
    EXPECT_EQ(MustParse(R"("\ud800x")").GetString(), fffd + "x");
    EXPECT_EQ(MustParse(R"("\udc00")").GetString(), fffd);
    EXPECT_EQ(MustParse(R"("\ud800\u0041")").GetString(), fffd + "A");
    // The lone 0xFF and the 0xC3 cut short by the closing quote each become one replacement
    // character.
    EXPECT_EQ(MustParse("\"a\xFF" "b\xC3\"").GetString(), "a" + fffd + "b" + fffd);
    EXPECT_EQ(MustParse("\"\xE0\x80\x80\"").GetString(), fffd + fffd + fffd); // overlong
}

TEST(Json, RejectsMalformedText)
{
    const char* bad[] = {
        "", " ", "{", "[", "[1,", "[1 2]", "{\"a\"}", "{\"a\":}", "{a:1}", "{\"a\":1,}", "[1,]", "\"abc",
        "\"a\\", "\"\\x\"", "\"\\u12\"", "\"\\u12G4\"", "tru", "nul", "falsey", "01", "-", "1.", ".5", "1e",
        "+1", "NaN", "Infinity", "[1] x", "\"tab\there\"", "{\"a\":1}}", "\x01",
    };
    for (const char* text : bad) {
        // The output starts as the array [1], so the null check below shows that a failed parse
        // clears it rather than keeping the old value.
        CJsonValue v = MustParse("[1]");
        std::string error;
        EXPECT_FALSE(ParseJson(text, v, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_TRUE(v.IsNull()) << text; // a failed parse leaves nothing behind
    }
}

TEST(Json, DeepNestingFailsInsteadOfOverflowing)
{
    // The default limits must reject 100000 nested arrays with an error whose text contains
    // "deep".
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    CJsonValue v;
    std::string error;
    EXPECT_FALSE(ParseJson(deep, v, &error));
    EXPECT_NE(error.find("deep"), std::string::npos);

    std::string objects;
    for (int i = 0; i < 100000; ++i)
        objects += "{\"a\":";
    // This text is also unterminated and no error text is asked for, so only the failure itself is
    // checked.
    EXPECT_FALSE(ParseJson(objects, v));

    // Up to the limit is fine.
    JsonLimits limits;
    // With maxDepth 3, three nested arrays are accepted and a fourth level is refused.
    limits.maxDepth = 3;
    EXPECT_TRUE(ParseJson("[[[1]]]", v, nullptr, limits));
    EXPECT_FALSE(ParseJson("[[[[1]]]]", v, nullptr, limits));
}

TEST(Json, HugeNumbersStayNumbersButAreNoIntegers)
{
    struct Case {
        const char* text;
        bool isInt;
        int64_t expected;
    } cases[] = {
        {"0", true, 0},
        {"-0", true, 0},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},           // above the range asked for below
        {"-1", true, -1},
        {"-2", false, 0},
        {"1.5", false, 0},
        {"1e400", false, 0},                // infinite
        {"-1e400", false, 0},
        {"1e-400", true, 0},                // underflows to zero
        {"9223372036854775808", false, 0},
        {"123456789012345678901234567890", false, 0},
        {"1E2", true, 100},
    };
    for (const auto& c : cases) {
        const CJsonValue v = MustParse(c.text);
        ASSERT_TRUE(v.IsNumber()) << c.text;
        int64_t n = 77;
        // GetInt is true only for a whole, finite number within -1 to 2147483647, so -2 and 1.5
        // fail while 1E2 gives 100 and 1e-400 gives 0.
        EXPECT_EQ(v.GetInt(n, -1, 2147483647), c.isInt) << c.text;
        if (c.isInt) {
            EXPECT_EQ(n, c.expected) << c.text;
        }
    }
    EXPECT_TRUE(std::isinf(MustParse("1e400").GetNumber()));
    int64_t n;
    EXPECT_FALSE(MustParse("\"5\"").GetInt(n, 0, 10)); // a string is no number
}

TEST(Json, LaterDuplicateKeyWins)
{
    // Both pairs are read, and Find returns the value of the last one.
    EXPECT_EQ(MustParse(R"({"a":1,"a":2})").Find("a")->GetNumber(), 2);
}

TEST(Json, QuoteRoundTrips)
{
    // The last text is built with an explicit length of 10, so the NUL and the characters after it
    // stay in the string.
    const std::string texts[] = {
        "", "plain", "quote \" backslash \\ slash /", "ctl \x01\x1f \b\f\n\r\t", "Ünïcode € \xF0\x9F\x98\x80",
        std::string("nul\0inside", 10),
    };
    for (const auto& t : texts) {
        const std::string quoted = JsonQuote(t);
        CJsonValue v;
        ASSERT_TRUE(ParseJson(quoted, v)) << quoted;
        EXPECT_EQ(v.GetString(), t);
    }
    // JsonQuote turns the invalid byte 0xFF into the UTF-8 replacement character, so this input
    // does not come back unchanged.
    EXPECT_EQ(JsonQuote("a\xFFz"), "\"a\xEF\xBF\xBDz\"");
}

} // namespace
