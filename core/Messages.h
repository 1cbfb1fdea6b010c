#pragma once

#include <cstdint>

// Private messages between workers and windows. Workers write their record first, then post; the
// page-rank update alone leaves its sites' records to the UI thread, which takes each rank found on
// WM_ROW_UPDATED (CPageRankUpdate::TakeRank). WM_LINK_FOUND announces links appended together at the
// end of the project's links: wParam the first of them, lParam how many.
constexpr uint32_t WM_USER_BASE = 0x0400;
constexpr uint32_t WM_SUBMIT_STATUS = WM_USER_BASE + 2001;
constexpr uint32_t WM_BEGIN_CELLEDIT = WM_USER_BASE + 1002;
constexpr uint32_t WM_LINK_FOUND = WM_USER_BASE + 1101;
constexpr uint32_t WM_ROW_UPDATED = WM_USER_BASE + 1104;
constexpr uint32_t WM_RANK_UPDATE_DONE = WM_USER_BASE + 1105;
constexpr uint32_t WM_PAGEINFO_DONE = WM_USER_BASE + 2008;
constexpr uint32_t WM_PAGEINFO_FAILED = WM_USER_BASE + 2009;
constexpr uint32_t WM_PAGEINFO_PROGRESS = WM_USER_BASE + 2010;
