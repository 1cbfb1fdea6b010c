// The project's link array and the index of its addresses that the duplicate test asks.

#include "quillmark/core/LinkArray.h"

#include "core/TextUtil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unordered_set>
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

    // The answers found by walking every record, as the index must give them.
    static std::string Walked(const CLinkArray& links, const std::vector<std::string>& addresses)
    {
        std::unordered_set<std::string> held;
        for (const LINKINFO* link : links)
            if (link)
                held.insert(FieldText(link->m_szlink));
        std::string answers;
        for (const std::string& address : addresses)
            answers += held.count(address) ? '1' : '0';
        return answers;
    }
    // One change of the list's kinds, chosen by the random source: a link added (now and then an empty
    // slot), one removed, a few removed together (as Delete and Cut do), an address edited; rarely a
    // question, or the whole array emptied or replaced (New, Open).
    void RandomChange(CLinkArray& links, std::mt19937& random, const std::vector<std::string>& addresses)
    {
        auto anyAddress = [&] { return addresses[random() % addresses.size()]; };
        const unsigned kind = random() % 40;
        if (links.empty() || kind < 14) {
            links.push_back(random() % 8 == 0 ? nullptr : Link(anyAddress()));
        } else if (kind < 22) {
            links.erase(links.begin() + static_cast<std::ptrdiff_t>(random() % links.size()));
        } else if (kind < 28) {
            std::unordered_set<const LINKINFO*> records = {Link(anyAddress())};  // one not in the array
            for (int i = 0; i < 3; ++i)
                records.insert(links[random() % links.size()]);
            links.EraseRecords(records);
        } else if (kind < 37) {
            if (LINKINFO* link = links[random() % links.size()]) {
                const std::string old = FieldText(link->m_szlink);
                CopyField(link->m_szlink, anyAddress());
                links.AddressChanged(link, old);
            }
        } else if (kind == 37) {
            links.ContainsAddress(anyAddress());
        } else if (kind == 38) {
            links.clear();
            links.push_back(Link(anyAddress()));
        } else {
            CLinkArray other;
            for (int i = 0; i < 4; ++i)
                other.push_back(Link(anyAddress()));
            links.swap(other);
        }
    }
    static std::vector<std::string> Addresses(int count)
    {
        std::vector<std::string> addresses;
        for (int i = 0; i < count; ++i)
            addresses.push_back("http://site" + std::to_string(i) + ".test/");
        return addresses;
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

// A worker makes the index, letting go of the links lock between its steps (a few links read at a
// time, the index made, the index put in place); the list changes the links whenever the lock is free.
// The index then answers as walking the links does, also when the build was given up on the way.
TEST_F(LinkArrayTest, AnIndexMadeWhileTheLinksChangeAnswersAsWalkingThem)
{
    // Few addresses, so that most are held by several links at once.
    const std::vector<std::string> addresses = Addresses(12);
    std::mt19937 random(11);
    for (int run = 0; run < 400; ++run) {
        CLinkArray links;
        std::mutex linksLock;
        for (int i = 0; i < 10; ++i)
            links.push_back(Link(addresses[random() % addresses.size()]));
        const bool giveUp = run % 5 == 4;
        const unsigned giveUpAt = random() % 8;
        unsigned steps = 0;
        const bool built = links.BuildIndex(
            linksLock,
            [&] {
                std::lock_guard<std::mutex> lock(linksLock);
                for (unsigned n = random() % 3; n > 0; --n)
                    RandomChange(links, random, addresses);
                return giveUp && steps++ == giveUpAt;
            },
            1 + random() % 3);
        // A build given up leaves the index to the first question (which may have come meanwhile).
        EXPECT_TRUE(built || (giveUp && steps > giveUpAt)) << "run " << run;
        EXPECT_EQ(links.IsIndexComplete(), built) << "run " << run;
        ASSERT_EQ(Known(links, addresses), Walked(links, addresses)) << "run " << run;
        // Once complete, the index follows further changes at once.
        for (int step = 0; step < 10; ++step)
            RandomChange(links, random, addresses);
        ASSERT_EQ(Known(links, addresses), Walked(links, addresses)) << "run " << run;
    }
}

// The same with the worker on a thread of its own, the list changing the links under the lock as it
// likes; a second worker waits for the first one's build.
TEST_F(LinkArrayTest, WorkersMakeTheIndexWhileTheListChangesTheLinks)
{
    const std::vector<std::string> addresses = Addresses(5000);
    CLinkArray links;
    std::mutex linksLock;
    for (int i = 0; i < 50000; ++i)
        links.push_back(Link(addresses[static_cast<size_t>(i) * 7 % addresses.size()]));

    EXPECT_FALSE(links.BuildIndex(linksLock, [] { return true; }));
    EXPECT_FALSE(links.IsIndexComplete());

    std::atomic<int> built{0}, complete{0};
    auto build = [&] {
        complete += links.BuildIndex(linksLock) ? 1 : 0;
        ++built;
    };
    std::thread first(build), second(build);
    std::mt19937 random(5);
    for (int changes = 0; built < 2 || changes < 2000; ++changes) {
        {
            std::lock_guard<std::mutex> lock(linksLock);
            RandomChange(links, random, addresses);
        }
        // The list's changes come one at a time, with the lock free between them.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    first.join();
    second.join();
    EXPECT_EQ(complete, 2);
    std::lock_guard<std::mutex> lock(linksLock);
    EXPECT_EQ(Known(links, addresses), Walked(links, addresses));
}

}  // namespace
