#pragma once

#include "quillmark/core/AppData.h"
#include "quillmark/core/Records.h"
#include "core/FieldMap.h"
#include "core/FormFillerBase.h"

#include <string>

// Quillmark's form-fill rules of one site: the per-site name corrections, the input and text-area rules
// and the country lists, in the run both programs share (field map, steps, list scoring). Reads the
// website's details from the project data it is given; writes only into elements and the step.
class CFormFiller : public CSiteFormFiller<SEARCHENGINE, CAppData> {
public:
    explicit CFormFiller(const CAppData& data) : CSiteFormFiller(data) {}

    void NormalizeFieldName(std::string& name, const std::string& type) const override;

private:
    void FillInput(IFormElement& element, const InputReading& input, int& step) const override;
    void FillTextArea(IFormElement& element, const std::string& name, int& step) const override;
    bool FillOwnList(IFormElement& element, const std::string& name) const override;
};
