/*
 * Fills a submission report's table from a list: captions of the columns shown, in on-screen
 * order, then each row's drawn cell texts for those same columns, with its record's state and
 * message read through the callback.
 */
#include "ui/ListReportTable.h"

#include "ui/ListViewBase.h"

void CollectSubmitReportTable(const CListViewBase& list, const ReportRecordInfo& info, SubmitReportData& data)
{
    const int columns = list.GetColumnCount();
    std::vector<int> order;
    const wxArrayInt screenOrder = list.GetColumnsOrder();
    // An order that does not cover every column is replaced by index order.
    if (static_cast<int>(screenOrder.size()) == columns)
        order.assign(screenOrder.begin(), screenOrder.end());
    else
        for (int col = 0; col < columns; ++col)
            order.push_back(col);

    std::vector<int> shown;
    for (int col : order) {
        // Width 0 marks a hidden column; shown keeps cells aligned with captions.
        if (col < 0 || col >= columns || list.GetColumnWidth(col) == 0)
            continue;
        shown.push_back(col);
        wxListItem item;
        item.SetMask(wxLIST_MASK_TEXT);
        list.GetColumn(col, item);
        data.captions.push_back(item.GetText().utf8_string());
    }
    data.rows.clear();
    for (long row = 0; row < list.GetItemCount(); ++row) {
        SubmitReportRow reportRow;
        for (int col : shown)
            reportRow.cells.push_back(list.DrawnText(row, col));
        // Rows without a record, or an empty callback, keep the default state and message.
        if (void* record = list.RowRecord(row); record && info)
            info(record, reportRow.state, reportRow.message);
        data.rows.push_back(std::move(reportRow));
    }
}
