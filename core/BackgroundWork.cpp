#include "BackgroundWork.h"

#include "AppData.h"
#include "SubmitWnd.h"
#include "platform/ManualResetEvent.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

int RunningJobs()
{
    std::lock_guard<std::mutex> lock(g_appData.m_mutexJobs);
    return g_appData.m_nRunningJobs;
}

} // namespace

void StopBackgroundWork()
{
    g_eventStop.Set();
    CSubmitWnd::DestroyAll();
    while (RunningJobs() > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
