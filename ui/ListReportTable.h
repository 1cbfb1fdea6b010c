#pragma once

#include "core/SubmitReport.h"

#include <functional>
#include <string>

class CListViewBase;

// A record's state and last message, read for the report from the row's record.
using ReportRecordInfo = std::function<void(void* record, std::string& state, std::string& message)>;

// The table of a submission report from a list: the columns shown (width not 0) in their on-screen
// order and every row in the list's current order.
void CollectSubmitReportTable(const CListViewBase& list, const ReportRecordInfo& info, SubmitReportData& data);
