#pragma once

#include "platform/FormElement.h"

#include <string>

// Steps of one site's submission.
enum {
    STEP_START = 0,    // the next completed document reports "Post data."
    STEP_POSTED = 1,   // documents are walked and filled
    STEP_ARMED = 2,    // the website URL is in a field: triggers may fire
    STEP_CLICKED = 3,  // a trigger fired: answers are judged
    STEP_DONE = 4,     // an outcome, a time-out or a navigation error
};

// What an input element looked like before the rules wrote into it; the engine's triggers read it.
struct InputReading {
    bool rulesRan = false;   // false when the step was above STEP_ARMED (no rule and no trigger)
    std::string name;        // upper-cased, normalised
    std::string type;        // upper-cased
    std::string value;       // upper-cased, as read before the rules
    std::string src;         // case kept
};
