#pragma once

// Pieces shared by the container's sources (PropList.cpp, PropTable.cpp, PropTextList.cpp).
// Not part of the container's interface; tests include it only for the allocation-failure hook.

#include "core/PropList.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// Integers are stored as their in-memory bytes, and the files are little-endian.
static_assert(std::endian::native == std::endian::little, "the container format is written from little-endian memory");

// Test hook: the n-th allocation of the container from now fails (0 = the very next one);
// a negative n disarms it. Lets tests walk every out-of-memory path.
void PropFailAllocationAfter(long n);

namespace propint {

// Every block the container hands out or releases goes through malloc/free.
void* Alloc(size_t n);
void* Realloc(void* p, size_t n);

// n bytes of s, NUL-terminated.
char* DupBytes(const char* s, size_t n);
// A stored name: cut at its first zero byte; an absent name is the empty text.
char* DupName(std::string_view name);

// The copy the copying adders store: an unflagged text up to its first zero byte, NUL-terminated;
// anything else exactly `size` bytes (a spare zero byte follows, not counted in the size).
// Text lists and tables cannot be copied byte-wise and are refused.
int CopyValue(const void* data, int size, int type, uint8_t flag, void** outData, int* outSize);
void FreeValue(int type, void* data);

inline uint32_t ReadU32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline int32_t ReadI32(const unsigned char* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void WriteU32(unsigned char* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Size of one entry's head: type, flag, name length, data length.
constexpr size_t kEntryHead = 10;
// Size of a document's or table's header.
constexpr size_t kHeader = 12;
// Tables nest at most this deep in parsed data, so hostile files cannot exhaust the stack.
constexpr int kMaxTableDepth = 32;
// A table without columns has no cells to back its rows with bytes, yet each row costs a pointer;
// parsed tables of that shape may have at most this many rows. A fixed limit, so that whatever
// the parser accepts it accepts again after serialising.
constexpr int32_t kMaxRowsWithoutColumns = 1024;

// One entry as laid out in serialised data.
struct RawEntry {
    uint8_t type;
    uint8_t flag;
    std::string_view name;
    const unsigned char* data;
    size_t dataLength;
};
// Reads the entry at `offset` of bytes[0, length); false when its head, name or data run past the end.
// On success `offset` moves past the entry.
bool ReadEntry(const unsigned char* bytes, size_t length, size_t& offset, RawEntry& entry);

// Tables: -1 from the sizes means "not complete"; -2 "too large for the format". One walk both checks
// that every cell is set and sums the serialised length.
int64_t TableSize(const PROPTABLE* table);
int64_t TextListSize(const PROPTEXTLIST* list);
// Writes the serialised table (of the size TableSize gave) or text list at dst, which has room for it.
void WriteTable(const PROPTABLE* table, int64_t size, unsigned char* dst);
void WriteTextList(const PROPTEXTLIST* list, unsigned char* dst);
int ParseTable(const unsigned char* bytes, size_t length, int depth, PROPTABLE** out);
}  // namespace propint
