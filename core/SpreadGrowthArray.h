#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

// An array of plain values (record pointers) that never copies itself whole into a larger block in
// one addition once it is large. When its block is nearly full, a block twice the size is allocated and
// the entries are copied into it a few at each later addition, as many as it takes to be done before
// the old block is full; then the new block takes its place. Reads go to the current block throughout
// (a plain pointer, as a vector's), and a change of an entry already copied is made in both blocks.
//
// A list of a million records otherwise moves all of them (and faults in the pages of the new block)
// in the one addition that finds its block full: tens of milliseconds on the thread that draws the
// list. Growing in steps needs room left in the block when it starts: a fill that knows its count
// leaves some (reserve with room to spare), for an array filled to its last place grows at once.
template <class T>
class CSpreadGrowthArray {
    static_assert(std::is_trivially_copyable_v<T>, "entries are copied as plain values");

public:
    using value_type = T;
    using const_iterator = const T*;
    using iterator = const_iterator;

    // Blocks smaller than this grow at once, as a vector does: copying them costs next to nothing.
    static constexpr size_t kSpreadFrom = 4096;

    CSpreadGrowthArray() = default;
    CSpreadGrowthArray(const CSpreadGrowthArray&) = delete;
    CSpreadGrowthArray& operator=(const CSpreadGrowthArray&) = delete;

    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    size_t capacity() const { return m_capacity; }
    const T& operator[](size_t index) const { return m_data[index]; }
    const T* data() const { return m_data.get(); }
    const_iterator begin() const { return m_data.get(); }
    const_iterator end() const { return m_data.get() + m_size; }

    // True while a growth is under way: Copied() of the entries are in the larger block.
    bool IsGrowing() const { return m_next != nullptr; }
    size_t Copied() const { return m_copied; }
    size_t GrowingTo() const { return m_nextCapacity; }

    void push_back(T value)
    {
        if (m_size == m_capacity)
            GrowNow(std::max<size_t>(16, m_capacity * 2));
        m_data[m_size++] = value;
        if (m_next)
            CopyStep();
        else if (m_size >= kSpreadFrom && (m_capacity - m_size) * 8 <= m_size)
            StartGrowth(m_capacity * 2);
    }

    // The entry at index (below size()) becomes value.
    void Set(size_t index, T value)
    {
        m_data[index] = value;
        if (index < m_copied)
            m_next[index] = value;
    }

    // Room for count entries. The entries are moved to a block of that size at once only where that
    // costs little (a small or a full array); otherwise a growth to it starts and is spread over the
    // additions that follow.
    void reserve(size_t count)
    {
        if (count <= m_capacity || (m_next && count <= m_nextCapacity))
            return;
        if (m_size < kSpreadFrom || m_size == m_capacity)
            GrowNow(count);
        else
            StartGrowth(count);
    }

    // Removes the entry at index; the later ones move up.
    void erase(size_t index)
    {
        std::copy(m_data.get() + index + 1, m_data.get() + m_size, m_data.get() + index);
        --m_size;
        // The entries from index on changed: they are copied again.
        m_copied = std::min(m_copied, index);
    }

    // Keeps the first count entries (count at most size()).
    void ShrinkTo(size_t count)
    {
        m_size = std::min(m_size, count);
        m_copied = std::min(m_copied, m_size);
    }

    // No entries; the block is kept, a growth under way is given up.
    void clear()
    {
        m_size = 0;
        DropGrowth();
    }

    void swap(CSpreadGrowthArray& other) noexcept
    {
        m_data.swap(other.m_data);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_size, other.m_size);
        m_next.swap(other.m_next);
        std::swap(m_nextCapacity, other.m_nextCapacity);
        std::swap(m_copied, other.m_copied);
    }

private:
    void DropGrowth()
    {
        m_next.reset();
        m_nextCapacity = 0;
        m_copied = 0;
    }

    // Moves every entry to a block of capacity now.
    void GrowNow(size_t capacity)
    {
        std::unique_ptr<T[]> block(new T[capacity]);
        std::copy(m_data.get(), m_data.get() + m_size, block.get());
        m_data = std::move(block);
        m_capacity = capacity;
        DropGrowth();
    }

    void StartGrowth(size_t capacity)
    {
        // Entries are written into the block only as they are copied, so its pages come a few at a time.
        m_next.reset(new T[capacity]);
        m_nextCapacity = capacity;
        m_copied = 0;
    }

    // After an addition: enough entries copied that the rest are done by the time the block is full,
    // then the larger block takes its place.
    void CopyStep()
    {
        const size_t room = m_capacity - m_size;
        const size_t left = m_size - m_copied;
        const size_t step = room == 0 ? left : std::min(left, 1 + (left + room - 1) / room);
        std::copy(m_data.get() + m_copied, m_data.get() + m_copied + step, m_next.get() + m_copied);
        m_copied += step;
        if (m_copied < m_size)
            return;
        m_data = std::move(m_next);
        m_capacity = m_nextCapacity;
        DropGrowth();
    }

    std::unique_ptr<T[]> m_data;
    size_t m_capacity = 0;
    size_t m_size = 0;
    // The larger block of the growth under way: its entries before m_copied are those of m_data.
    std::unique_ptr<T[]> m_next;
    size_t m_nextCapacity = 0;
    size_t m_copied = 0;
};
