#pragma once

#include "tests/support/LoopbackServer.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

// A loopback stand-in for the page-rank service, answering as a working, a broken or a hostile service.
// By host (the default), the queried text decides: "rank-N" gives rank N, "status-500" an error page
// that names rank 9, "broken" breaks off inside its answer, "stall" accepts the query and never
// answers, "trickle" sends its headers and then 2 bytes every half second. Any other text gets an
// answer that names no rank.
// Every query can also be answered one way (SetAnswer). A held answer (stall, trickle) lasts a minute
// unless Release() ends it first; HeldToTheEnd() counts those that lasted it.
class RankService {
public:
    enum class Answer { ByHost, Rank4, Status500, Stall, Trickle };

    static constexpr std::chrono::seconds kHold{60};

    RankService()
    {
        m_server.Server().Get("/tb/search", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string q = req.get_param_value("q");
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_queries.push_back(q);
            }
            switch (AnswerFor(q)) {
            case Answer::Status500:
                res.status = 500;
                res.set_content("Rank_1:1:9", "text/plain");
                return;
            case Answer::Stall:
                if (Hold(kHold))
                    ++m_heldToTheEnd;
                res.set_content("Rank_1:1:1", "text/plain");
                return;
            case Answer::Trickle:
                Trickle(res);
                return;
            case Answer::Rank4:
                res.set_content("Rank_1:1:4", "text/plain");
                return;
            case Answer::ByHost:
                break;
            }
            if (q.find("broken") != std::string::npos) {
                res.set_content_provider(1000, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
                    sink.write("Rank_1:1:", 9);
                    return false;
                });
                return;
            }
            const size_t at = q.find("rank-");
            res.set_content(at == std::string::npos ? std::string("nothing") : "Rank_1:1:" + q.substr(at + 5, 1),
                            "text/plain");
        });
        m_server.Start();
    }
    ~RankService()
    {
        Release();
        m_server.Stop();
    }
    RankService(const RankService&) = delete;
    RankService& operator=(const RankService&) = delete;

    // The service's base address, as the settings hold it.
    std::string Url() const { return m_server.Url("/tb/"); }

    void SetAnswer(Answer answer) { m_answer = answer; }

    // Ends every held answer now (each breaks off); later queries are held again.
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_generation;
        m_cond.notify_all();
    }

    // Waits until `count` held answers have begun in all; false when they did not within a minute.
    bool WaitForHeld(int count = 1)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cond.wait_for(lock, kHold, [&] { return m_held >= count; });
    }
    int Held()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held;
    }
    int HeldToTheEnd() const { return m_heldToTheEnd.load(); }

    // The queried texts ("info:<host>"), in order.
    std::vector<std::string> Queries()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_queries;
    }

private:
    Answer AnswerFor(const std::string& q) const
    {
        const Answer answer = m_answer.load();
        if (answer != Answer::ByHost)
            return answer;
        for (auto [text, byHost] : {std::pair{"status-500", Answer::Status500}, std::pair{"stall", Answer::Stall},
                                    std::pair{"trickle", Answer::Trickle}})
            if (q.find(text) != std::string::npos)
                return byHost;
        return Answer::ByHost;
    }

    // Counts a held answer that begins now and returns the generation it belongs to.
    unsigned BeginHeld()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_held;
        m_cond.notify_all();
        return m_generation;
    }
    // Waits up to the time given; true when no Release() came since the answer began.
    bool WaitHeld(unsigned generation, std::chrono::milliseconds time)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return !m_cond.wait_for(lock, time, [&] { return m_generation != generation; });
    }
    bool Hold(std::chrono::milliseconds time) { return WaitHeld(BeginHeld(), time); }

    // Headers at once, then the body 2 bytes every half second: 240 bytes in a minute.
    void Trickle(httplib::Response& res)
    {
        constexpr size_t kSize = 240;
        const std::string body = "Rank_1:1:8" + std::string(kSize - 10, ' ');
        res.set_content_provider(kSize, "text/plain", [this, body, generation = -1L](
                                                          size_t offset, size_t, httplib::DataSink& sink) mutable {
            if (generation < 0)
                generation = BeginHeld();
            if (!WaitHeld(static_cast<unsigned>(generation), std::chrono::milliseconds(500)))
                return false;
            if (!sink.write(body.data() + offset, 2))
                return false;
            if (offset + 2 == kSize)
                ++m_heldToTheEnd;
            return true;
        });
    }

    LoopbackServer m_server;
    std::atomic<Answer> m_answer{Answer::ByHost};
    std::mutex m_mutex;
    std::condition_variable m_cond;
    unsigned m_generation = 0;
    int m_held = 0;
    std::atomic<int> m_heldToTheEnd{0};
    std::vector<std::string> m_queries;
};
