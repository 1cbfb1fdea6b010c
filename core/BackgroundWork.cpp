/*
 * Sets the stop event, destroys every submission window, then polls the job counter every 10 ms
 * until it reaches zero.
 */
#include "core/BackgroundWork.h"

#include "core/JobCounter.h"
#include "core/StopEvent.h"
#include "core/SubmitWnd.h"

#include <chrono>
#include <thread>

void StopBackgroundWork(CJobCounter& jobs)
{
    g_eventStop.Set();
    CSubmitWnd::DestroyAll();
    while (jobs.Get() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
