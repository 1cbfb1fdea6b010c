// The advertising calculators without their window: which inputs must be filled, the formulas, the
// results of zero divisors, and numbers read and written in the C locale whatever the user's is.

#include "workspace/AdCalculator.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using Typing = std::vector<std::pair<int, std::string>>;
using Results = std::map<int, std::string>;

// Types each text into its field in turn, as the user does; every change runs the page.
Results Type(CalcPage page, const Typing& typing)
{
    // Each text is set and then its change handler runs, as typing does. Afterwards only fields
    // marked as results are collected, keyed by field id.
    CAdCalculatorPage calculator(page);
    for (const auto& [id, text] : typing) {
        calculator.SetText(id, text);
        calculator.OnFieldChange(id);
    }
    Results results;
    for (const CalcField& field : calculator.Fields())
        if (field.result)
            results[field.id] = calculator.GetText(field.id);
    return results;
}

// A labelled run of typing on one page and the result texts it must leave.
struct Case {
    const char* what;
    CalcPage page;
    Typing typing;
    Results expected;
};

// ROI page: 1000 price per click, 1001 conversion, 1002 profit per sale, 1009 spend; 1008 ROI, 1005 profit.
// CPC page: 1000 conversion, 1001 profit, 1002 percentage to spend; 1009 maximum price per click.
// CPM page: 1000 price per thousand impressions, 1001 click ratio; 1002 price per click.
const Case kCases[] = {
    {"ROI: the last empty input fills both results", CalcPage::ROI,
     {{1000, "0.5"}, {1001, "5"}, {1002, "65"}, {1009, "100"}}, {{1008, "650.00"}, {1005, "550.00"}}},
    {"ROI: nothing while the spend is empty", CalcPage::ROI,
     {{1000, "0.5"}, {1001, "5"}, {1002, "65"}}, {{1008, ""}, {1005, ""}}},
    {"ROI: a change of the profit per sale computes with no conversion", CalcPage::ROI,
     {{1000, "0.5"}, {1009, "100"}, {1002, "65"}}, {{1008, "0.00"}, {1005, "-100.00"}}},
    {"ROI: a change of the spend needs the conversion", CalcPage::ROI,
     {{1000, "0.5"}, {1002, "65"}, {1009, "100"}}, {{1008, ""}, {1005, ""}}},
    {"ROI: clearing the conversion computes with 0", CalcPage::ROI,
     {{1000, "0.5"}, {1001, "5"}, {1002, "65"}, {1009, "100"}, {1001, ""}}, {{1008, "0.00"}, {1005, "-100.00"}}},
    {"ROI: clearing the profit per sale leaves the results", CalcPage::ROI,
     {{1000, "0.5"}, {1001, "5"}, {1002, "65"}, {1009, "100"}, {1002, ""}}, {{1008, "650.00"}, {1005, "550.00"}}},
    {"ROI: a price per click of 0 empties both results", CalcPage::ROI,
     {{1000, "0.5"}, {1001, "5"}, {1002, "65"}, {1009, "100"}, {1000, "0"}}, {{1008, ""}, {1005, ""}}},
    {"ROI: 0 spend over 0 price is no number either", CalcPage::ROI,
     {{1001, "5"}, {1002, "65"}, {1009, "0"}, {1000, "0.00"}}, {{1008, ""}, {1005, ""}}},
    {"ROI: a price that is no number gives no result", CalcPage::ROI,
     {{1001, "5"}, {1002, "65"}, {1009, "100"}, {1000, "abc"}}, {{1008, ""}, {1005, ""}}},
    {"ROI: a price of 1.5", CalcPage::ROI,
     {{1001, "5"}, {1002, "65"}, {1009, "100"}, {1000, "1.5"}}, {{1008, "216.67"}, {1005, "116.67"}}},
    {"ROI: \"1,5\" is no number, not the price of 1", CalcPage::ROI,
     {{1001, "5"}, {1002, "65"}, {1009, "100"}, {1000, "1,5"}}, {{1008, ""}, {1005, ""}}},
    {"ROI: an input typed on into no number empties the results", CalcPage::ROI,
     {{1000, "0.5"}, {1001, "5"}, {1002, "65"}, {1009, "100"}, {1009, "100 $"}}, {{1008, ""}, {1005, ""}}},
    {"ROI: a change of a result computes nothing", CalcPage::ROI,
     {{1000, "0.5"}, {1001, "5"}, {1002, "65"}, {1009, "100"}, {1008, "1"}}, {{1008, "1"}, {1005, "550.00"}}},
    {"ROI: results too large for a number stay empty", CalcPage::ROI,
     {{1000, "1e-300"}, {1001, "5"}, {1002, "1e300"}, {1009, "100"}}, {{1008, ""}, {1005, ""}}},
    {"CPC: the maximum price per click", CalcPage::CPC,
     {{1000, "5"}, {1001, "60"}, {1002, "50"}}, {{1009, "1.50"}}},
    {"CPC: clearing the conversion computes with 0", CalcPage::CPC,
     {{1000, "5"}, {1001, "60"}, {1002, "50"}, {1000, ""}}, {{1009, "0.00"}}},
    {"CPC: a percentage with its sign is no number", CalcPage::CPC,
     {{1000, "5"}, {1001, "60"}, {1002, "50%"}}, {{1009, ""}}},
    {"CPC: nothing while an other input is empty", CalcPage::CPC,
     {{1000, "5"}, {1002, "50"}}, {{1009, ""}}},
    {"CPC: an exact half rounds as %.2f does", CalcPage::CPC,
     {{1000, "25"}, {1001, "1"}, {1002, "50"}}, {{1009, "0.12"}}},
    {"CPM: the actual price per click", CalcPage::CPM,
     {{1000, "10"}, {1001, "5"}}, {{1002, "0.20"}}},
    {"CPM: a click ratio of 0 leaves the price empty", CalcPage::CPM,
     {{1000, "10"}, {1001, "5"}, {1001, "0"}}, {{1002, ""}}},
    {"CPM: a cleared click ratio reads as 0", CalcPage::CPM,
     {{1000, "10"}, {1001, "5"}, {1001, ""}}, {{1002, ""}}},
    {"CPM: blanks around a number are no part of it", CalcPage::CPM,
     {{1000, " 10 "}, {1001, "\t5"}}, {{1002, "0.20"}}},
    {"CPM: a ratio in two parts is no number", CalcPage::CPM,
     {{1000, "10"}, {1001, "5"}, {1001, "5 5"}}, {{1002, ""}}},
    {"CPM: no impressions cost nothing", CalcPage::CPM,
     {{1001, "5"}, {1000, "0"}}, {{1002, "0.00"}}},
    {"CPM: clearing the price computes with 0; a ratio then waits for a price", CalcPage::CPM,
     {{1000, "10"}, {1001, "5"}, {1000, ""}, {1001, "4"}}, {{1002, "0.00"}}},
};

// The expected numbers fit these sums. For ROI, 100 spend at 0.5 per click buys 200 clicks; 5 % of
// those is 10 sales at 65, which is 650, and less 100 spend that leaves 550. For CPC, 5 % times 60
// times 50 % gives 1.50. For CPM, 10 per thousand is 0.01 per impression, divided by 5 % to give
// 0.20.
TEST(AdCalculator, InputsGiveTheirResults)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Type(c.page, c.typing), c.expected);
    }
}

TEST(AdCalculator, NumbersAreReadOnlyFromTextsThatAreWhollyANumber)
{
    // NaN marks a text that must be rejected. An empty text reads as 0, but a lone blank does not.
    // An exponent too large gives HUGE_VAL rather than a rejection.
    const double none = std::numeric_limits<double>::quiet_NaN();
    const std::pair<const char*, double> cases[] = {
        {"0.5", 0.5}, {" \t12 ", 12}, {"+3", 3},    {"-2.5", -2.5}, {".5", 0.5},   {"1e2", 100},  {"7.", 7},
        {"2E-1", 0.2}, {"", 0},        {" ", none},  {"12abc", none}, {"abc", none}, {"-", none},  {".", none},
        {"inf", none}, {"nan", none},  {"0x10", none}, {"0,5", none}, {"1,5", none}, {"$3", none}, {"1e", none},
        {"1e+", none}, {"1 2", none},  {"1..2", none}, {"--1", none}, {"1e999", HUGE_VAL},
    };
    for (const auto& [text, value] : cases) {
        const double read = ReadFieldNumber(text);
        if (std::isnan(value))
            EXPECT_TRUE(std::isnan(read)) << '"' << text << "\" read as " << read;
        else
            EXPECT_EQ(read, value) << '"' << text << '"';
    }
}

TEST(AdCalculator, ResultsAreWrittenAsTwoDecimalsOrLeftEmpty)
{
    // Each value is paired with its expected text; 1e20 shows large numbers are written in full,
    // not in exponent form.
    const std::pair<double, const char*> cases[] = {
        {650, "650.00"},
        {-100, "-100.00"},
        {0.125, "0.12"},  // as printf rounds a binary half
        {0.005, "0.01"},  // 0.005 is a little above the half in binary
        {1e20, "100000000000000000000.00"},
        {std::numeric_limits<double>::infinity(), ""},
        {-std::numeric_limits<double>::infinity(), ""},
        {std::numeric_limits<double>::quiet_NaN(), ""},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(FormatResult(value), text) << value;
        // Finite values must also match printf's "%.2f", so rounding agrees with it; infinities
        // and NaN must give an empty text.
        if (std::isfinite(value)) {
            char printed[512];
            std::snprintf(printed, sizeof printed, "%.2f", value);
            EXPECT_EQ(FormatResult(value), printed);
        }
    }
}

// GTK sets the user's locale at start-up; a German one writes numbers with a decimal comma.
TEST(AdCalculator, AGermanLocaleChangesNoNumber)
{
    // LOCPATH points the C library at the locale built for the tests. The old locale is saved and
    // restored at the end.
    setenv("LOCPATH", TEST_LOCPATH, 1);
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the test locale was not built in " TEST_LOCPATH;
    // Confirms the locale really uses a comma, otherwise the checks below would prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    // The same typing as the first ROI case gives the same point-written results under this
    // locale.
    EXPECT_EQ(Type(CalcPage::ROI, {{1000, "0.5"}, {1001, "5"}, {1002, "65"}, {1009, "100"}}),
              (Results{{1008, "650.00"}, {1005, "550.00"}}));
    EXPECT_EQ(Type(CalcPage::CPM, {{1000, "12.5"}, {1001, "2.5"}}), (Results{{1002, "0.50"}}));
    // A decimal comma is no part of a number: "0,5" is no number here as everywhere.
    EXPECT_TRUE(std::isnan(ReadFieldNumber("0,5")));
    EXPECT_EQ(Type(CalcPage::ROI, {{1000, "0,5"}, {1001, "5"}, {1002, "65"}, {1009, "100"}}),
              (Results{{1008, ""}, {1005, ""}}));
    EXPECT_EQ(FormatResult(1234.5), "1234.50");

    std::setlocale(LC_ALL, before.c_str());
}

TEST(AdCalculator, EveryFieldHasItsHelpText)
{
    // The help texts in order of the pages' fields; two texts serve two pages.
    const std::vector<int> expected[] = {{0, 1, 2, 3, 4, 5}, {1, 2, 6, 7}, {8, 9, 10}};
    // Pages in the same order as the expected lists above; Fields(page) yields each page's fields
    // in order, and their help indices must match.
    const CalcPage pages[] = {CalcPage::ROI, CalcPage::CPC, CalcPage::CPM};
    for (int p = 0; p < 3; ++p) {
        std::vector<int> help;
        for (const CalcField& field : CAdCalculatorPage::Fields(pages[p]))
            help.push_back(field.help);
        EXPECT_EQ(help, expected[p]);
    }
}

}  // namespace
