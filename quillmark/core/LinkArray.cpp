#include "quillmark/core/LinkArray.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace {

size_t AddressHash(std::string_view address)
{
    return std::hash<std::string_view>()(address);
}

size_t AddressHash(const LINKINFO* link)
{
    return AddressHash(link->m_szlink.view());
}

// Builds are numbered across every array, so that a number names one build for good.
std::atomic<uint64_t> g_builds{0};

}  // namespace

void CLinkArray::reserve(size_t count)
{
    m_links.reserve(count);
}

void CLinkArray::Index(const LINKINFO* link) const
{
    if (link)
        m_byAddress.emplace(AddressHash(link), link);
}

void CLinkArray::Unindex(const LINKINFO* link, size_t hash) const
{
    if (!link)
        return;
    auto [first, last] = m_byAddress.equal_range(hash);
    for (auto it = first; it != last; ++it) {
        if (it->second == link) {
            m_byAddress.erase(it);
            return;
        }
    }
    // The address changed without the index being told: the entry is found by its record, so that no
    // entry outlives its record.
    for (auto it = m_byAddress.begin(); it != m_byAddress.end(); ++it) {
        if (it->second == link) {
            m_byAddress.erase(it);
            return;
        }
    }
}

void CLinkArray::LinkAdded(const LINKINFO* link)
{
    // While the addresses are read, a link behind them is read in its turn.
    if (!link)
        return;
    if (m_indexState == IndexState::Making)
        m_changes.push_back({true, AddressHash(link), link});
    else if (m_indexState == IndexState::Complete)
        Index(link);
}

void CLinkArray::LinkRemoved(const LINKINFO* link, size_t hash)
{
    if (!link)
        return;
    if (m_indexState == IndexState::Making)
        m_changes.push_back({false, hash, link});
    else if (m_indexState == IndexState::Complete)
        Unindex(link, hash);
}

void CLinkArray::push_back(LINKINFO* link)
{
    m_links.push_back(link);
    LinkAdded(link);
}

CLinkArray::const_iterator CLinkArray::erase(const_iterator position)
{
    const size_t at = static_cast<size_t>(position - m_links.begin());
    if (m_indexState == IndexState::Reading) {
        if (at < m_read.size())
            m_read.erase(m_read.begin() + static_cast<std::ptrdiff_t>(at));
    } else if (const LINKINFO* link = *position) {
        LinkRemoved(link, AddressHash(link));
    }
    m_links.erase(at);
    return m_links.begin() + at;
}

size_t CLinkArray::EraseRecords(const std::unordered_set<const LINKINFO*>& records)
{
    if (records.empty())
        return 0;
    const bool reading = m_indexState == IndexState::Reading;
    const size_t read = reading ? m_read.size() : 0;
    size_t kept = 0, keptRead = 0;
    for (size_t i = 0; i < m_links.size(); ++i) {
        LINKINFO* link = m_links[i];
        if (link && records.count(link)) {
            if (!reading)
                LinkRemoved(link, AddressHash(link));
            continue;
        }
        // The addresses read so far stay in step with their links.
        if (i < read)
            m_read[keptRead++] = m_read[i];
        m_links.Set(kept++, link);
    }
    const size_t removed = m_links.size() - kept;
    m_links.ShrinkTo(kept);
    if (reading)
        m_read.resize(keptRead);
    return removed;
}

void CLinkArray::DropBuild()
{
    // A build under way finds itself gone when it comes back.
    if (m_indexState == IndexState::Reading || m_indexState == IndexState::Making)
        m_indexState = IndexState::None;
    m_read = {};
    m_changes = {};
    m_build = 0;
}

void CLinkArray::clear()
{
    m_links.clear();
    m_byAddress.clear();
    DropBuild();
    m_indexState = IndexState::None;
}

void CLinkArray::swap(CLinkArray& other) noexcept
{
    m_links.swap(other.m_links);
    m_byAddress.swap(other.m_byAddress);
    std::swap(m_indexState, other.m_indexState);
    // A build under way belongs to the links it was reading: both are given up.
    DropBuild();
    other.DropBuild();
}

void CLinkArray::CompleteIndexNow() const
{
    // A build under way finds the index complete when it comes back, and leaves it.
    m_read = {};
    m_changes = {};
    m_build = 0;
    m_byAddress.clear();
    m_byAddress.reserve(m_links.size());
    for (const LINKINFO* link : m_links)
        Index(link);
    m_indexState = IndexState::Complete;
}

bool CLinkArray::ContainsAddress(std::string_view address) const
{
    if (m_indexState != IndexState::Complete)
        CompleteIndexNow();
    auto [first, last] = m_byAddress.equal_range(AddressHash(address));
    for (auto it = first; it != last; ++it)
        if (it->second->m_szlink.view() == address)
            return true;
    return false;
}

void CLinkArray::AddressChanged(const LINKINFO* link, std::string_view oldAddress)
{
    if (m_indexState == IndexState::None || !link)
        return;
    const auto it = std::find(m_links.begin(), m_links.end(), link);
    if (it == m_links.end())
        return;
    if (m_indexState == IndexState::Reading) {
        // A link not read yet is read with its new address.
        const size_t at = static_cast<size_t>(it - m_links.begin());
        if (at < m_read.size())
            m_read[at].hash = AddressHash(link);
        return;
    }
    LinkRemoved(link, AddressHash(oldAddress));
    LinkAdded(link);
}

bool CLinkArray::GiveUpBuild(std::mutex& linksLock, uint64_t build)
{
    std::lock_guard<std::mutex> lock(linksLock);
    if (build != 0 && m_build == build)
        DropBuild();
    return IsIndexComplete();
}

bool CLinkArray::BuildIndex(std::mutex& linksLock, const std::function<bool()>& stop, size_t sliceLinks)
{
    // Given up when the whole array changes (cleared, swapped), the build starts again on the new one.
    for (;;) {
        uint64_t build = 0;
        std::vector<IndexEntry> read;
        switch (ReadAddresses(linksLock, stop, sliceLinks, build, read)) {
        case BuildStep::Complete:
            return true;
        case BuildStep::Stopped:
            return GiveUpBuild(linksLock, build);
        case BuildStep::Again:
            continue;
        case BuildStep::Done:
            break;
        }

        // Without the lock: the costly part (a node for every link).
        AddressMap made;
        made.reserve(read.size());
        for (size_t i = 0; i < read.size(); ++i) {
            if (read[i].link)
                made.emplace(read[i].hash, read[i].link);
            if (i % 65536 == 65535 && stop && stop())
                return GiveUpBuild(linksLock, build);
        }
        if (stop && stop())
            return GiveUpBuild(linksLock, build);

        // Put in place with the changes made meanwhile; the map let go of is freed without the lock.
        std::lock_guard<std::mutex> lock(linksLock);
        if (m_indexState == IndexState::Complete)
            return true;
        if (m_build != build || m_indexState != IndexState::Making)
            continue;
        m_byAddress.swap(made);
        for (const IndexChange& change : m_changes) {
            if (change.added)
                m_byAddress.emplace(change.hash, change.link);
            else
                Unindex(change.link, change.hash);
        }
        m_changes.clear();
        m_build = 0;
        m_indexState = IndexState::Complete;
        return true;
    }
}

CLinkArray::BuildStep CLinkArray::ReadAddresses(std::mutex& linksLock, const std::function<bool()>& stop,
                                                size_t sliceLinks, uint64_t& build, std::vector<IndexEntry>& read)
{
    using Clock = std::chrono::steady_clock;
    // A slice of a quarter of a millisecond under the lock, whatever the machine's speed (the clock is
    // read every few hundred links): a paint of the list reads each cell under the lock, so it may wait
    // for a slice per cell. Then a pause, for a lock let go and taken again at once would mostly be
    // taken again by this thread before a thread waiting for it wakes up.
    constexpr size_t kStep = 256;
    constexpr auto kSlice = std::chrono::microseconds(250);
    constexpr auto kPause = std::chrono::microseconds(500);
    for (;;) {
        if (stop && stop())
            return BuildStep::Stopped;
        {
            std::lock_guard<std::mutex> lock(linksLock);
            if (m_indexState == IndexState::Complete)
                return BuildStep::Complete;
            if (build != 0 && m_build != build)
                return BuildStep::Again;
            if (m_indexState == IndexState::None) {
                m_indexState = IndexState::Reading;
                m_build = build = ++g_builds;
                m_read.reserve(m_links.size());
            }
            // Another thread's build under way is waited for.
            if (m_build == build) {
                const auto until = Clock::now() + kSlice;
                const size_t step = sliceLinks ? sliceLinks : kStep;
                do {
                    const size_t end = std::min(m_links.size(), m_read.size() + step);
                    for (size_t i = m_read.size(); i < end; ++i)
                        m_read.push_back({m_links[i] ? AddressHash(m_links[i]) : 0, m_links[i]});
                } while (!sliceLinks && m_read.size() < m_links.size() && Clock::now() < until);
                if (m_read.size() == m_links.size()) {
                    read.swap(m_read);
                    m_indexState = IndexState::Making;
                    return BuildStep::Done;
                }
            }
        }
        std::this_thread::sleep_for(kPause);
    }
}

bool operator==(const CLinkArray& links, const std::vector<LINKINFO*>& records)
{
    return std::equal(links.begin(), links.end(), records.begin(), records.end());
}
