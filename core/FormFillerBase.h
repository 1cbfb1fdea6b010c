#pragma once

#include "core/FormElement.h"
#include "core/SubmitterData.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// The run of the form-fill rules both programs share: the site's field map, reading an element and
// normalising its name before the program's rules, the steps at which rules run, and the scoring of
// drop-down lists by the word lists. The program supplies its per-site name corrections, its rules for
// inputs and text areas, and any list it fills its own way.
class CFormFillerBase {
public:
    explicit CFormFillerBase(const CSubmitterData& words) : m_words(words) {}
    virtual ~CFormFillerBase() = default;

    const std::vector<std::string>& FieldMap() const { return m_arrFieldMap; }

    // name is upper-cased on entry; type is the upper-cased type (empty for a text area).
    virtual void NormalizeFieldName(std::string& name, const std::string& type) const = 0;

    // Reads the input (name and type upper-cased and normalised, value upper-cased, image source as it
    // stands) for the triggers; then, up to STEP_ARMED, the program's input rules write into it. Without
    // a site nothing is read.
    InputReading FillInputElement(IFormElement& element, int& step) const;
    // The program's text-area rules, at every step before the end, answer pages included.
    void FillTextAreaElement(IFormElement& element, int& step) const;
    // A list the program fills its own way, or else the option the word lists score best: category words
    // weigh double, the first of equal scores stays, and a list nothing scores in ends on its last option.
    void FillSelectElement(IFormElement& element) const;

protected:
    // Tokens longer than one character of the site's stored map, split on ";", TAB and LF.
    void LoadFieldMapText(std::string_view storedMap);
    // A site with a field map of its own gets only that map, even for names it does not mention: true
    // when there is one (the name is then looked up in it), false when the program's corrections apply.
    bool ApplyFieldMap(std::string& name) const;

    virtual bool HasSite() const = 0;
    // The rules for an input whose reading is taken; step is below STEP_CLICKED.
    virtual void FillInput(IFormElement& element, const InputReading& input, int& step) const = 0;
    // The rules for a text area of this normalised name; step is below STEP_DONE.
    virtual void FillTextArea(IFormElement& element, const std::string& name, int& step) const = 0;
    // True when the program filled the list of this normalised name its own way.
    virtual bool FillOwnList(IFormElement&, const std::string&) const { return false; }

private:
    const CSubmitterData& m_words;
    std::vector<std::string> m_arrFieldMap;
};

// A program's form filler over its site records (szname, szfieldmap) and its data: the site it fills
// for and that site's field map.
template <class Site, class Data>
class CSiteFormFiller : public CFormFillerBase {
public:
    explicit CSiteFormFiller(const Data& data) : CFormFillerBase(data), m_data(data) {}

    void SetSite(const Site* site) { m_pSite = site; }
    const Site* GetSite() const { return m_pSite; }

    // Loads the site's field map from the first 255 characters of szfieldmap; without a site: none.
    void LoadFieldMap()
    {
        if (!m_pSite) {
            LoadFieldMapText({});
            return;
        }
        const char* map = m_pSite->szfieldmap;
        LoadFieldMapText(std::string_view(map, strnlen(map, sizeof m_pSite->szfieldmap - 1)));
    }

protected:
    bool HasSite() const override { return m_pSite != nullptr; }

    const Data& m_data;
    const Site* m_pSite = nullptr;
};
