#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// The row of each record of a list, by the record's address: one flat table of slots, open addressing
// with linear probing. A list of a million rows grows it while it is being filled. So that no single
// addition holds up the window for long, a growth is spread over the additions that follow: the grown
// table is cleared a few slots at each (its fresh pages made resident a run at a time, not faulted in
// by the thousand at once), then the old slots are moved a few at each. Plain slots, not a million separately
// allocated nodes; a row costs 16 to 32 bytes (up to 48 while a growth is under way). Null is no
// record.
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
    // All bytes zero is an empty slot: a table is made ready by clearing its memory.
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
    // Starts a growth to room for capacity records: a table is made ready to take the place of m_table.
    void StartGrowth(size_t capacity);
    // Clears up to count slots of the table being made ready; once all are clear it replaces m_table,
    // which becomes the old table.
    void PrepareNext(size_t count);
    // Moves up to count slots of the old table into the table, all of them with SIZE_MAX.
    void MoveOld(size_t count);

    Table m_table;  // never more than three quarters full
    // The grown table being made ready: its slots before m_prepared are clear. Only while there is no
    // old table.
    Table m_next;
    size_t m_prepared = 0;
    size_t m_resident = 0;  // its slots before this one have been made resident
    size_t m_reserved = 0;  // a growth starts early only past the room asked for
    // The table before the growth under way: its slots before m_moved are in m_table now (or were
    // empty); a record removed from it meanwhile leaves a marker, so that the runs after it hold.
    Table m_old;
    size_t m_moved = 0;
    size_t m_size = 0;
};
