#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

// The advertising calculators without their window: the fields of each page, which inputs must be
// filled before a page computes, and the formulas. Numbers are read and written in the C locale,
// whatever the user's locale is.

enum class CalcPage { ROI, CPC, CPM };

struct CalcField {
    int id;            // the edit control's id on its page
    const char* label;
    const char* unit;  // the text beside the field
    bool result;       // written by the page, never read as an input
    int help;          // index of the field's help text in m_strCalcHelp
};

class CAdCalculatorPage {
public:
    explicit CAdCalculatorPage(CalcPage page);

    CalcPage GetPage() const { return m_page; }
    // The page's fields in the order they are shown.
    static const std::vector<CalcField>& Fields(CalcPage page);
    const std::vector<CalcField>& Fields() const { return Fields(m_page); }
    static const CalcField* FindField(CalcPage page, int id);

    std::string GetText(int id) const;
    void SetText(int id, const std::string& text);

    // The field's text changed: when the inputs the page needs are filled, its results are computed
    // again. A result that is no finite number (a divisor of 0, an input that is not a number) is left
    // empty.
    void OnFieldChange(int id);

private:
    bool Filled(std::initializer_list<int> ids) const;
    double Number(int id) const;
    void SetResult(int id, double value);

    CalcPage m_page;
    std::map<int, std::string> m_texts;
};

// The number a field's text holds, read in the C locale: a decimal number (a sign, digits with a point,
// an exponent), blanks around it allowed. An empty field reads as 0. Any other text that is not wholly
// such a number ("1,5", "12abc", "inf", "0x10") reads as NaN, so every result computed from it is left
// empty rather than computed from a part of it.
double ReadFieldNumber(std::string_view text);
// "%.2f" in the C locale; empty for a value that is not finite.
std::string FormatResult(double value);
