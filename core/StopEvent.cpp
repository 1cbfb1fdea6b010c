/*
 * The single stop event, shared by every background job of the program.
 */
#include "core/StopEvent.h"

ManualResetEvent g_eventStop;
