// Fuzzes the container's parsers. Whatever parses must serialise, and what it serialises to must parse
// back and serialise to the very same bytes; lookups by every stored name must stay inside the values.

#include "core/PropList.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

// Lengths must match; when both are zero, memcmp is never called, so the null buffers an empty
// result might hold are never handed to it.
bool SameBytes(const unsigned char* a, int na, const unsigned char* b, int nb)
{
    return na == nb && (na == 0 || std::memcmp(a, b, static_cast<size_t>(na)) == 0);
}

void LookUpEverything(const PROPLIST* list)
{
    unsigned char dest[16];
    int lookups = 0;
    for (int i = 0; i < list->count; ++i) {
        const PROPITEM& item = list->items[i];
        PropListGetValue(item.name, dest, static_cast<int>(sizeof dest), list);
        // The same name is read again with only 3 bytes of room, so values longer than the room
        // given are read as well as whole ones.
        PropListGetValue(item.name, dest, 3, list);
        // Only table items hold cells; every other type has had its two lookups and the loop goes
        // to the next item.
        if (item.type != PROP_TABLE)
            continue;
        const PROPTABLE* table = static_cast<const PROPTABLE*>(item.data);
        for (int r = 0; r < table->rows; ++r)
            for (int c = 0; c < table->cols; ++c) {
                // The count runs across all tables of the list. For example, a 30 by 30 table
                // stops after 512 of its 900 cells.
                if (++lookups > 512)
                    return;  // lookups are linear; a few hundred show whether they stay in bounds
                PropListGetTableCell(item.name, table->cells[r][c].name, dest, static_cast<int>(sizeof dest), list, r);
            }
    }
}

void DocumentRoundTrip(const unsigned char* data, int size)
{
    PROPLIST* list = nullptr;
    // A nonzero result is a failure, and then no list may be handed back.
    if (PropListParse(data, size, &list) != 0) {
        Check(list == nullptr);
        return;
    }
    LookUpEverything(list);
    unsigned char* first = nullptr;
    int firstLength = 0;
    Check(PropListSerialize(list, &first, &firstLength) == 0);  // parsed tables are complete
    PropListFree(list);

    PROPLIST* again = nullptr;
    // The first serialisation, not the input, is the reference. Input bytes can differ from what
    // they serialise to, but a second round must then change nothing.
    Check(PropListParse(first, firstLength, &again) == 0);
    unsigned char* second = nullptr;
    int secondLength = 0;
    Check(PropListSerialize(again, &second, &secondLength) == 0);
    Check(SameBytes(first, firstLength, second, secondLength));
    PropListFree(again);
    PropBufferFree(first);
    PropBufferFree(second);
}

void TableRoundTrip(const unsigned char* data, int size)
{
    PROPTABLE* table = nullptr;
    // A table that fails to parse, or parses to nothing, is skipped rather than counted as a
    // fault.
    if (PropTableParse(data, size, &table) != 0 || !table)
        return;
    unsigned char* first = nullptr;
    int firstLength = 0;
    Check(PropTableSerialize(table, &first, &firstLength) == 0);
    PropTableFree(table);
    PROPTABLE* again = nullptr;
    Check(PropTableParse(first, firstLength, &again) == 0 && again);
    unsigned char* second = nullptr;
    int secondLength = 0;
    Check(PropTableSerialize(again, &second, &secondLength) == 0);
    Check(SameBytes(first, firstLength, second, secondLength));
    PropTableFree(again);
    PropBufferFree(first);
    PropBufferFree(second);
}

void TextListRoundTrip(const unsigned char* data, int size)
{
    PROPTEXTLIST* list = nullptr;
    // Unlike the list and the table, a text list must parse from any bytes at all.
    Check(PropTextListParse(data, size, &list) == 0 && list);
    unsigned char* first = nullptr;
    int firstLength = 0;
    Check(PropTextListSerialize(list, &first, &firstLength) == 0);
    PropTextListFree(list);
    PROPTEXTLIST* again = nullptr;
    Check(PropTextListParse(first, firstLength, &again) == 0 && again);
    unsigned char* second = nullptr;
    int secondLength = 0;
    Check(PropTextListSerialize(again, &second, &secondLength) == 0);
    Check(SameBytes(first, firstLength, second, secondLength));
    PropTextListFree(again);
    PropBufferFree(first);
    PropBufferFree(second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The parsers take an int length, so larger inputs are not tried.
    if (size > INT_MAX)
        return 0;
    const int n = static_cast<int>(size);
    // The same bytes go through each parser on its own.
    DocumentRoundTrip(data, n);
    TableRoundTrip(data, n);
    TextListRoundTrip(data, n);
    return 0;
}
