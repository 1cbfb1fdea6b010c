#pragma once

#include <cstdint>

// The typed name/value container: the format of project files and of the settings value.
// C-style interface: 0 for success, a negative number for failure. Every pointer a list, table or
// text list holds is owned by it. Buffers and lists handed out by the serialisers and parsers
// belong to the caller: buffers are released with PropBufferFree, lists with PropListFree.

// The largest serialised document the format can hold: its lengths are signed 32-bit numbers.
constexpr int64_t kPropMaxDocumentBytes = INT32_MAX;

enum {
    PROP_INT = 1,
    PROP_TEXT = 2,
    PROP_TEXTLIST = 3,
    PROP_INT64 = 4,
    PROP_TABLE = 5,
    PROP_BLOB = 6,
};

struct PROPITEM {
    int32_t type;
    uint8_t flag;
    int32_t size;   // byte length of data; a text's length without terminator; 4 for a text list or table
    char* name;     // owned, NUL-terminated; never NULL
    void* data;     // owned; NULL with size 0 for an absent value
};

struct PROPLIST {
    int32_t count;
    PROPITEM* items;
    int32_t capacity;
};

struct PROPCELL {
    int32_t type;
    uint8_t flag;
    // Where the container keeps a value it copied, with the name: PROPCELL_OWN_BLOCKS (name and value
    // each a block of their own), PROPCELL_ONE_BLOCK (the value's bytes, a zero byte, then the name,
    // released with the value) or PROPCELL_IN_POOL (both in the table's value pool, released with the
    // table). The table owns them either way.
    uint8_t storage;
    int32_t size;
    int32_t used;   // 1 once a value is stored
    int32_t row;
    int32_t col;
    char* name;
    void* data;
};

struct PROPTABLE {
    int32_t rows;
    int32_t cols;
    PROPCELL** cells;  // rows pointers to arrays of cols cells; NULL when rows is 0
    // Set by the container when the rows' cells lie in a few shared blocks (a table made at its full
    // size): the rows are then released with those blocks, not one by one.
    void* rowBlocks;
    // The blocks holding the copied values and names of cells stored PROPCELL_IN_POOL.
    void* valuePool;
};

enum { PROPCELL_OWN_BLOCKS = 0, PROPCELL_ONE_BLOCK = 1, PROPCELL_IN_POOL = 2 };

struct PROPTEXTENTRY {
    int32_t tag;
    char* text;
};

struct PROPTEXTLIST {
    int32_t count;
    PROPTEXTENTRY* entries;
};

int PropListCreate(PROPLIST** out);
int PropListFree(PROPLIST* list);
void PropItemFree(PROPITEM* item);
int PropListInsert(PROPLIST* list, int index, void* data, int size, int type, const char* name, uint8_t flag);
int PropListInsertCopy(PROPLIST* list, int index, const void* data, int size, int type, const char* name, uint8_t flag);
int PropListAddCopy(PROPLIST* list, const void* data, int size, int type, const char* name, uint8_t flag);
int PropListAddInt(PROPLIST* list, int32_t value, const char* name, uint8_t flag);
int PropListAddText(PROPLIST* list, const char* text, const char* name, uint8_t flag);
int PropListAddTextBytes(PROPLIST* list, const char* bytes, int length, const char* name, uint8_t flag);
int PropListAddBlob(PROPLIST* list, const void* bytes, int length, const char* name, uint8_t flag);
int PropListAddTextList(PROPLIST* list, PROPTEXTLIST* textList, const char* name);
int PropListAddTable(PROPLIST* list, PROPTABLE* table, const char* name);
int PropListSerialize(const PROPLIST* list, unsigned char** outBuffer, int* outLength);
int PropListParse(const unsigned char* bytes, int length, PROPLIST** out);
int PropListGetValue(const char* name, void* dest, int capacity, const PROPLIST* list);
void PropListGetTableCell(const char* tableName, const char* columnName, void* dest, int capacity, const PROPLIST* list,
                          int row);
void PropBufferFree(unsigned char* buffer);

int PropTableValidate(const PROPTABLE* table);
int PropTableFree(PROPTABLE* table);
void PropTableFreeCell(PROPTABLE* table, int row, int col);
int PropTableGetSize(const PROPTABLE* table);
int PropTableSerialize(const PROPTABLE* table, unsigned char** outBuffer, int* outLength);
int PropTableParse(const unsigned char* bytes, int length, PROPTABLE** out);

int PropTextListCreate(PROPTEXTLIST** out);
int PropTextListAdd(PROPTEXTLIST* list, int32_t tag, const char* text);
void PropTextListFree(PROPTEXTLIST* list);
int PropTextListGetSize(const PROPTEXTLIST* list);
int PropTextListSerialize(const PROPTEXTLIST* list, unsigned char** outBuffer, int* outLength);
int PropTextListParse(const unsigned char* bytes, int length, PROPTEXTLIST** out);

// Builds one table cell by cell. The destructor releases nothing: by then the table belongs to a list
// or to an enclosing table.
class CPropTable {
public:
    CPropTable() = default;
    virtual ~CPropTable() = default;

    int Create(int rows, int cols);
    int SetCell(int row, int col, void* data, int size, int type, const char* name, uint8_t flag);
    int SetCellCopy(int row, int col, const void* data, int size, int type, const char* name, uint8_t flag);
    int SetCellInt(int row, int col, int32_t value, const char* name);
    int SetCellText(int row, int col, const char* text, const char* name, uint8_t flag);
    int SetCellTable(int row, int col, PROPTABLE* table, const char* name);
    PROPTABLE* GetTable() const;
    // Releases a table that was never handed to a list or table (a build that failed halfway).
    void Discard();

protected:
    int StoreCell(PROPCELL* cell, void* data, int size, int type, const char* name, uint8_t flag);
    void ClearCell(PROPCELL* cell, int row, int col);

private:
    PROPTABLE* m_table = nullptr;
};
