// The project's link array and the index of its addresses that the duplicate test asks.

#include "quillmark/core/LinkArray.h"

#include "core/TextUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class LinkArrayTest : public ::testing::Test {
protected:
    LINKINFO* Link(const std::string& address)
    {
        m_records.push_back(std::make_unique<LINKINFO>());
        CopyField(m_records.back()->m_szlink, address);
        return m_records.back().get();
    }
    // The answers for the addresses, as one text: "1" known, "0" not.
    std::string Known(const CLinkArray& links, const std::vector<std::string>& addresses) const
    {
        std::string answers;
        for (const std::string& address : addresses)
            answers += links.ContainsAddress(address) ? '1' : '0';
        return answers;
    }

    std::vector<std::unique_ptr<LINKINFO>> m_records;
};

TEST_F(LinkArrayTest, AddressesCompareExactly)
{
    CLinkArray links;
    links.push_back(nullptr);  // an empty slot is passed over
    links.push_back(Link("http://a.example.org/Page"));
    EXPECT_EQ(Known(links, {"http://a.example.org/Page", "http://a.example.org/page", "http://a.example.org/Page/",
                            "http://a.example.org/Pag", ""}),
              "10000");
    EXPECT_EQ(links.size(), 2u);
    EXPECT_EQ(links[0], nullptr);
}

TEST_F(LinkArrayTest, TheIndexFollowsEveryChangeOfTheArray)
{
    const std::vector<std::string> probes = {"http://a.test/", "http://b.test/", "http://c.test/", "http://d.test/"};
    CLinkArray links;
    LINKINFO* a = Link("http://a.test/");
    LINKINFO* b = Link("http://b.test/");
    LINKINFO* b2 = Link("http://b.test/");  // the same address twice: it stays known while one is left
    LINKINFO* c = Link("http://c.test/");
    // Changes before the first question (which makes the index) and after it.
    links.push_back(a);
    links.push_back(Link("http://d.test/"));
    links.erase(links.begin() + 1);
    for (LINKINFO* link : {b, b2, c})
        links.push_back(link);
    EXPECT_EQ(Known(links, probes), "1110");

    links.erase(links.begin() + 1);
    EXPECT_EQ(Known(links, probes), "1110");
    EXPECT_EQ(links.EraseRecords({b2, c, Link("http://d.test/")}), 2u);
    EXPECT_EQ(Known(links, probes), "1000");
    EXPECT_EQ(links, std::vector<LINKINFO*>{a});

    // An edited address: the index follows once told.
    CopyField(a->m_szlink, "http://d.test/");
    links.AddressChanged(a, "http://a.test/");
    EXPECT_EQ(Known(links, probes), "0001");
    // A record that is not in the array is not indexed by a change.
    links.AddressChanged(c, "http://c.test/");
    EXPECT_EQ(Known(links, probes), "0001");

    CLinkArray other;
    other.push_back(b);
    links.swap(other);
    EXPECT_EQ(Known(links, probes), "0100");
    EXPECT_EQ(Known(other, probes), "0001");
    links.clear();
    EXPECT_EQ(Known(links, probes), "0000");
    EXPECT_TRUE(links.empty());
}

// A record whose address was changed without the index being told is still removed from the index
// with it, so that no lookup ever reads a record the array gave up (the tools' address checks would
// see the freed record).
TEST_F(LinkArrayTest, AnAddressChangedUntoldStillLeavesTheIndexWithItsRecord)
{
    CLinkArray links;
    auto record = std::make_unique<LINKINFO>();
    CopyField(record->m_szlink, "http://old.test/");
    links.push_back(record.get());
    EXPECT_TRUE(links.ContainsAddress("http://old.test/"));
    CopyField(record->m_szlink, "http://new.test/");
    links.erase(links.begin());
    record.reset();
    EXPECT_FALSE(links.ContainsAddress("http://old.test/"));
    EXPECT_FALSE(links.ContainsAddress("http://new.test/"));
}

}  // namespace
