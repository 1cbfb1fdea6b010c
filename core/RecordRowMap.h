#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// The row of each record of a list, by the record's address: one flat table of slots, open addressing
// with linear probing. A list of a million rows grows it while it is being filled; growing moves plain
// slots, not a million separately allocated nodes, and it moves them a few at each later addition
// rather than all at once, so that no single addition holds up the window for long. A row costs 16 to
// 32 bytes (48 while a growth is under way). Null is no record.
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
    // All bytes zero is an empty slot, so that a table comes zeroed from the allocator.
    struct Slot {
        const void* record;
        long row;
    };
    struct FreeSlots {
        void operator()(Slot* slots) const { std::free(slots); }
    };
    struct Table {
        std::unique_ptr<Slot[], FreeSlots> slots;
        size_t size = 0;  // a power of two, or 0
        unsigned shift = 64;

        size_t Home(const void* record) const;
        // The slot that holds the record, or the empty slot where it would go.
        size_t SlotOf(const void* record) const;
    };

    // The record's slot in the table before the growth under way, not moved yet; null when none.
    Slot* InOld(const void* record) const;
    // Adds a record that is in neither table.
    void Add(const void* record, long row);
    void Grow(size_t capacity);
    // Moves up to count slots of the old table into the table, all of them with SIZE_MAX.
    void MoveOld(size_t count);

    Table m_table;  // never more than three quarters full
    // The table before the growth under way: its slots before m_moved are in m_table now (or were
    // empty); a record removed from it meanwhile leaves a marker, so that the runs after it hold.
    Table m_old;
    size_t m_moved = 0;
    size_t m_size = 0;
};
