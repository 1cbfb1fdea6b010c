#pragma once

#include "platform/ManualResetEvent.h"

// The one stop signal of all background work of the program: its stop commands, the dispatcher's
// Cancel and the program's exit set it; jobs poll it.
extern ManualResetEvent g_eventStop;
