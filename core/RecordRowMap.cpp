#include "core/RecordRowMap.h"

#include <new>

namespace {

// Marks a slot of the old table whose record was removed during a growth; it is passed over as a
// slot held by another record.
const char kRemoved = 0;

// Every old slot is moved well before the grown table needs growing again: it has twice the slots,
// so a quarter of them are added first, and with two moved at each addition half would be enough.
constexpr size_t kMovedPerAddition = 4;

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

void CRecordRowMap::Grow(size_t capacity)
{
    size_t size = 8;
    unsigned shift = 61;
    while (size < capacity) {
        size *= 2;
        --shift;
    }
    if (size <= m_table.size)
        return;
    // A growth under way ends first: there is one old table at a time.
    MoveOld(SIZE_MAX);
    // Zeroed memory this large comes as fresh pages, cleared by the system as they are first touched.
    Table grown;
    grown.slots.reset(static_cast<Slot*>(std::calloc(size, sizeof(Slot))));
    if (!grown.slots)
        throw std::bad_alloc();
    grown.size = size;
    grown.shift = shift;
    m_old = std::move(m_table);
    m_table = std::move(grown);
    m_moved = 0;
    if (!m_old.slots)
        m_old = Table();
}

void CRecordRowMap::Reserve(size_t count)
{
    Grow(count + count / 3 + 1);
    // Asked for before a fill: the room is made now, not during the fill.
    MoveOld(SIZE_MAX);
}

void CRecordRowMap::Add(const void* record, long row)
{
    if ((m_size + 1) * 4 > m_table.size * 3)
        Grow(m_table.size * 2);
    Slot& slot = m_table.slots[m_table.SlotOf(record)];
    slot.record = record;
    slot.row = row;
    ++m_size;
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
    m_old = Table();
    m_moved = 0;
    m_size = 0;
}
