#include "core/RecordRowMap.h"

#include "platform/MemoryReuse.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Marks a slot of the old table whose record was removed during a growth; it is passed over as a
// slot held by another record.
const char kRemoved = 0;

// A growth starts at 11/16 full and must be ready by 3/4 full: the grown table, twice the size, is
// cleared within 1/20 of the old size's additions at 40 slots each (32 would just do). Started
// earlier, a table would stay twice the size it needs over a wider range of sizes.
constexpr size_t kGrowthStartSixteenths = 11;
constexpr size_t kPreparedPerAddition = 40;
// The old slots are moved well before the grown table needs growing again: that starts 5/8 of the
// old size's additions later, and at 4 slots an addition they are all moved within 1/4.
constexpr size_t kMovedPerAddition = 4;
// The grown table's pages are made resident this many slots (256 KB) at a time, ahead of the clearing.
constexpr size_t kResidentRun = 16384;

// The table size with room for capacity records, and its hash shift.
std::pair<size_t, unsigned> TableSize(size_t capacity)
{
    size_t size = 8;
    unsigned shift = 61;
    while (size < capacity) {
        size *= 2;
        --shift;
    }
    return {size, shift};
}

}  // namespace

size_t CRecordRowMap::Table::Home(const void* record) const
{
    // Fibonacci hashing of the address: heap blocks differ in their middle bits, which the
    // multiplication carries into the top bits taken.
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(record));
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift);
}

size_t CRecordRowMap::Table::SlotOf(const void* record) const
{
    const size_t mask = size - 1;
    size_t at = Home(record);
    while (slots[at].record && slots[at].record != record)
        at = (at + 1) & mask;
    return at;
}

CRecordRowMap::Slot* CRecordRowMap::InOld(const void* record) const
{
    if (!m_old.slots)
        return nullptr;
    const size_t at = m_old.SlotOf(record);
    return m_old.slots[at].record && at >= m_moved ? &m_old.slots[at] : nullptr;
}

long CRecordRowMap::Find(const void* record) const
{
    if (!record || m_size == 0)
        return -1;
    const Slot& slot = m_table.slots[m_table.SlotOf(record)];
    if (slot.record)
        return slot.row;
    const Slot* old = InOld(record);
    return old ? old->row : -1;
}

void CRecordRowMap::MoveOld(size_t count)
{
    for (; count > 0 && m_moved < m_old.size; --count, ++m_moved) {
        const Slot& slot = m_old.slots[m_moved];
        if (slot.record && slot.record != &kRemoved)
            m_table.slots[m_table.SlotOf(slot.record)] = slot;
    }
    if (m_old.slots && m_moved == m_old.size) {
        m_old = Table();
        m_moved = 0;
    }
}

void CRecordRowMap::StartGrowth(size_t capacity)
{
    // One growth at a time: an old table still being moved is moved first.
    MoveOld(SIZE_MAX);
    const auto [size, shift] = TableSize(capacity);
    m_next = Table();
    m_next.slots.reset(static_cast<Slot*>(std::malloc(size * sizeof(Slot))));
    if (!m_next.slots)
        throw std::bad_alloc();
    m_next.size = size;
    m_next.shift = shift;
    m_prepared = 0;
    m_resident = 0;
}

void CRecordRowMap::PrepareNext(size_t count)
{
    if (!m_next.slots)
        return;
    const size_t n = std::min(count, m_next.size - m_prepared);
    if (m_prepared + n > m_resident) {
        const size_t run = std::min(std::max(kResidentRun, m_prepared + n - m_resident), m_next.size - m_resident);
        MakePagesResident(m_next.slots.get() + m_resident, run * sizeof(Slot));
        m_resident += run;
    }
    std::memset(static_cast<void*>(m_next.slots.get() + m_prepared), 0, n * sizeof(Slot));
    m_prepared += n;
    if (m_prepared < m_next.size)
        return;
    m_old = std::move(m_table);
    m_table = std::move(m_next);
    m_next = Table();
    m_prepared = 0;
    m_moved = 0;
    if (!m_old.slots)
        m_old = Table();
}

void CRecordRowMap::Reserve(size_t count)
{
    // Asked for before a fill: the room is made now, not during the fill. The count fills at most 11/16
    // of the table, so that the growth the additions after it start still has the room it needs to be
    // made ready a few slots at a time (at 3/4 it would be made ready at once).
    m_reserved = std::max(m_reserved, count);
    const size_t size = TableSize(count * 16 / kGrowthStartSixteenths + 1).first;
    if (size > m_table.size && !(m_next.slots && m_next.size >= size))
        StartGrowth(size);
    PrepareNext(SIZE_MAX);
    MoveOld(SIZE_MAX);
}

void CRecordRowMap::Add(const void* record, long row)
{
    if ((m_size + 1) * 4 > m_table.size * 3) {
        // Full: the growth under way, or a new one, is made ready at once.
        if (!m_next.slots)
            StartGrowth(m_table.size * 2);
        PrepareNext(SIZE_MAX);
    } else if (!m_next.slots && !m_old.slots && m_size + 1 > m_reserved &&
               (m_size + 1) * 16 > m_table.size * kGrowthStartSixteenths) {
        StartGrowth(m_table.size * 2);
    }
    Slot& slot = m_table.slots[m_table.SlotOf(record)];
    slot.record = record;
    slot.row = row;
    ++m_size;
    if (m_next.slots)
        PrepareNext(kPreparedPerAddition);
    else
        MoveOld(kMovedPerAddition);
}

bool CRecordRowMap::Insert(const void* record, long row)
{
    if (!record || (m_table.slots && m_table.slots[m_table.SlotOf(record)].record) || InOld(record))
        return false;
    Add(record, row);
    return true;
}

void CRecordRowMap::Set(const void* record, long row)
{
    if (!record)
        return;
    if (m_table.slots) {
        Slot& slot = m_table.slots[m_table.SlotOf(record)];
        if (slot.record) {
            slot.row = row;
            return;
        }
        if (Slot* old = InOld(record)) {
            old->row = row;
            return;
        }
    }
    Add(record, row);
}

bool CRecordRowMap::Erase(const void* record)
{
    if (!record || m_size == 0)
        return false;
    if (Slot* old = InOld(record)) {
        old->record = &kRemoved;
        --m_size;
        return true;
    }
    const size_t mask = m_table.size - 1;
    Slot* slots = m_table.slots.get();
    size_t hole = m_table.SlotOf(record);
    if (!slots[hole].record)
        return false;
    // Later slots of the run move back into the hole unless their home lies after it, so that every
    // record stays reachable from its home without a gap.
    for (size_t next = (hole + 1) & mask; slots[next].record; next = (next + 1) & mask) {
        const size_t home = m_table.Home(slots[next].record);
        const bool homeAfterHole = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (!homeAfterHole) {
            slots[hole] = slots[next];
            hole = next;
        }
    }
    slots[hole] = Slot{};
    --m_size;
    return true;
}

void CRecordRowMap::Clear()
{
    m_table = Table();
    m_next = Table();
    m_prepared = 0;
    m_reserved = 0;
    m_old = Table();
    m_moved = 0;
    m_size = 0;
}
