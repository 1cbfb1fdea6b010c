/*
 * Decides which controls on a download site's page get pressed. PadInputTriggers tests one input,
 * as the fill rules read it, against the site's method and its szstep2 text, and returns every
 * trigger that holds in test order. PadAnchorTriggerHolds tests a link's address for szstep2. The
 * message strings are the progress texts the engine writes when it presses a control.
 */
#include "ferncliff/core/PadTriggers.h"

#include "core/TextUtil.h"

#include <string>

const char* const kPadAnchorTriggerMessage = "Send submit request.";

namespace {

const char* const kNamedControlMessage = "Submit request.";
const char* const kAnyButtonMessage = "Send submit request.";

}  // namespace

std::vector<PadTriggerPress> PadInputTriggers(const InputReading& reading, const PADSITE& site)
{
    std::vector<PadTriggerPress> presses;
    const std::string step2 = FieldText(site.szstep2);
    const bool twoStep = site.nmethod == PADSITE_TWOSTEP;
    // The type tests look for substrings, so any type text that contains "IMAGE", "BUTTON" or
    // "SUBMIT" counts as that kind of input, and one type can count as more than one kind.
    const bool isImage = reading.type.find("IMAGE") != std::string::npos;
    const bool isButton = reading.type.find("BUTTON") != std::string::npos;
    const bool isSubmit = reading.type.find("SUBMIT") != std::string::npos;

    // All of them are tested on the same input: an image whose name and address both name the control
    // holds twice.
    if (isImage && twoStep && !step2.empty() && EqualsNoCase(step2, reading.name))
        presses.push_back({PAD_TRIGGER_IMAGE_NAME, kNamedControlMessage});
    if (isImage && twoStep && !step2.empty() && EqualsNoCase(step2, reading.src))
        presses.push_back({PAD_TRIGGER_IMAGE_SRC, kNamedControlMessage});
    if (isButton && twoStep && !step2.empty() && EqualsNoCase(step2, reading.name))
        presses.push_back({PAD_TRIGGER_BUTTON_NAME, kNamedControlMessage});
    // Image inputs are never pressed for AUTO sites.
    if ((isSubmit || isButton) && site.nmethod == PADSITE_AUTO)
        presses.push_back({PAD_TRIGGER_ANY_BUTTON, kAnyButtonMessage});
    if (isSubmit && twoStep && EqualsNoCase(reading.value, step2))
        presses.push_back({PAD_TRIGGER_SUBMIT_VALUE, kNamedControlMessage});
    return presses;
}

bool PadAnchorTriggerHolds(std::string_view href, const PADSITE& site)
{
    const std::string step2 = FieldText(site.szstep2);
    // The empty check matters because find would match an empty szstep2 inside every address. This
    // match is case-sensitive, unlike the name and value tests on inputs.
    return !step2.empty() && href.find(step2) != std::string_view::npos;
}
