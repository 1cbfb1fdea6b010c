#pragma once

#include "ferncliff/core/PadData.h"
#include "ferncliff/core/PadRecords.h"
#include "core/FieldMap.h"
#include "core/FormFillerBase.h"

#include <string>

// Ferncliff's form-fill rules for one download site: the name normalisation (the PAD address field, then
// the field map or the per-site corrections) and the input and text-area rules, in the run both programs
// share (field map, steps, list scoring). Reads the software description it is given; writes only into
// elements and the step.
class CPadFormFiller : public CSiteFormFiller<PADSITE, CPadData> {
public:
    explicit CPadFormFiller(const CPadData& data) : CSiteFormFiller(data) {}

    void NormalizeFieldName(std::string& name, const std::string& type) const override;

private:
    // Writes the description only into text-like inputs.
    void FillInput(IFormElement& element, const InputReading& input, int& step) const override;
    void FillTextArea(IFormElement& element, const std::string& name, int& step) const override;
};

// Input types whose value is text the user would type; only these take a value from the rules.
// The upper-cased type; an input without one is a text input.
bool IsTextLikeInputType(const std::string& type);
