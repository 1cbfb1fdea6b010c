// The list base of the main windows' lists: rows drawn from their records, the row of each record,
// sorting, removing and adding rows, with selection and focus as the list's own rows have them.

#include "ui/ListViewBase.h"

#include "tests/support/GuiTest.h"

#include <wx/frame.h>
#include <wx/listctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Row {
    std::string text[2];
};

// A list of test records with two columns; it counts the texts it is asked for.
class TestList : public CListViewBase {
public:
    explicit TestList(wxWindow* parent) : CListViewBase(parent, wxID_ANY)
    {
        InsertColumn(0, "Name", wxLIST_FORMAT_LEFT, 120);
        InsertColumn(1, "Group", wxLIST_FORMAT_LEFT, 80);
    }
    std::string CellText(long row, int column) const override
    {
        ++textsRead;
        const auto* record = static_cast<const Row*>(RowRecord(row));
        return record && column >= 0 && column < 2 ? record->text[column] : std::string();
    }
    mutable long textsRead = 0;
};

std::vector<long> Selected(wxListCtrl& list)
{
    std::vector<long> rows;
    for (long row = list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
         row = list.GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
        rows.push_back(row);
    return rows;
}

long Focused(wxListCtrl& list)
{
    return list.GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
}

void Select(wxListCtrl& list, const std::vector<long>& rows, long focus)
{
    for (long row : rows)
        list.SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    if (focus != -1)
        list.SetItemState(focus, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
}

class ListViewBaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Never shown: nothing is drawn, so every text read is one the list asked for itself.
        m_frame = new wxFrame(nullptr, wxID_ANY, "Lists");
        m_list = new TestList(m_frame);
    }
    void TearDown() override
    {
        m_frame->Destroy();
        PumpUntil([] { return wxTopLevelWindows.empty(); }, std::chrono::seconds(10));
    }
    std::vector<void*> MakeRecords(const std::vector<std::pair<std::string, std::string>>& texts)
    {
        std::vector<void*> records;
        for (const auto& [name, group] : texts) {
            m_records.push_back(std::make_unique<Row>(Row{{name, group}}));
            records.push_back(m_records.back().get());
        }
        return records;
    }
    std::vector<void*> MakeRecords(long count)
    {
        std::vector<std::pair<std::string, std::string>> texts;
        for (long i = 0; i < count; ++i)
            texts.push_back({"row " + std::to_string(i), std::to_string(i % 3)});
        return MakeRecords(texts);
    }
    std::vector<void*> Shown() const
    {
        std::vector<void*> records;
        for (long row = 0; row < m_list->GetItemCount(); ++row)
            records.push_back(m_list->RowRecord(row));
        return records;
    }
    void ExpectEveryRecordFindsItsRow() const
    {
        for (long row = 0; row < m_list->GetItemCount(); ++row)
            ASSERT_EQ(m_list->RowOfRecord(m_list->RowRecord(row)), row);
    }

    wxFrame* m_frame = nullptr;
    TestList* m_list = nullptr;
    std::vector<std::unique_ptr<Row>> m_records;
};

TEST_F(ListViewBaseTest, SortingPermutesTheRowsStablyAndEachRecordKeepsItsRow)
{
    const std::vector<void*> records =
        MakeRecords({{"b", "x"}, {"a", "y"}, {"B", "x"}, {"c", "y"}, {"A", "x"}, {"b", "y"}});
    std::vector<void*> withRepeats = records;
    withRepeats.insert(withRepeats.begin() + 2, nullptr);
    withRepeats.push_back(records[0]);
    m_list->SetRecords(withRepeats);
    ASSERT_EQ(Shown(), records);
    EXPECT_EQ(m_list->textsRead, 0);

    Select(*m_list, {1, 4}, 4);
    m_list->textsRead = 0;
    m_list->SortByColumn(0, true);
    // Each row's text is read once; letters compare without regard to case, ties keep their order.
    EXPECT_EQ(m_list->textsRead, 6);
    EXPECT_EQ(Shown(), (std::vector<void*>{records[1], records[4], records[0], records[2], records[5], records[3]}));
    ExpectEveryRecordFindsItsRow();
    // As the list's own sort does, nothing stays selected or focused.
    EXPECT_TRUE(Selected(*m_list).empty());
    EXPECT_EQ(Focused(*m_list), -1);

    // A sort by the second column, descending, keeps the order of the first among equal groups.
    m_list->SortByColumn(1, false);
    EXPECT_EQ(Shown(), (std::vector<void*>{records[1], records[5], records[3], records[4], records[0], records[2]}));
    ExpectEveryRecordFindsItsRow();
    EXPECT_EQ(m_list->RowOfRecord(nullptr), -1);
    Row stranger;
    EXPECT_EQ(m_list->RowOfRecord(&stranger), -1);
    EXPECT_EQ(m_list->RowRecord(6), nullptr);
    EXPECT_EQ(m_list->RowRecord(-1), nullptr);
    // The list draws what its records hold.
    EXPECT_EQ(m_list->GetItemText(0, 0), "a");
    EXPECT_EQ(m_list->GetItemText(5, 1), "x");
}

// Removing rows leaves the selection and the focus where the list leaves them when its rows are
// deleted one at a time from the last, which the list itself shows on a list of its own rows.
TEST_F(ListViewBaseTest, RemovingRowsKeepsSelectionAndFocusAsTheListsOwnDeletion)
{
    struct Case {
        long count;
        std::vector<long> selected;
        long focus;
        std::vector<long> removed;
    };
    const Case cases[] = {
        {6, {1, 3}, 3, {3, 1}},         // the selected rows go
        {6, {0, 2, 5}, 2, {1, 4}},      // others go; the selection moves with its rows
        {6, {4}, 5, {5}},               // the focused last row goes
        {6, {}, 2, {2}},                // the focused row goes: the next one takes its place
        {6, {1}, 0, {0}},               // the first row, focused, goes
        {6, {0, 1, 2, 3, 4, 5}, 5, {0, 1, 2, 3, 4, 5}},
        {6, {2, 3}, -1, {0, 5, 5, 9, -1}},  // repeats and rows beyond the list are passed over
        {1, {0}, 0, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.removed));
        auto* plain = new wxListCtrl(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
        plain->InsertColumn(0, "Name");
        for (long row = 0; row < c.count; ++row)
            plain->InsertItem(row, std::to_string(row));
        Select(*plain, c.selected, c.focus);
        std::vector<long> byRow = c.removed;
        std::erase_if(byRow, [&](long row) { return row < 0 || row >= c.count; });
        std::sort(byRow.rbegin(), byRow.rend());
        byRow.erase(std::unique(byRow.begin(), byRow.end()), byRow.end());
        for (long row : byRow)
            plain->DeleteItem(row);

        const std::vector<void*> records = MakeRecords(c.count);
        m_list->SetRecords(records);
        Select(*m_list, c.selected, c.focus);
        m_list->RemoveRows(c.removed);

        std::vector<void*> kept;
        for (long row = 0; row < c.count; ++row)
            if (std::find(byRow.begin(), byRow.end(), row) == byRow.end())
                kept.push_back(records[static_cast<size_t>(row)]);
        EXPECT_EQ(Shown(), kept);
        ExpectEveryRecordFindsItsRow();
        EXPECT_EQ(Selected(*m_list), Selected(*plain));
        EXPECT_EQ(Focused(*m_list), Focused(*plain));
        for (long row : byRow)
            EXPECT_EQ(m_list->RowOfRecord(records[static_cast<size_t>(row)]), -1);
        plain->Destroy();
    }
}

// The list's own deletion of a row reads and measures the row's texts; removing rows here reads none,
// nor does filling the list or adding to it.
TEST_F(ListViewBaseTest, FillingAddingAndRemovingRowsReadNoTexts)
{
    const std::vector<void*> records = MakeRecords(3000);
    m_list->SetRecords({records.begin(), records.begin() + 2000});
    m_list->AppendRecords({records.begin() + 2000, records.end()});
    std::vector<long> removed;
    for (long row = 0; row < 3000; row += 2)
        removed.push_back(row);
    m_list->RemoveRows(removed);
    EXPECT_EQ(m_list->GetItemCount(), 1500);
    EXPECT_EQ(m_list->RowRecord(0), records[1]);
    ExpectEveryRecordFindsItsRow();
    EXPECT_EQ(m_list->textsRead, 0);
}

// A list filled with many records and then added to a page at a time, as after opening a large
// project: its row order grows into a larger block a few rows at each addition, and rows removed and
// sorted meanwhile (before or after the point the growth has copied) keep every row and record right.
TEST_F(ListViewBaseTest, RowsAddedPageByPageToAFilledListKeepTheirOrderThroughTheGrowth)
{
    const std::vector<void*> records = MakeRecords(10000);
    std::vector<void*> expected(records.begin(), records.begin() + 8000);
    m_list->SetRecords(expected);
    auto group = [](void* record) { return static_cast<Row*>(record)->text[1]; };
    for (size_t page = 0; page < 20; ++page) {
        const auto first = records.begin() + static_cast<std::ptrdiff_t>(8000 + page * 100);
        m_list->AppendRecords({first, first + 100});
        expected.insert(expected.end(), first, first + 100);
        if (page == 2) {
            m_list->RemoveRows({5, 4000, 7999, 8150});
            for (long row : {8150L, 7999L, 4000L, 5L})
                expected.erase(expected.begin() + row);
        }
        if (page == 4) {
            m_list->SortByColumn(1, true);
            std::stable_sort(expected.begin(), expected.end(),
                             [&](void* a, void* b) { return group(a) < group(b); });
        }
        ASSERT_EQ(Shown(), expected) << "page " << page;
        ExpectEveryRecordFindsItsRow();
    }
    EXPECT_EQ(m_list->GetItemCount(), 9996);
}

TEST_F(ListViewBaseTest, RowsAddedAfterSelectAllAreNotSelected)
{
    const std::vector<void*> records = MakeRecords(5);
    m_list->SetRecords({records[0], records[1], records[2]});
    m_list->SelectAllRows();
    EXPECT_EQ(Selected(*m_list), (std::vector<long>{0, 1, 2}));
    EXPECT_EQ(Focused(*m_list), 2);
    m_list->AppendRecords({records[3], nullptr, records[0], records[4]});
    EXPECT_EQ(Shown(), records);
    EXPECT_EQ(Selected(*m_list), (std::vector<long>{0, 1, 2}));

    // Invert: the rows not selected become selected, the focus on the last of them.
    m_list->InvertSelection();
    EXPECT_EQ(Selected(*m_list), (std::vector<long>{3, 4}));
    EXPECT_EQ(Focused(*m_list), 4);
    m_list->SetRowSelected(3, false);
    m_list->InvertSelection();
    EXPECT_EQ(Selected(*m_list), (std::vector<long>{0, 1, 2, 3}));
    EXPECT_EQ(Focused(*m_list), 3);
}

TEST_F(ListViewBaseTest, EmptiedByTheListItselfItShowsNoRecord)
{
    const std::vector<void*> records = MakeRecords(3);
    m_list->SetRecords(records);
    m_list->SelectAllRows();
    m_list->DeleteAllItems();
    EXPECT_EQ(m_list->GetItemCount(), 0);
    EXPECT_EQ(m_list->RowOfRecord(records[0]), -1);
    EXPECT_EQ(m_list->RowRecord(0), nullptr);
    m_list->AppendRecords({records[1]});
    EXPECT_EQ(Shown(), std::vector<void*>{records[1]});
    EXPECT_TRUE(Selected(*m_list).empty());
    m_list->ClearRows();
    EXPECT_EQ(m_list->GetItemCount(), 0);
    EXPECT_EQ(m_list->RowOfRecord(records[1]), -1);
}

}  // namespace
