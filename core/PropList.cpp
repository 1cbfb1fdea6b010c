// The container's list of named, typed items: building, lookups, serialising and parsing a document.

#include "core/PropList.h"

#include "core/PropInternal.h"
#include "core/TextUtil.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// Allocations left before the armed failure; negative when no failure is armed.
std::atomic<long> g_allocationsBeforeFailure{-1};

bool AllocationFails()
{
    long left = g_allocationsBeforeFailure.load(std::memory_order_relaxed);
    if (left < 0)
        return false;
    g_allocationsBeforeFailure.store(left == 0 ? -1 : left - 1, std::memory_order_relaxed);
    return left == 0;
}

}  // namespace

void PropFailAllocationAfter(long n) { g_allocationsBeforeFailure.store(n < 0 ? -1 : n, std::memory_order_relaxed); }

namespace propint {

void* Alloc(size_t n)
{
    if (AllocationFails())
        return nullptr;
    return std::malloc(n == 0 ? 1 : n);
}

void* Realloc(void* p, size_t n)
{
    if (AllocationFails())
        return nullptr;
    return std::realloc(p, n == 0 ? 1 : n);
}

char* DupBytes(const char* s, size_t n)
{
    char* copy = static_cast<char*>(Alloc(n + 1));
    if (!copy)
        return nullptr;
    if (n > 0)
        std::memcpy(copy, s, n);
    copy[n] = '\0';
    return copy;
}

char* DupName(std::string_view name)
{
    size_t nul = name.find('\0');
    if (nul != std::string_view::npos)
        name = name.substr(0, nul);
    return DupBytes(name.data(), name.size());
}

int CopyValue(const void* data, int size, int type, uint8_t flag, void** outData, int* outSize)
{
    *outData = nullptr;
    *outSize = 0;
    if (type == PROP_TEXTLIST || type == PROP_TABLE)
        return -1;
    const bool plainText = type == PROP_TEXT && flag == 0;
    if (!data) {
        if (!plainText)
            return 0;
        char* empty = DupBytes("", 0);
        if (!empty)
            return -1;
        *outData = empty;
        return 0;
    }
    if (size < 0)
        return -1;
    const char* bytes = static_cast<const char*>(data);
    size_t length = plainText ? strnlen(bytes, static_cast<size_t>(size)) : static_cast<size_t>(size);
    char* copy = DupBytes(bytes, length);
    if (!copy)
        return -1;
    *outData = copy;
    *outSize = static_cast<int>(length);
    return 0;
}

void FreeValue(int type, void* data)
{
    if (!data)
        return;
    if (type == PROP_TEXTLIST)
        PropTextListFree(static_cast<PROPTEXTLIST*>(data));
    else if (type == PROP_TABLE)
        PropTableFree(static_cast<PROPTABLE*>(data));
    else
        std::free(data);
}

bool ReadEntry(const unsigned char* bytes, size_t length, size_t& offset, RawEntry& entry)
{
    if (offset > length || length - offset < kEntryHead)
        return false;
    const unsigned char* head = bytes + offset;
    // Both lengths are 32-bit on disk; their sum is checked in 64 bits against what is left.
    const uint64_t nameLength = ReadU32(head + 2);
    const uint64_t dataLength = ReadU32(head + 6);
    const uint64_t left = length - offset - kEntryHead;
    if (nameLength + dataLength > left)
        return false;
    entry.type = head[0];
    entry.flag = head[1];
    entry.name = std::string_view(reinterpret_cast<const char*>(head + kEntryHead), static_cast<size_t>(nameLength));
    entry.data = head + kEntryHead + nameLength;
    entry.dataLength = static_cast<size_t>(dataLength);
    offset += kEntryHead + static_cast<size_t>(nameLength + dataLength);
    return true;
}

}  // namespace propint

using namespace propint;

namespace {

// Inserts an item that takes `data` as it is; on failure the caller keeps `data`.
int InsertOwned(PROPLIST* list, int index, void* data, int size, int type, std::string_view name, uint8_t flag)
{
    if (!list || index < 0 || index > list->count || list->count == INT_MAX)
        return -1;
    if (data && size < 0)
        return -1;
    if (list->count == list->capacity) {
        int64_t wanted = list->capacity < 8 ? 8 : static_cast<int64_t>(list->capacity) * 2;
        if (wanted > INT_MAX)
            wanted = INT_MAX;
        void* grown = Realloc(list->items, static_cast<size_t>(wanted) * sizeof(PROPITEM));
        if (!grown)
            return -1;
        list->items = static_cast<PROPITEM*>(grown);
        list->capacity = static_cast<int32_t>(wanted);
    }
    char* nameCopy = DupName(name);
    if (!nameCopy)
        return -1;
    std::memmove(list->items + index + 1, list->items + index, static_cast<size_t>(list->count - index) * sizeof(PROPITEM));
    PROPITEM& item = list->items[index];
    item.type = type;
    item.flag = flag;
    item.size = data ? size : 0;
    item.name = nameCopy;
    item.data = data;
    ++list->count;
    return 0;
}

int InsertCopy(PROPLIST* list, int index, const void* data, int size, int type, std::string_view name, uint8_t flag)
{
    if (!list)
        return -1;
    void* copy;
    int copySize;
    if (CopyValue(data, size, type, flag, &copy, &copySize) != 0)
        return -1;
    if (InsertOwned(list, index, copy, copySize, type, name, flag) != 0) {
        std::free(copy);
        return -1;
    }
    return 0;
}

std::string_view NameOf(const char* name) { return name ? std::string_view(name) : std::string_view(); }

// Length of a text held by an item or cell: never past its size, cut at a zero byte.
size_t HeldTextLength(const void* data, int size)
{
    if (!data || size <= 0)
        return 0;
    return strnlen(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Copies a text into dest (capacity bytes, NUL-terminated). A cut keeps UTF-8 characters whole; a text
// that is not UTF-8 (written by the Windows programs) has one byte per character and is cut anywhere.
void CopyTextOut(void* dest, int capacity, const void* data, int size)
{
    if (capacity <= 0)
        return;
    std::string_view text(static_cast<const char*>(data), HeldTextLength(data, size));
    size_t room = static_cast<size_t>(capacity) - 1;
    size_t n = text.size() <= room ? text.size() : (IsValidUtf8(text) ? Utf8CutLength(text, room) : room);
    if (n > 0)
        std::memcpy(dest, text.data(), n);
    static_cast<char*>(dest)[n] = '\0';
}

// Copies a 4-byte integer: the low half of a longer value; a shorter one (only malformed data holds
// one) is read as far as it goes and zero-extended, never past its data.
void CopyIntOut(void* dest, int capacity, const void* data, int size)
{
    if (capacity <= 0)
        return;
    unsigned char value[4] = {0, 0, 0, 0};
    size_t have = data && size > 0 ? static_cast<size_t>(size < 4 ? size : 4) : 0;
    if (have > 0)
        std::memcpy(value, data, have);
    std::memcpy(dest, value, capacity < 4 ? static_cast<size_t>(capacity) : 4);
}

void CopyBytesOut(void* dest, int capacity, const void* data, int size)
{
    if (capacity <= 0 || !data || size <= 0)
        return;
    std::memcpy(dest, data, static_cast<size_t>(size < capacity ? size : capacity));
}

}  // namespace

int PropListCreate(PROPLIST** out)
{
    if (!out)
        return -1;
    *out = static_cast<PROPLIST*>(Alloc(sizeof(PROPLIST)));
    if (!*out)
        return -1;
    (*out)->count = 0;
    (*out)->items = nullptr;
    (*out)->capacity = 0;
    return 0;
}

int PropListFree(PROPLIST* list)
{
    if (!list)
        return 0;
    for (int32_t i = 0; i < list->count; ++i)
        PropItemFree(&list->items[i]);
    std::free(list->items);
    std::free(list);
    return 0;
}

void PropItemFree(PROPITEM* item)
{
    if (!item)
        return;
    std::free(item->name);
    FreeValue(item->type, item->data);
    item->name = nullptr;
    item->data = nullptr;
    item->size = 0;
}

int PropListInsert(PROPLIST* list, int index, void* data, int size, int type, const char* name, uint8_t flag)
{
    return InsertOwned(list, index, data, size, type, NameOf(name), flag);
}

int PropListInsertCopy(PROPLIST* list, int index, const void* data, int size, int type, const char* name, uint8_t flag)
{
    return InsertCopy(list, index, data, size, type, NameOf(name), flag);
}

int PropListAddCopy(PROPLIST* list, const void* data, int size, int type, const char* name, uint8_t flag)
{
    if (!list)
        return -1;
    return InsertCopy(list, list->count, data, size, type, NameOf(name), flag);
}

int PropListAddInt(PROPLIST* list, int32_t value, const char* name, uint8_t flag)
{
    return PropListAddCopy(list, &value, 4, PROP_INT, name, flag);
}

int PropListAddText(PROPLIST* list, const char* text, const char* name, uint8_t flag)
{
    if (!list)
        return -1;
    const char* t = text ? text : "";
    if (InsertCopy(list, list->count, t, static_cast<int>(strnlen(t, INT_MAX)), PROP_TEXT, NameOf(name), 0) != 0)
        return -1;
    list->items[list->count - 1].flag = flag;
    return 0;
}

int PropListAddTextBytes(PROPLIST* list, const char* bytes, int length, const char* name, uint8_t flag)
{
    if (!list || length < 0)
        return -1;
    if (InsertCopy(list, list->count, bytes, length, PROP_TEXT, NameOf(name), 0) != 0)
        return -1;
    list->items[list->count - 1].flag = flag;
    return 0;
}

int PropListAddBlob(PROPLIST* list, const void* bytes, int length, const char* name, uint8_t flag)
{
    if (!list)
        return -1;
    return InsertCopy(list, list->count, bytes, length, PROP_BLOB, NameOf(name), flag);
}

int PropListAddTextList(PROPLIST* list, PROPTEXTLIST* textList, const char* name)
{
    if (!list)
        return -1;
    return InsertOwned(list, list->count, textList, textList ? 4 : 0, PROP_TEXTLIST, NameOf(name), 0);
}

int PropListAddTable(PROPLIST* list, PROPTABLE* table, const char* name)
{
    if (!list || PropTableValidate(table) != 0)
        return -1;
    return InsertOwned(list, list->count, table, 4, PROP_TABLE, NameOf(name), 0);
}

int PropListSerialize(const PROPLIST* list, unsigned char** outBuffer, int* outLength)
{
    if (outBuffer)
        *outBuffer = nullptr;
    if (outLength)
        *outLength = 0;
    if (!list)
        return 0;
    if (!outBuffer || !outLength)
        return -1;

    // Each item's data length is worked out once, checking tables on the way, and used for writing.
    constexpr int32_t kStackItems = 64;
    int64_t stackLengths[kStackItems];
    int64_t* lengths = stackLengths;
    if (list->count > kStackItems) {
        lengths = static_cast<int64_t*>(Alloc(static_cast<size_t>(list->count) * sizeof(int64_t)));
        if (!lengths)
            return -1;
    }
    struct LengthsRelease {
        int64_t* lengths;
        int64_t* stack;
        ~LengthsRelease()
        {
            if (lengths != stack)
                std::free(lengths);
        }
    } release{lengths, stackLengths};

    int64_t total = kHeader;
    for (int32_t i = 0; i < list->count; ++i) {
        const PROPITEM& item = list->items[i];
        int64_t dataLength;
        if (item.type == PROP_TEXTLIST) {
            dataLength = TextListSize(static_cast<const PROPTEXTLIST*>(item.data));
        } else if (item.type == PROP_TABLE) {
            dataLength = TableSize(static_cast<const PROPTABLE*>(item.data));
            if (dataLength == -1)
                return -999;
        } else {
            dataLength = item.data ? item.size : 0;
        }
        if (dataLength < 0 || dataLength > INT32_MAX)
            return -1;
        lengths[i] = dataLength;
        total += static_cast<int64_t>(kEntryHead) + static_cast<int64_t>(std::strlen(item.name)) + dataLength;
        if (total > INT32_MAX)
            return -1;
    }

    unsigned char* buffer = static_cast<unsigned char*>(Alloc(static_cast<size_t>(total)));
    if (!buffer)
        return -1;
    WriteU32(buffer, 1);
    WriteU32(buffer + 4, static_cast<uint32_t>(list->count));
    WriteU32(buffer + 8, static_cast<uint32_t>(total - static_cast<int64_t>(kHeader)));
    unsigned char* p = buffer + kHeader;
    for (int32_t i = 0; i < list->count; ++i) {
        const PROPITEM& item = list->items[i];
        const size_t nameLength = std::strlen(item.name);
        const size_t dataLength = static_cast<size_t>(lengths[i]);
        p[0] = static_cast<unsigned char>(item.type & 0xFF);
        p[1] = item.flag;
        WriteU32(p + 2, static_cast<uint32_t>(nameLength));
        WriteU32(p + 6, static_cast<uint32_t>(dataLength));
        p += kEntryHead;
        std::memcpy(p, item.name, nameLength);
        p += nameLength;
        if (item.type == PROP_TEXTLIST)
            WriteTextList(static_cast<const PROPTEXTLIST*>(item.data), p);
        else if (item.type == PROP_TABLE)
            WriteTable(static_cast<const PROPTABLE*>(item.data), lengths[i], p);
        else if (dataLength > 0)
            std::memcpy(p, item.data, dataLength);
        p += dataLength;
    }
    *outBuffer = buffer;
    *outLength = static_cast<int>(total);
    return 0;
}

namespace {

// Adds one parsed item to the list; -1 when it is malformed or memory runs out.
int AddParsedItem(PROPLIST* list, const RawEntry& e)
{
    const int dataLength = static_cast<int>(e.dataLength);  // within the given length, so within int
    const void* data = e.data;
    switch (e.type) {
    case PROP_INT:
    case PROP_INT64:
        if (!e.flag && e.dataLength != (e.type == PROP_INT ? 4u : 8u))
            return -1;
        return InsertCopy(list, list->count, data, dataLength, e.type, e.name, e.flag);
    case PROP_TEXT:
        // An unflagged text is cut at its first zero byte; a flagged one is kept as raw bytes.
        return InsertCopy(list, list->count, data, dataLength, PROP_TEXT, e.name, e.flag);
    case PROP_BLOB:
        return InsertCopy(list, list->count, data, dataLength, PROP_BLOB, e.name, e.flag);
    case PROP_TEXTLIST: {
        PROPTEXTLIST* textList = nullptr;
        if (PropTextListParse(e.data, dataLength, &textList) != 0)
            return -1;
        if (InsertOwned(list, list->count, textList, 4, PROP_TEXTLIST, e.name, 0) != 0) {
            PropTextListFree(textList);
            return -1;
        }
        return 0;
    }
    case PROP_TABLE: {
        PROPTABLE* table = nullptr;
        if (ParseTable(e.data, e.dataLength, 1, &table) != 0 || !table)
            return -1;
        if (InsertOwned(list, list->count, table, 4, PROP_TABLE, e.name, 0) != 0) {
            PropTableFree(table);
            return -1;
        }
        return 0;
    }
    default:
        return -1;
    }
}

}  // namespace

int PropListParse(const unsigned char* bytes, int length, PROPLIST** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    if (!bytes || length < static_cast<int>(kHeader))
        return -1;
    const size_t total = static_cast<size_t>(length);
    const int32_t count = ReadI32(bytes + 4);
    const int64_t payload = ReadI32(bytes + 8);
    if (payload + static_cast<int64_t>(kHeader) != length)
        return -1;
    if (count < 0 || (count == 0 && payload != 0))
        return -1;

    PROPLIST* list = nullptr;
    if (PropListCreate(&list) != 0)
        return -1;
    size_t offset = kHeader;
    for (int32_t i = 0; i < count; ++i) {
        RawEntry e;
        if (!ReadEntry(bytes, total, offset, e) || AddParsedItem(list, e) != 0) {
            PropListFree(list);
            return -1;
        }
    }
    if (offset != total) {
        PropListFree(list);
        return -1;
    }
    *out = list;
    return 0;
}

int PropListGetValue(const char* name, void* dest, int capacity, const PROPLIST* list)
{
    if (!name || !list)
        return -1;
    for (int32_t i = 0; i < list->count; ++i) {
        const PROPITEM& item = list->items[i];
        if (std::strcmp(item.name, name) != 0)
            continue;
        switch (item.type) {
        case PROP_INT:
        case PROP_INT64:
            if (dest)
                CopyIntOut(dest, capacity, item.data, item.size);
            return 0;
        case PROP_TEXT:
            if (dest)
                CopyTextOut(dest, capacity, item.data, item.size);
            return 0;
        case PROP_BLOB:
            if (dest)
                CopyBytesOut(dest, capacity, item.data, item.size);
            return 0;
        default:
            break;  // a text list or table of that name is passed over
        }
    }
    return -1;
}

void PropListGetTableCell(const char* tableName, const char* columnName, void* dest, int capacity, const PROPLIST* list,
                          int row)
{
    if (!tableName || !columnName || !dest || !list)
        return;
    for (int32_t i = 0; i < list->count; ++i) {
        const PROPITEM& item = list->items[i];
        // Only a table's value is read as a table; an item of another type with that name is passed over.
        if (item.type != PROP_TABLE || !item.data || std::strcmp(item.name, tableName) != 0)
            continue;
        const PROPTABLE* table = static_cast<const PROPTABLE*>(item.data);
        if (row < 0 || row >= table->rows || !table->cells)
            continue;
        const PROPCELL* cells = table->cells[row];
        for (int32_t c = 0; c < table->cols; ++c) {
            const PROPCELL& cell = cells[c];
            if (!cell.used || !cell.name || std::strcmp(cell.name, columnName) != 0)
                continue;
            if (cell.type == PROP_INT)
                CopyIntOut(dest, capacity, cell.data, cell.size);
            else if (cell.type == PROP_TEXT && cell.flag == 0)
                CopyTextOut(dest, capacity, cell.data, cell.size);
            else if (cell.type == PROP_BLOB)
                CopyBytesOut(dest, capacity, cell.data, cell.size);
            return;
        }
    }
}

void PropBufferFree(unsigned char* buffer) { std::free(buffer); }
