#pragma once

#include "quillmark/core/Records.h"
#include "core/FieldMap.h"
#include "core/FormElement.h"

#include <string>
#include <vector>

class CAppData;

// The form-fill rules of one site: field map, per-site name corrections, input, text-area and list rules.
// Reads the website's details from the project data it is given; writes only into elements and the step.
class CFormFiller {
public:
    explicit CFormFiller(const CAppData& data);

    void SetSite(const SEARCHENGINE* site) { m_pSite = site; }
    const SEARCHENGINE* GetSite() const { return m_pSite; }

    // Loads the site's field map: tokens longer than one character, split on ";", TAB and LF.
    void LoadFieldMap();
    const std::vector<std::string>& FieldMap() const { return m_arrFieldMap; }

    // name is upper-cased on entry; type is the upper-cased type (empty for a text area).
    void NormalizeFieldName(std::string& name, const std::string& type) const;

    InputReading FillInputElement(IFormElement& element, int& step) const;
    void FillTextAreaElement(IFormElement& element, int& step) const;
    void FillSelectElement(IFormElement& element) const;

private:
    const CAppData& m_data;
    const SEARCHENGINE* m_pSite = nullptr;
    std::vector<std::string> m_arrFieldMap;
};
