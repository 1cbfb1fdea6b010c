#pragma once

#include "ferncliff/core/PadRecords.h"
#include "core/FormElement.h"

#include <string_view>
#include <vector>

// The controls a download site's submission presses. The engine asks them in automatic mode only,
// while the site is armed (STEP_ARMED), and on a press writes the progress text, reports it and moves
// to STEP_CLICKED.

// The input triggers, in the order they are tested on one input.
enum PadInputTrigger {
    PAD_TRIGGER_IMAGE_NAME,    // an image input of a TWOSTEP site named as szstep2
    PAD_TRIGGER_IMAGE_SRC,     // an image input of a TWOSTEP site whose image is szstep2
    PAD_TRIGGER_BUTTON_NAME,   // a button of a TWOSTEP site named as szstep2
    PAD_TRIGGER_ANY_BUTTON,    // any submit or button input of an AUTO site
    PAD_TRIGGER_SUBMIT_VALUE,  // a submit input of a TWOSTEP site whose caption is szstep2
};

struct PadTriggerPress {
    PadInputTrigger trigger;
    const char* message;  // the progress text written into szerrormsg
};

// Every input trigger that holds for the input as the fill rules read it (normalised name, upper-cased
// type and value, image source as it stands), in test order. Empty: the input is not pressed.
std::vector<PadTriggerPress> PadInputTriggers(const InputReading& reading, const PADSITE& site);

// A link is clicked when its address (as read) holds szstep2, letter case counting.
bool PadAnchorTriggerHolds(std::string_view href, const PADSITE& site);
extern const char* const kPadAnchorTriggerMessage;
