#pragma once

#include "ferncliff/core/PadRecords.h"
#include "core/FormElement.h"
#include "core/FieldMap.h"

#include <string>
#include <vector>

class CPadData;

// Ferncliff's form-fill rules for one download site: the name normalisation (field map or per-site
// corrections), the input, text-area and list rules. Reads the software description it is given;
// writes only into elements and the step.
class CPadFormFiller {
public:
    explicit CPadFormFiller(const CPadData& data);

    void SetSite(const PADSITE* site) { m_pSite = site; }
    const PADSITE* GetSite() const { return m_pSite; }

    // Loads the site's field map: tokens longer than one character, split on ";", TAB and LF.
    void LoadFieldMap();
    const std::vector<std::string>& FieldMap() const { return m_arrFieldMap; }

    // name is upper-cased on entry; type is the upper-cased type (empty for a text area).
    void NormalizeFieldName(std::string& name, const std::string& type) const;

    // Reads the input (name and type normalised, value upper-cased, image source as it stands) for the
    // triggers, then, up to STEP_ARMED, writes the description into text-like inputs.
    InputReading FillInputElement(IFormElement& element, int& step) const;
    void FillTextAreaElement(IFormElement& element, int& step) const;
    void FillSelectElement(IFormElement& element) const;

private:
    const CPadData& m_data;
    const PADSITE* m_pSite = nullptr;
    std::vector<std::string> m_arrFieldMap;
};

// Input types whose value is text the user would type; only these take a value from the rules.
// The upper-cased type; an input without one is a text input.
bool IsTextLikeInputType(const std::string& type);
