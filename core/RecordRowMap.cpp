#include "core/RecordRowMap.h"

#include <utility>

size_t CRecordRowMap::Home(const void* record) const
{
    // Fibonacci hashing of the address: heap blocks differ in their middle bits, which the
    // multiplication carries into the top bits taken.
    const uint64_t key = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(record));
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> m_shift);
}

size_t CRecordRowMap::SlotOf(const void* record) const
{
    const size_t mask = m_slots.size() - 1;
    size_t at = Home(record);
    while (m_slots[at].record && m_slots[at].record != record)
        at = (at + 1) & mask;
    return at;
}

long CRecordRowMap::Find(const void* record) const
{
    if (!record || m_size == 0)
        return -1;
    const Slot& slot = m_slots[SlotOf(record)];
    return slot.record ? slot.row : -1;
}

void CRecordRowMap::Grow(size_t capacity)
{
    size_t size = 8;
    unsigned shift = 61;
    while (size < capacity) {
        size *= 2;
        --shift;
    }
    if (size <= m_slots.size())
        return;
    std::vector<Slot> old(size);
    old.swap(m_slots);
    m_shift = shift;
    for (const Slot& slot : old)
        if (slot.record)
            m_slots[SlotOf(slot.record)] = slot;
}

void CRecordRowMap::Reserve(size_t count)
{
    Grow(count + count / 3 + 1);
}

bool CRecordRowMap::Insert(const void* record, long row)
{
    if (!record)
        return false;
    if ((m_size + 1) * 4 > m_slots.size() * 3)
        Grow(m_slots.size() * 2);
    Slot& slot = m_slots[SlotOf(record)];
    if (slot.record)
        return false;
    slot.record = record;
    slot.row = row;
    ++m_size;
    return true;
}

void CRecordRowMap::Set(const void* record, long row)
{
    if (!record)
        return;
    if ((m_size + 1) * 4 > m_slots.size() * 3)
        Grow(m_slots.size() * 2);
    Slot& slot = m_slots[SlotOf(record)];
    if (!slot.record) {
        slot.record = record;
        ++m_size;
    }
    slot.row = row;
}

bool CRecordRowMap::Erase(const void* record)
{
    if (!record || m_size == 0)
        return false;
    const size_t mask = m_slots.size() - 1;
    size_t hole = SlotOf(record);
    if (!m_slots[hole].record)
        return false;
    // Later slots of the run move back into the hole unless their home lies after it, so that every
    // record stays reachable from its home without a gap.
    for (size_t next = (hole + 1) & mask; m_slots[next].record; next = (next + 1) & mask) {
        const size_t home = Home(m_slots[next].record);
        const bool homeAfterHole = hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (!homeAfterHole) {
            m_slots[hole] = m_slots[next];
            hole = next;
        }
    }
    m_slots[hole] = Slot();
    --m_size;
    return true;
}

void CRecordRowMap::Clear()
{
    m_slots.clear();
    m_size = 0;
    m_shift = 64;
}
