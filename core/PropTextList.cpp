// Lists of tagged texts: each entry is stored as its text, one byte (tag + 1) and a zero byte;
// one more zero byte ends the list.

#include "core/PropList.h"

#include "core/PropInternal.h"

#include <climits>
#include <cstdlib>
#include <cstring>

using namespace propint;

// Makes an empty list with no entry array; the first add allocates it, and the caller releases the
// list with PropTextListFree.
int PropTextListCreate(PROPTEXTLIST** out)
{
    if (!out)
        return -1;
    *out = static_cast<PROPTEXTLIST*>(Alloc(sizeof(PROPTEXTLIST)));
    if (!*out)
        return -1;
    (*out)->count = 0;
    (*out)->entries = nullptr;
    return 0;
}

namespace {

int AppendEntry(PROPTEXTLIST* list, int32_t tag, const char* text, size_t length)
{
    // Stops at INT_MAX entries so that count + 1 cannot overflow.
    if (list->count == INT_MAX)
        return -1;
    char* copy = DupBytes(text, length);
    if (!copy)
        return -1;
    // The array doubles whenever the count reaches a power of two, so appending stays linear.
    const int32_t count = list->count;
    // The capacity is not stored: it is always the smallest power of two not below count. Counts
    // 0, 1, 2 and 4 give capacities 1, 2, 4 and 8, while at count 3 the array of 4 still has room.
    if ((count & (count - 1)) == 0) {
        size_t capacity = count == 0 ? 1 : static_cast<size_t>(count) * 2;
        void* grown = Realloc(list->entries, capacity * sizeof(PROPTEXTENTRY));
        if (!grown) {
            std::free(copy);
            return -1;
        }
        list->entries = static_cast<PROPTEXTENTRY*>(grown);
    }
    list->entries[count].tag = tag;
    list->entries[count].text = copy;
    list->count = count + 1;
    return 0;
}

}  // namespace

int PropTextListAdd(PROPTEXTLIST* list, int32_t tag, const char* text)
{
    if (!list)
        return -1;
    // A NULL text becomes an empty one, so every entry owns a copy.
    const char* t = text ? text : "";
    return AppendEntry(list, tag, t, std::strlen(t));
}

void PropTextListFree(PROPTEXTLIST* list)
{
    if (!list)
        return;
    for (int32_t i = 0; i < list->count; ++i)
        std::free(list->entries[i].text);
    std::free(list->entries);
    std::free(list);
}

int PropTextListGetSize(const PROPTEXTLIST* list)
{
    int64_t size = TextListSize(list);
    // The -2 returned for a list too large for the format is reported here as -1.
    return size < 0 ? -1 : static_cast<int>(size);
}

int PropTextListSerialize(const PROPTEXTLIST* list, unsigned char** outBuffer, int* outLength)
{
    // Outputs are cleared first, so on every failure the caller sees NULL and 0.
    if (outBuffer)
        *outBuffer = nullptr;
    if (outLength)
        *outLength = 0;
    if (!outBuffer || !outLength)
        return -1;
    int64_t size = TextListSize(list);
    if (size < 0)
        return -1;
    unsigned char* buffer = static_cast<unsigned char*>(Alloc(static_cast<size_t>(size)));
    if (!buffer)
        return -1;
    WriteTextList(list, buffer);
    *outBuffer = buffer;
    *outLength = static_cast<int>(size);
    return 0;
}

int PropTextListParse(const unsigned char* bytes, int length, PROPTEXTLIST** out)
{
    if (!out)
        return -1;
    *out = nullptr;
    // A NULL buffer is accepted only when the length is 0 or less, which gives an empty list.
    if (length > 0 && !bytes)
        return -1;
    PROPTEXTLIST* list = nullptr;
    if (PropTextListCreate(&list) != 0)
        return -1;
    // Input of two bytes or fewer, or input starting with the end byte, yields an empty list. The
    // empty list is written as two zero bytes, so it reads back the same way.
    if (length > 2 && bytes[0] != 0) {
        size_t pos = 0;
        const size_t total = static_cast<size_t>(length);
        while (pos < total && bytes[pos] != 0) {
            const void* end = std::memchr(bytes + pos, 0, total - pos);
            if (!end)
                break;  // an entry without its terminator ends the list
            const size_t terminator = static_cast<size_t>(static_cast<const unsigned char*>(end) - bytes);
            // The byte before the terminator is the tag plus one; the text is what precedes it.
            const int32_t tag = static_cast<int32_t>(static_cast<int8_t>(bytes[terminator - 1])) - 1;
            // bytes[pos] is not zero, so the terminator lies past pos and the text length is at
            // least 0. For 'a','b',4,0 at pos 0 the text is "ab" and the tag 3.
            if (AppendEntry(list, tag, reinterpret_cast<const char*>(bytes + pos), terminator - 1 - pos) != 0) {
                PropTextListFree(list);
                return -1;
            }
            pos = terminator + 1;
        }
    }
    *out = list;
    return 0;
}

namespace propint {

// An absent text list is written as an empty one.
int64_t TextListSize(const PROPTEXTLIST* list)
{
    if (!list || list->count == 0)
        return 2;
    // This counts one byte for the list's end byte. Each entry adds its text, a tag byte and a
    // zero: one entry "ab" with tag 3 gives 1 + 2 + 2 = 5 bytes.
    int64_t total = 1;
    for (int32_t i = 0; i < list->count; ++i) {
        const char* text = list->entries[i].text;
        total += static_cast<int64_t>(text ? std::strlen(text) : 0) + 2;
        if (total > INT32_MAX)
            return -2;
    }
    return total;
}

void WriteTextList(const PROPTEXTLIST* list, unsigned char* dst)
{
    if (!list || list->count == 0) {
        // Two zero bytes, matching the size of 2 that TextListSize gives for this case.
        dst[0] = 0;
        dst[1] = 0;
        return;
    }
    unsigned char* p = dst;
    for (int32_t i = 0; i < list->count; ++i) {
        const char* text = list->entries[i].text;
        const size_t length = text ? std::strlen(text) : 0;
        if (length > 0)
            std::memcpy(p, text, length);
        p += length;
        *p++ = static_cast<unsigned char>((static_cast<uint32_t>(list->entries[i].tag) + 1u) & 0xFFu);
        *p++ = 0;
    }
    *p = 0;
}

}  // namespace propint
