// Two-dimensional tables of named cells: the CPropTable builder, validation, serialising and parsing.

#include "core/PropList.h"

#include "core/PropInternal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

using namespace propint;

namespace {

void ClearCellFields(PROPCELL* cell, int row, int col)
{
    cell->type = 0;
    cell->flag = 0;
    cell->storage = PROPCELL_OWN_BLOCKS;
    cell->size = 0;
    cell->used = 0;
    cell->row = row;
    cell->col = col;
    cell->name = nullptr;
    cell->data = nullptr;
}

void ReleaseCell(PROPCELL* cell)
{
    // A pooled value and name stay in the pool until the table goes.
    if (cell->storage == PROPCELL_OWN_BLOCKS)
        std::free(cell->name);
    if (cell->storage != PROPCELL_IN_POOL)
        FreeValue(cell->type, cell->data);
    ClearCellFields(cell, cell->row, cell->col);
}

// A fresh row of empty cells; NULL for a row without columns (and when memory runs out: check cols).
PROPCELL* NewRow(int row, int cols)
{
    if (cols == 0)
        return nullptr;
    PROPCELL* cells = static_cast<PROPCELL*>(Alloc(static_cast<size_t>(cols) * sizeof(PROPCELL)));
    if (!cells)
        return nullptr;
    for (int c = 0; c < cols; ++c)
        ClearCellFields(&cells[c], row, c);
    return cells;
}

// The shared blocks of a table's rows: each holds whole rows, up to kRowBlockBytes (or one row when a
// row is larger), so that the blocks are reused from the heap rather than mapped afresh each time.
struct RowBlocks {
    size_t count;
    PROPCELL* blocks[1];  // count of them
};
constexpr size_t kRowBlockBytes = 64 * 1024;

void FreeRowBlocks(PROPTABLE* table)
{
    auto* list = static_cast<RowBlocks*>(table->rowBlocks);
    if (!list)
        return;
    for (size_t i = 0; i < list->count; ++i)
        std::free(list->blocks[i]);
    std::free(list);
    table->rowBlocks = nullptr;
}

// A table of empty cells, its rows in a few shared blocks: a table of thousands of rows costs a few
// dozen allocations.
PROPTABLE* NewTable(int rows, int cols)
{
    if (rows < 0 || cols < 0)
        return nullptr;
    PROPTABLE* table = static_cast<PROPTABLE*>(Alloc(sizeof(PROPTABLE)));
    if (!table)
        return nullptr;
    table->rows = 0;
    table->cols = cols;
    table->cells = nullptr;
    table->rowBlocks = nullptr;
    table->valuePool = nullptr;
    if (rows > 0) {
        table->cells = static_cast<PROPCELL**>(Alloc(static_cast<size_t>(rows) * sizeof(PROPCELL*)));
        if (!table->cells) {
            std::free(table);
            return nullptr;
        }
        if (cols == 0) {
            for (int r = 0; r < rows; ++r)
                table->cells[r] = nullptr;
        } else {
            const size_t rowBytes = static_cast<size_t>(cols) * sizeof(PROPCELL);
            const size_t rowsPerBlock = rowBytes >= kRowBlockBytes ? 1 : kRowBlockBytes / rowBytes;
            const size_t blockCount = (static_cast<size_t>(rows) + rowsPerBlock - 1) / rowsPerBlock;
            auto* list = static_cast<RowBlocks*>(Alloc(sizeof(RowBlocks) + blockCount * sizeof(PROPCELL*)));
            if (!list) {
                std::free(table->cells);
                std::free(table);
                return nullptr;
            }
            list->count = 0;
            table->rowBlocks = list;
            for (size_t b = 0; b < blockCount; ++b) {
                const size_t first = b * rowsPerBlock;
                const size_t n = std::min(rowsPerBlock, static_cast<size_t>(rows) - first);
                auto* block = static_cast<PROPCELL*>(Alloc(n * rowBytes));
                if (!block) {
                    PropTableFree(table);  // rows is still 0: only the blocks made so far are released
                    return nullptr;
                }
                list->blocks[list->count++] = block;
                for (size_t k = 0; k < n; ++k) {
                    const int r = static_cast<int>(first + k);
                    PROPCELL* row = block + k * static_cast<size_t>(cols);
                    for (int c = 0; c < cols; ++c)
                        ClearCellFields(&row[c], r, c);
                    table->cells[r] = row;
                }
            }
        }
    }
    table->rows = rows;
    return table;
}

// Grows the table to at least rows x cols; on failure the table is as it was. Rows that lay in one
// block become rows of their own.
int GrowTable(PROPTABLE* table, int rows, int cols)
{
    const int oldRows = table->rows;
    const int oldCols = table->cols;
    const int newRows = rows > oldRows ? rows : oldRows;
    const int newCols = cols > oldCols ? cols : oldCols;
    if (newRows == oldRows && newCols == oldCols)
        return 0;
    const bool keepRows = newCols == oldCols && !table->rowBlocks;

    PROPCELL** newCells = nullptr;
    if (newRows > 0) {
        newCells = static_cast<PROPCELL**>(Alloc(static_cast<size_t>(newRows) * sizeof(PROPCELL*)));
        if (!newCells)
            return -1;
    }
    // New arrays are built beside the old ones and swapped in only when all of them exist.
    for (int r = 0; r < newRows; ++r) {
        if (r < oldRows && keepRows) {
            newCells[r] = table->cells[r];
            continue;
        }
        newCells[r] = NewRow(r, newCols);
        if (newCols > 0 && !newCells[r]) {
            for (int k = 0; k < r; ++k)
                if (!(k < oldRows && keepRows))
                    std::free(newCells[k]);
            std::free(newCells);
            return -1;
        }
        if (r < oldRows && oldCols > 0)
            std::memcpy(newCells[r], table->cells[r], static_cast<size_t>(oldCols) * sizeof(PROPCELL));
    }
    if (!keepRows) {
        if (table->rowBlocks)
            FreeRowBlocks(table);
        else
            for (int r = 0; r < oldRows; ++r)
                std::free(table->cells[r]);
    }
    std::free(table->cells);
    table->cells = newCells;
    table->rows = newRows;
    table->cols = newCols;
    return 0;
}

bool Contains(const PROPTABLE* outer, const PROPTABLE* inner)
{
    if (!outer)
        return false;
    if (outer == inner)
        return true;
    for (int r = 0; r < outer->rows; ++r)
        for (int c = 0; c < outer->cols; ++c) {
            const PROPCELL& cell = outer->cells[r][c];
            if (cell.type == PROP_TABLE && Contains(static_cast<const PROPTABLE*>(cell.data), inner))
                return true;
        }
    return false;
}

// Stores a value with its already copied name in the cell, releasing what the cell held before.
void StoreCellOwnedName(PROPCELL* cell, void* data, int size, int type, char* nameCopy, uint8_t flag)
{
    if (cell->used || cell->name || cell->data)
        ReleaseCell(cell);
    cell->type = type;
    cell->flag = flag;
    cell->storage = PROPCELL_OWN_BLOCKS;
    cell->size = data ? size : 0;
    cell->used = 1;
    cell->name = nameCopy;
    cell->data = data;
}

// Grows the table when (row, col) lies beyond it, then stores the value. The name is copied before
// anything changes, so on failure the table is as it was and the caller keeps `data`.
int SetTableCell(PROPTABLE* table, int row, int col, void* data, int size, int type, std::string_view name, uint8_t flag)
{
    if (!table || row < 0 || col < 0 || row == INT_MAX || col == INT_MAX)
        return -1;
    if (data && size < 0)
        return -1;
    // Text lists live only in lists; a table cell never holds one.
    if (type == PROP_TEXTLIST)
        return -1;
    // A table stored inside itself would make every walk endless.
    if (type == PROP_TABLE && data && Contains(static_cast<const PROPTABLE*>(data), table))
        return -1;
    // The cell's own stored name cannot name its new value: it is released on the way.
    if (row < table->rows && col < table->cols && table->cells[row][col].name &&
        name.data() == table->cells[row][col].name)
        return -1;
    char* nameCopy = DupName(name);
    if (!nameCopy)
        return -1;
    if ((row >= table->rows || col >= table->cols) && GrowTable(table, row + 1, col + 1) != 0) {
        std::free(nameCopy);
        return -1;
    }
    StoreCellOwnedName(&table->cells[row][col], data, size, type, nameCopy, flag);
    return 0;
}

// The table's value pool: blocks filled one after the other and released with the table, so that
// copying the values of thousands of cells costs a few dozen allocations.
struct PoolBlock {
    PoolBlock* next;
    size_t used;
    size_t capacity;
};
constexpr size_t kPoolBlockBytes = 64 * 1024;
constexpr size_t kPoolFirstBlockBytes = 256;
// Larger values get blocks of their own.
constexpr size_t kPoolLargest = kPoolBlockBytes / 8;

// n bytes from the table's pool, aligned for any scalar; NULL when memory runs out.
char* PoolAlloc(PROPTABLE* table, size_t n)
{
    n = (n + 7) & ~size_t(7);
    auto* block = static_cast<PoolBlock*>(table->valuePool);
    if (!block || block->capacity - block->used < n) {
        // The first block is small and each one doubles the last up to kPoolBlockBytes, so that a table
        // of a few cells costs little and a large one a block per 64 KB.
        const size_t capacity = std::max(n, block ? std::min(block->capacity * 2, kPoolBlockBytes) : kPoolFirstBlockBytes);
        auto* fresh = static_cast<PoolBlock*>(Alloc(sizeof(PoolBlock) + capacity));
        if (!fresh)
            return nullptr;
        fresh->next = block;
        fresh->used = 0;
        fresh->capacity = capacity;
        table->valuePool = fresh;
        block = fresh;
    }
    char* p = reinterpret_cast<char*>(block + 1) + block->used;
    block->used += n;
    return p;
}

void FreePool(PROPTABLE* table)
{
    auto* block = static_cast<PoolBlock*>(table->valuePool);
    while (block) {
        PoolBlock* next = block->next;
        std::free(block);
        block = next;
    }
    table->valuePool = nullptr;
}

// Stores a copy of a value. A copied scalar value and the cell's name are laid out together (the value, a
// zero byte, the name, a zero byte), in the table's pool or, when large, in a block of their own. On
// failure the table is as it was (pooled bytes already taken stay with the table).
int SetTableCellCopy(PROPTABLE* table, int row, int col, const void* data, int size, int type, std::string_view name,
                     uint8_t flag)
{
    if (!data || size < 0 || type == PROP_TEXTLIST || type == PROP_TABLE) {
        void* copy;
        int copySize;
        if (CopyValue(data, size, type, flag, &copy, &copySize) != 0)
            return -1;
        if (SetTableCell(table, row, col, copy, copySize, type, name, flag) != 0) {
            std::free(copy);
            return -1;
        }
        return 0;
    }
    if (!table || row < 0 || col < 0 || row == INT_MAX || col == INT_MAX)
        return -1;
    if (row < table->rows && col < table->cols && table->cells[row][col].name &&
        name.data() == table->cells[row][col].name)
        return -1;
    const size_t nul = name.find('\0');
    if (nul != std::string_view::npos)
        name = name.substr(0, nul);
    const bool plainText = type == PROP_TEXT && flag == 0;
    const size_t length = plainText ? strnlen(static_cast<const char*>(data), static_cast<size_t>(size))
                                    : static_cast<size_t>(size);
    const size_t bytes = length + 1 + name.size() + 1;
    const bool pooled = bytes <= kPoolLargest;
    char* block = pooled ? PoolAlloc(table, bytes) : static_cast<char*>(Alloc(bytes));
    if (!block)
        return -1;
    std::memcpy(block, data, length);
    block[length] = '\0';
    char* nameCopy = block + length + 1;
    std::memcpy(nameCopy, name.data(), name.size());
    nameCopy[name.size()] = '\0';
    if ((row >= table->rows || col >= table->cols) && GrowTable(table, row + 1, col + 1) != 0) {
        if (!pooled)
            std::free(block);  // pooled bytes go with the table
        return -1;
    }
    PROPCELL* cell = &table->cells[row][col];
    if (cell->used || cell->name || cell->data)
        ReleaseCell(cell);
    cell->type = type;
    cell->flag = flag;
    cell->storage = pooled ? PROPCELL_IN_POOL : PROPCELL_ONE_BLOCK;
    cell->size = static_cast<int32_t>(length);
    cell->used = 1;
    cell->name = nameCopy;
    cell->data = block;
    return 0;
}

std::string_view NameOf(const char* name) { return name ? std::string_view(name) : std::string_view(); }

}  // namespace

// ---- CPropTable ----

int CPropTable::Create(int rows, int cols)
{
    PROPTABLE* table = NewTable(rows, cols);
    if (!table)
        return -1;
    m_table = table;
    return 0;
}

int CPropTable::SetCell(int row, int col, void* data, int size, int type, const char* name, uint8_t flag)
{
    return SetTableCell(m_table, row, col, data, size, type, NameOf(name), flag);
}

int CPropTable::SetCellCopy(int row, int col, const void* data, int size, int type, const char* name, uint8_t flag)
{
    return SetTableCellCopy(m_table, row, col, data, size, type, NameOf(name), flag);
}

int CPropTable::SetCellInt(int row, int col, int32_t value, const char* name)
{
    return SetCellCopy(row, col, &value, 4, PROP_INT, name, 0);
}

int CPropTable::SetCellText(int row, int col, const char* text, const char* name, uint8_t flag)
{
    const char* t = text ? text : "";
    if (SetCellCopy(row, col, t, static_cast<int>(strnlen(t, INT_MAX)), PROP_TEXT, name, 0) != 0)
        return -1;
    m_table->cells[row][col].flag = flag;
    return 0;
}

int CPropTable::SetCellTable(int row, int col, PROPTABLE* table, const char* name)
{
    if (table && PropTableValidate(table) != 0)
        return -1;
    return SetCell(row, col, table, 4, PROP_TABLE, name, 0);
}

PROPTABLE* CPropTable::GetTable() const { return PropTableValidate(m_table) == 0 ? m_table : nullptr; }

void CPropTable::Discard()
{
    PropTableFree(m_table);
    m_table = nullptr;
}

int CPropTable::StoreCell(PROPCELL* cell, void* data, int size, int type, const char* name, uint8_t flag)
{
    if (!cell || (data && size < 0))
        return -1;
    char* nameCopy = DupName(NameOf(name));
    if (!nameCopy)
        return -1;
    StoreCellOwnedName(cell, data, size, type, nameCopy, flag);
    return 0;
}

void CPropTable::ClearCell(PROPCELL* cell, int row, int col)
{
    if (cell)
        ClearCellFields(cell, row, col);
}

// ---- table functions ----

int PropTableValidate(const PROPTABLE* table)
{
    if (!table)
        return -1;
    for (int r = 0; r < table->rows; ++r)
        for (int c = 0; c < table->cols; ++c) {
            const PROPCELL& cell = table->cells[r][c];
            if (cell.type == PROP_TABLE) {
                if (PropTableValidate(static_cast<const PROPTABLE*>(cell.data)) != 0)
                    return -1;
            } else if (cell.used != 1) {
                return -1;
            }
        }
    return 0;
}

int PropTableFree(PROPTABLE* table)
{
    if (!table)
        return 0;
    for (int r = 0; r < table->rows; ++r) {
        if (!table->cells[r])
            continue;
        for (int c = 0; c < table->cols; ++c)
            ReleaseCell(&table->cells[r][c]);
        if (!table->rowBlocks)
            std::free(table->cells[r]);
    }
    FreeRowBlocks(table);
    FreePool(table);
    std::free(table->cells);
    std::free(table);
    return 0;
}

void PropTableFreeCell(PROPTABLE* table, int row, int col)
{
    if (!table || row < 0 || col < 0 || row >= table->rows || col >= table->cols)
        return;
    ReleaseCell(&table->cells[row][col]);
}

int PropTableGetSize(const PROPTABLE* table)
{
    int64_t size = TableSize(table);
    return size < 0 ? -1 : static_cast<int>(size);
}

int PropTableSerialize(const PROPTABLE* table, unsigned char** outBuffer, int* outLength)
{
    if (outBuffer)
        *outBuffer = nullptr;
    if (outLength)
        *outLength = 0;
    if (!outBuffer || !outLength)
        return -1;
    int64_t size = TableSize(table);
    if (size < 0)
        return -1;
    unsigned char* buffer = static_cast<unsigned char*>(Alloc(static_cast<size_t>(size)));
    if (!buffer)
        return -1;
    WriteTable(table, size, buffer);
    *outBuffer = buffer;
    *outLength = static_cast<int>(size);
    return 0;
}

int PropTableParse(const unsigned char* bytes, int length, PROPTABLE** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!bytes || length < 0)
        return -1;
    return ParseTable(bytes, static_cast<size_t>(length), 0, out);
}

namespace propint {

namespace {

// Serialised length of a table, checking on the way that every cell is set: -1 when one is not (or a
// nested table is missing or incomplete), -2 when the table is too large for the format.
int64_t CheckedTableSize(const PROPTABLE* table)
{
    if (!table)
        return -1;
    int64_t total = kHeader;
    for (int r = 0; r < table->rows; ++r) {
        const PROPCELL* cells = table->cells[r];
        for (int c = 0; c < table->cols; ++c) {
            const PROPCELL& cell = cells[c];
            int64_t dataLength;
            if (cell.type == PROP_TABLE) {
                dataLength = CheckedTableSize(static_cast<const PROPTABLE*>(cell.data));
                if (dataLength < 0)
                    return dataLength;
            } else if (cell.used != 1) {
                return -1;
            } else {
                dataLength = cell.data ? cell.size : 0;
            }
            total += static_cast<int64_t>(kEntryHead) + static_cast<int64_t>(std::strlen(cell.name)) + dataLength;
            if (total > INT32_MAX)
                return -2;
        }
    }
    return total;
}

void WriteCompleteTable(const PROPTABLE* table, int64_t total, unsigned char* dst)
{
    WriteU32(dst, static_cast<uint32_t>(table->rows));
    WriteU32(dst + 4, static_cast<uint32_t>(table->cols));
    WriteU32(dst + 8, static_cast<uint32_t>(total - static_cast<int64_t>(kHeader)));
    unsigned char* p = dst + kHeader;
    for (int r = 0; r < table->rows; ++r) {
        const PROPCELL* cells = table->cells[r];
        for (int c = 0; c < table->cols; ++c) {
            const PROPCELL& cell = cells[c];
            const size_t nameLength = std::strlen(cell.name);
            const PROPTABLE* nested = cell.type == PROP_TABLE ? static_cast<const PROPTABLE*>(cell.data) : nullptr;
            const int64_t nestedSize = nested ? CheckedTableSize(nested) : 0;
            const size_t dataLength = nested ? static_cast<size_t>(nestedSize) : (cell.data ? static_cast<size_t>(cell.size) : 0);
            p[0] = static_cast<unsigned char>(cell.type & 0xFF);
            p[1] = cell.flag;
            WriteU32(p + 2, static_cast<uint32_t>(nameLength));
            WriteU32(p + 6, static_cast<uint32_t>(dataLength));
            p += kEntryHead;
            std::memcpy(p, cell.name, nameLength);
            p += nameLength;
            if (nested)
                WriteCompleteTable(nested, nestedSize, p);
            else if (dataLength > 0)
                std::memcpy(p, cell.data, dataLength);
            p += dataLength;
        }
    }
}

}  // namespace

int64_t TableSize(const PROPTABLE* table) { return CheckedTableSize(table); }

void WriteTable(const PROPTABLE* table, int64_t size, unsigned char* dst) { WriteCompleteTable(table, size, dst); }

int ParseTable(const unsigned char* bytes, size_t length, int depth, PROPTABLE** out)
{
    *out = nullptr;
    if (depth > kMaxTableDepth || length < kHeader)
        return -1;
    const int32_t rows = ReadI32(bytes);
    const int32_t cols = ReadI32(bytes + 4);
    const int64_t payload = ReadI32(bytes + 8);
    if (payload + static_cast<int64_t>(kHeader) != static_cast<int64_t>(length) || rows < 0 || cols < 0)
        return -1;

    // Walk the cell heads before allocating, so the table's claimed size is backed by bytes: every cell
    // needs at least its head.
    const int64_t cellCount = static_cast<int64_t>(rows) * cols;
    if (cols == 0 && rows > kMaxRowsWithoutColumns)
        return -1;
    size_t offset = kHeader;
    for (int64_t k = 0; k < cellCount; ++k) {
        RawEntry e;
        if (!ReadEntry(bytes, length, offset, e))
            return -1;
    }

    PROPTABLE* table = NewTable(rows, cols);
    if (!table)
        return -1;
    offset = kHeader;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            RawEntry e;
            ReadEntry(bytes, length, offset, e);  // checked above
            int rc = 0;
            const int dataLength = static_cast<int>(e.dataLength);
            switch (e.type) {
            case PROP_INT:
            case PROP_INT64:
            case PROP_BLOB:
            case PROP_TEXT:
                rc = SetTableCellCopy(table, r, c, e.data, dataLength, e.type, e.name, e.flag);
                break;
            case PROP_TABLE: {
                PROPTABLE* nested = nullptr;
                rc = ParseTable(e.data, e.dataLength, depth + 1, &nested);
                // A nested table that came back incomplete is stored as a cell without a table.
                if (rc == 0 && SetTableCell(table, r, c, nested, 4, PROP_TABLE, e.name, 0) != 0) {
                    PropTableFree(nested);
                    rc = -1;
                }
                break;
            }
            default:
                break;  // text lists and unknown types leave the cell empty
            }
            if (rc != 0) {
                PropTableFree(table);
                return -1;
            }
        }
    // Bytes after the last cell inside the table's length are ignored.
    if (PropTableValidate(table) != 0) {
        PropTableFree(table);
        return 0;
    }
    *out = table;
    return 0;
}

}  // namespace propint
