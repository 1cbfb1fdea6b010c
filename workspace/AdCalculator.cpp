/*
 * Holds the three calculator pages' field tables and their texts, and recomputes a page's results
 * when one of its fields changes. Each page keeps every field's text in a map keyed by control id.
 * OnFieldChange first checks that the inputs for the changed field are filled, then reads them
 * with ReadFieldNumber and writes results through FormatResult. A NaN or infinite result therefore
 * ends up as an empty text.
 */
#include "AdCalculator.h"

#include "core/TextUtil.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace {

// Control ids of the page fields.
enum { F1000 = 1000, F1001 = 1001, F1002 = 1002, F1005 = 1005, F1008 = 1008, F1009 = 1009 };

// Ids are reused across pages with different meanings: F1000 is the cost per click here but the
// conversion ratio on the CPC page, so an id only makes sense together with its page. The last
// member indexes the help texts.
const std::vector<CalcField> kRoiFields = {
    {F1000, "Cost Per Click:", "$", false, 0},
    {F1001, "Conversion Ratio:", "%", false, 1},
    {F1002, "Average Profit Per Sale:", "$", false, 2},
    {F1009, "Total Spend In Campaign:", "$", false, 3},
    {F1008, "ROI:", "$", true, 4},
    {F1005, "Profit:", "$", true, 5},
};

const std::vector<CalcField> kCpcFields = {
    {F1000, "Conversion Ratio:", "%", false, 1},
    {F1001, "Average Profit:", "$", false, 2},
    {F1002, "Percentage Of Profit To Spend:", "%", false, 6},
    {F1009, "Maximum PPC to pay:", "$", true, 7},
};

const std::vector<CalcField> kCpmFields = {
    {F1000, "Cost per 1000 Impressions:", "$", false, 8},
    {F1001, "Click Ratio:", "%", false, 9},
    {F1002, "Actual  Cost Per Click:", "$", true, 10},
};

locale_t CLocale()
{
    // Made on the first call and kept for the program's whole life, so every read shares one C
    // locale and never frees it.
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

constexpr double kNotANumber = std::numeric_limits<double>::quiet_NaN();

}  // namespace

double ReadFieldNumber(std::string_view text)
{
    if (text.empty())
        return 0.0;
    const std::string number = Trim(text);
    // The decimal number's own shape: a sign, digits with at most one point (at least one digit), and
    // an exponent with digits. strtod alone would also take "inf", "nan", hexadecimal numbers and the
    // leading part of "1,5".
    const size_t end = number.size();
    size_t i = 0;
    if (i < end && (number[i] == '+' || number[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < end && IsDigit(number[i]))
        ++i, ++digits;
    if (i < end && number[i] == '.') {
        ++i;
        while (i < end && IsDigit(number[i]))
            ++i, ++digits;
    }
    // The digit count spans both sides of the point, so "5." and ".5" pass while ".", "-" and "+."
    // give NaN.
    if (digits == 0)
        return kNotANumber;
    if (i < end && (number[i] == 'e' || number[i] == 'E')) {
        ++i;
        if (i < end && (number[i] == '+' || number[i] == '-'))
            ++i;
        size_t exponentDigits = 0;
        while (i < end && IsDigit(number[i]))
            ++i, ++exponentDigits;
        // An exponent marker needs digits after it: "1e" and "1e+" are NaN, "1e3" reads as 1000.
        if (exponentDigits == 0)
            return kNotANumber;
    }
    // The scan stops at the first character outside the shape; any text left over makes the whole
    // field NaN. For example, "1,5" stops at the comma.
    if (i != end)
        return kNotANumber;
    return strtod_l(number.c_str(), nullptr, CLocale());
}

std::string FormatResult(double value)
{
    if (!std::isfinite(value))
        return std::string();
    char buffer[512];
    // Fixed notation with two decimals, so 1234.5 becomes "1234.50". The largest finite double
    // needs about 312 characters in this form, which fits the buffer.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

CAdCalculatorPage::CAdCalculatorPage(CalcPage page) : m_page(page)
{
    // Default-inserts an empty text for every field of the page, so later iteration over m_texts
    // covers all its fields.
    for (const CalcField& field : Fields())
        m_texts[field.id];
}

const std::vector<CalcField>& CAdCalculatorPage::Fields(CalcPage page)
{
    switch (page) {
    case CalcPage::ROI:
        return kRoiFields;
    case CalcPage::CPC:
        return kCpcFields;
    default:
        return kCpmFields;
    }
}

const CalcField* CAdCalculatorPage::FindField(CalcPage page, int id)
{
    for (const CalcField& field : Fields(page))
        if (field.id == id)
            return &field;
    return nullptr;
}

std::string CAdCalculatorPage::GetText(int id) const
{
    auto it = m_texts.find(id);
    return it != m_texts.end() ? it->second : std::string();
}

void CAdCalculatorPage::SetText(int id, const std::string& text)
{
    // Ids that do not belong to this page are ignored.
    if (FindField(m_page, id))
        m_texts[id] = text;
}

bool CAdCalculatorPage::Filled(std::initializer_list<int> ids) const
{
    for (int id : ids)
        if (GetText(id).empty())
            return false;
    return true;
}

double CAdCalculatorPage::Number(int id) const
{
    return ReadFieldNumber(GetText(id));
}

void CAdCalculatorPage::SetResult(int id, double value)
{
    m_texts[id] = FormatResult(value);
}

void CAdCalculatorPage::OnFieldChange(int id)
{
    switch (m_page) {
    case CalcPage::ROI: {
        // Each changed field has its own list of inputs that must be filled; on a change of the profit
        // per sale the profit itself is tested, the conversion ratio is not.
        bool ready = false;
        if (id == F1000)
            ready = Filled({F1002, F1001, F1009});
        else if (id == F1001 || id == F1002)
            ready = Filled({F1009, F1000, F1002});
        else if (id == F1009)
            ready = Filled({F1001, F1000, F1002});
        if (!ready)
            return;
        // The changed field's own id is not itself required to be filled. An id outside the lists,
        // such as a result field, leaves ready false.
        const double spend = Number(F1009);
        const double price = Number(F1000);
        const double conversion = Number(F1001);
        const double profitPerSale = Number(F1002);
        // Example: spend 100, price 0.5, conversion 2, profit per sale 50 gives 50 × 200 × 0.02 =
        // 200, so the profit is 100. A price of 0 yields an infinite or NaN result, which is left
        // empty.
        const double roi = profitPerSale * (spend / price) * (conversion * 0.01);
        SetResult(F1008, roi);
        SetResult(F1005, roi - spend);
        break;
    }
    case CalcPage::CPC: {
        bool ready = false;
        if (id == F1000)
            ready = Filled({F1001, F1002});
        else if (id == F1001)
            ready = Filled({F1000, F1002});
        else if (id == F1002)
            ready = Filled({F1000, F1001});
        if (ready)
            SetResult(F1009, (Number(F1002) * 0.01) * (Number(F1000) * 0.01) * Number(F1001));
        break;
    }
    case CalcPage::CPM: {
        const bool ready = (id == F1000 && Filled({F1001})) || (id == F1001 && Filled({F1000}));
        // The price of one click when the click ratio's percentage of the impressions are clicked.
        if (ready)
            SetResult(F1002, Number(F1000) / Number(F1001) * 0.1);
        break;
    }
    }
}
