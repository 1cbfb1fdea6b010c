#include "UpdateEvents.h"

ManualResetEvent g_eventCancel(true);
