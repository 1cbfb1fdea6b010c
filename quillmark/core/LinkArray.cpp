#include "quillmark/core/LinkArray.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace {

size_t AddressHash(std::string_view address)
{
    return std::hash<std::string_view>()(address);
}

}  // namespace

void CLinkArray::reserve(size_t count)
{
    m_links.reserve(count);
}

void CLinkArray::Index(const LINKINFO* link) const
{
    if (link && m_indexed)
        m_byAddress.emplace(AddressHash(link->m_szlink.view()), link);
}

void CLinkArray::Unindex(const LINKINFO* link, std::string_view address)
{
    if (!link || !m_indexed)
        return;
    auto [first, last] = m_byAddress.equal_range(AddressHash(address));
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

void CLinkArray::push_back(LINKINFO* link)
{
    m_links.push_back(link);
    Index(link);
}

CLinkArray::const_iterator CLinkArray::erase(const_iterator position)
{
    Unindex(*position, (*position) ? (*position)->m_szlink.view() : std::string_view());
    return m_links.erase(position);
}

size_t CLinkArray::EraseRecords(const std::unordered_set<const LINKINFO*>& records)
{
    if (records.empty())
        return 0;
    const auto kept = std::remove_if(m_links.begin(), m_links.end(), [&](LINKINFO* link) {
        if (!link || !records.count(link))
            return false;
        Unindex(link, link->m_szlink.view());
        return true;
    });
    const size_t removed = static_cast<size_t>(m_links.end() - kept);
    m_links.erase(kept, m_links.end());
    return removed;
}

void CLinkArray::clear()
{
    m_links.clear();
    m_byAddress.clear();
    m_indexed = false;
}

void CLinkArray::swap(CLinkArray& other) noexcept
{
    m_links.swap(other.m_links);
    m_byAddress.swap(other.m_byAddress);
    std::swap(m_indexed, other.m_indexed);
}

bool CLinkArray::ContainsAddress(std::string_view address) const
{
    if (!m_indexed) {
        m_indexed = true;
        m_byAddress.reserve(m_links.size());
        for (const LINKINFO* link : m_links)
            Index(link);
    }
    auto [first, last] = m_byAddress.equal_range(AddressHash(address));
    for (auto it = first; it != last; ++it)
        if (it->second->m_szlink.view() == address)
            return true;
    return false;
}

void CLinkArray::AddressChanged(const LINKINFO* link, std::string_view oldAddress)
{
    if (!m_indexed || !link || std::find(m_links.begin(), m_links.end(), link) == m_links.end())
        return;
    Unindex(link, oldAddress);
    Index(link);
}

bool operator==(const CLinkArray& links, const std::vector<LINKINFO*>& records)
{
    return links.Records() == records;
}
