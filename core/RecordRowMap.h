#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The row of each record of a list, by the record's address: one flat table of slots, open addressing
// with linear probing. A list of a million rows grows it while it is being filled; growing moves plain
// slots, not a million separately allocated nodes, so that no single addition holds up the window for
// long, and a row costs 16 to 32 bytes. Null is no record.
class CRecordRowMap {
public:
    // The row of the record, or -1.
    long Find(const void* record) const;
    // Adds the record with its row; false (nothing changed) when it is there already or null.
    bool Insert(const void* record, long row);
    // The record's row becomes row (added when it is not there).
    void Set(const void* record, long row);
    // Removes the record; false when it was not there.
    bool Erase(const void* record);
    void Clear();
    // Room for this many records without growing.
    void Reserve(size_t count);
    size_t Size() const { return m_size; }

private:
    struct Slot {
        const void* record = nullptr;
        long row = -1;
    };
    size_t Home(const void* record) const;
    // The slot that holds the record, or the empty slot where it would go.
    size_t SlotOf(const void* record) const;
    void Grow(size_t capacity);

    std::vector<Slot> m_slots;  // a power of two in size, never more than three quarters full
    size_t m_size = 0;
    unsigned m_shift = 64;
};
