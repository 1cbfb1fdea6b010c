/*
 * Defines the cancel event that the dialog sets and resets and the update worker reads.
 */
#include "updater/UpdateEvents.h"

ManualResetEvent g_eventCancel(true);
