#pragma once

#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>

// An HTTP server on 127.0.0.1 (or another loopback address) with an ephemeral port, run on a thread of
// its own for the life of the object. Register handlers on Server() before Start().
class LoopbackServer {
public:
    LoopbackServer() = default;
    ~LoopbackServer() { Stop(); }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& Server() { return m_server; }

    void Start(const std::string& host = "127.0.0.1")
    {
        m_host = host;
        m_port = m_server.bind_to_any_port(host);
        if (m_port <= 0)
            throw std::runtime_error("cannot bind a loopback port");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // listen_after_bind sets is_running once its accept loop is up.
        for (int i = 0; i < 5000 && !m_server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    void Stop()
    {
        if (m_thread.joinable()) {
            m_server.stop();
            m_thread.join();
        }
    }

    int Port() const { return m_port; }
    std::string Url(const std::string& path = "/") const
    {
        return "http://" + m_host + ":" + std::to_string(m_port) + path;
    }

private:
    httplib::Server m_server;
    std::thread m_thread;
    std::string m_host = "127.0.0.1";
    int m_port = 0;
};
