#include "BackgroundWork.h"

#include "JobCounter.h"
#include "StopEvent.h"
#include "SubmitWnd.h"

#include <chrono>
#include <thread>

void StopBackgroundWork(CJobCounter& jobs)
{
    g_eventStop.Set();
    CSubmitWnd::DestroyAll();
    while (jobs.Get() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
