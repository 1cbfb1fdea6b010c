/*
 * Does the shared part of filling form elements: it reads each element's name (upper-cased and
 * normalised), then passes it with the submission step to FillInput, FillTextArea or FillOwnList.
 * A select with no own list gets the option that best matches the project's words. The field map
 * is loaded from stored text and consulted through ApplyFieldMap.
 */
#include "core/FormFillerBase.h"

#include "core/FieldMap.h"
#include "core/KeywordLists.h"
#include "core/TextUtil.h"

InputReading CFormFillerBase::FillInputElement(IFormElement& element, int& step) const
{
    InputReading reading;
    if (!HasSite())
        return reading;
    // The name, type and value are captured before any rule writes, so triggers see the page's own
    // value.
    reading.name = UpperAscii(element.GetName());
    reading.type = UpperAscii(element.GetType());
    reading.value = UpperAscii(element.GetValue());
    reading.src = element.GetSrc();
    NormalizeFieldName(reading.name, reading.type);
    // Once a submission control has been pressed the answer page is only read, never filled.
    if (step > STEP_ARMED)
        return reading;
    reading.rulesRan = true;
    FillInput(element, reading, step);
    return reading;
}

void CFormFillerBase::FillTextAreaElement(IFormElement& element, int& step) const
{
    // A finished site is never filled again, and nothing takes it back from its end.
    if (!HasSite() || step == STEP_DONE)
        return;
    std::string name = UpperAscii(element.GetName());
    NormalizeFieldName(name, std::string());
    FillTextArea(element, name, step);
}

void CFormFillerBase::FillSelectElement(IFormElement& element) const
{
    if (!HasSite())
        return;
    std::string name = UpperAscii(element.GetName());
    NormalizeFieldName(name, UpperAscii(element.GetType()));
    if (FillOwnList(element, name))
        return;

    // Category words count twice: an option with one category word and two keywords scores 4. The
    // strict comparison keeps the first of equally scored options. If nothing scores, the last
    // option is chosen, and an empty list selects nothing.
    const int count = element.GetOptionCount();
    int best = 0;
    for (int i = 0; i < count; ++i) {
        const std::string text = element.GetOptionText(i);
        const int score = 2 * CountKeywordsInText(m_words.m_arrCategoryWords, text) +
                          CountKeywordsInText(m_words.m_arrKeywords, text);
        if (score > best) {
            element.SelectOption(i);
            best = score;
        }
        if (i == count - 1 && best == 0)
            element.SelectOption(i);
    }
}

void CFormFillerBase::LoadFieldMapText(std::string_view storedMap)
{
    m_arrFieldMap.clear();
    // Tokens split on ';', tab or newline form the alternating key and word pairs of the map.
    for (std::string_view token : SplitWords(storedMap, ";\t\n"))
        m_arrFieldMap.emplace_back(token);
}

// True whenever a map exists, even if the name is not in it; the name is then left unchanged.
bool CFormFillerBase::ApplyFieldMap(std::string& name) const
{
    if (m_arrFieldMap.empty())
        return false;
    LookupFieldMap(m_arrFieldMap, name);
    return true;
}
