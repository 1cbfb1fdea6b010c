#include "StopEvent.h"

ManualResetEvent g_eventStop;
