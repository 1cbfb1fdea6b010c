#pragma once

// Helpers of the updater tests: files, cabinets made with gcab, a signing key and a loopback
// update server.

#include "tests/platform/TempDir.h"
#include "cmake/VersionStamp.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <spawn.h>
#include <sodium.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <chrono>
#include <thread>
#include <vector>

#include <httplib.h>

extern char** environ;

namespace updater_test {

inline std::string ReadFileBytes(const std::string& path)
{
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return "<missing>";
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return out;
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes, mode_t mode = 0644)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + path);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    ::chmod(path.c_str(), mode);
}

inline bool Exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

inline mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st.st_mode & 07777;
}

inline std::vector<std::string> ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Bytes that stand for a program of the suite: some content and the version stamp among them.
inline std::string Stamped(const std::string& what, const std::string& version)
{
    return "\x7f" "ELF " + what + " " + std::string(3000, 'p') + SUITE_VERSION_STAMP_MARKER + version +
           std::string(1, '\0') + std::string(500, 'q');
}

// Runs a program without a shell; its exit status, or -1.
inline int RunProgram(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) < 0 || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Makes a cabinet of files stored under their plain names; zip selects MSZIP, else stored.
inline bool MakeCabinet(const std::string& cabinet, const std::vector<std::string>& files, bool zip)
{
    std::vector<std::string> args = {"gcab", "-c", "-n"};
    if (zip)
        args.push_back("-z");
    args.push_back(cabinet);
    args.insert(args.end(), files.begin(), files.end());
    return RunProgram(args) == 0;
}

// A cabinet's CFFILE entries: where each one's attribute word and name are, so a test can patch them.
struct CabEntry {
    size_t attribOffset;
    size_t nameOffset;
    std::string name;
};

inline std::vector<CabEntry> CabEntries(const std::string& cab)
{
    auto u16 = [&](size_t o) { return static_cast<unsigned>(static_cast<unsigned char>(cab[o])) |
                                      static_cast<unsigned>(static_cast<unsigned char>(cab[o + 1])) << 8; };
    auto u32 = [&](size_t o) { return u16(o) | u16(o + 2) << 16; };
    std::vector<CabEntry> entries;
    size_t offset = u32(16);
    unsigned count = u16(28);
    for (unsigned i = 0; i < count && offset + 16 < cab.size(); ++i) {
        CabEntry e;
        e.attribOffset = offset + 14;
        e.nameOffset = offset + 16;
        size_t end = cab.find('\0', e.nameOffset);
        e.name = cab.substr(e.nameOffset, end - e.nameOffset);
        entries.push_back(e);
        offset = end + 1;
    }
    return entries;
}

// The first CFDATA block's offset (of a cabinet without reserved areas).
inline size_t FirstDataBlock(const std::string& cab)
{
    auto b = [&](size_t o) { return static_cast<size_t>(static_cast<unsigned char>(cab[o])); };
    // CFFOLDER follows the 36-byte header; its first field is the offset of the folder's first block.
    return b(36) | b(37) << 8 | b(38) << 16 | b(39) << 24;
}

// A key pair made for the test run.
struct TestSigner {
    std::array<unsigned char, 32> publicKey{};
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];

    TestSigner()
    {
        if (sodium_init() < 0)
            throw std::runtime_error("libsodium");
        crypto_sign_keypair(publicKey.data(), secretKey);
    }
    std::string Sign(const std::string& data) const
    {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(data.data()), data.size(), secretKey);
        return std::string(reinterpret_cast<char*>(sig), sizeof sig);
    }
};

// An HTTP server on 127.0.0.1 with an ephemeral port, answering fixed resources (404 for the rest)
// and logging every request path as it arrives.
class CTestUpdateServer {
public:
    struct Resource {
        int status = 200;
        std::string body;
        // When set, the body is sent in two parts: the first `split` bytes, then, once hold() has
        // returned, the rest.
        size_t split = 0;
        std::function<void()> hold;
        // When set, the server waits for Release() before it answers at all.
        bool hang = false;
        // When set, the answer is a redirect (status) to this address.
        std::string location;
        // When set, the body is sent 2 bytes at a time with this pause between (until Release()).
        std::chrono::milliseconds trickle{0};
    };

    CTestUpdateServer()
    {
        // The client honours proxy settings; loopback requests must not go to a proxy.
        ::setenv("no_proxy", "127.0.0.1,localhost", 1);
        ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
        m_server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(req.path);
            m_agents.push_back(req.get_header_value("User-Agent"));
            m_versions.push_back(req.version);
            return httplib::Server::HandlerResponse::Unhandled;
        });
        m_server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Answer(req, res); });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        if (m_port <= 0)
            throw std::runtime_error("cannot bind the test server");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // A stop before the accept loop is up would be lost, leaving the loop to wait for ever: the
        // server is stopped only once listen_after_bind has set is_running.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~CTestUpdateServer()
    {
        Release();
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    void Set(const std::string& path, Resource r)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_resources[path] = std::move(r);
    }
    void Set(const std::string& path, int status, const std::string& body)
    {
        Resource r;
        r.status = status;
        r.body = body;
        Set(path, std::move(r));
    }
    void Remove(const std::string& path)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_resources.erase(path);
    }

    std::vector<std::string> Requests() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_requests;
    }
    std::vector<std::string> Agents() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_agents;
    }
    std::vector<std::string> Versions() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_versions;
    }
    size_t Count(const std::string& path) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return static_cast<size_t>(std::count(m_requests.begin(), m_requests.end(), path));
    }

    // Lets every held or hanging answer go on.
    void Release()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_cond.notify_all();
    }
    void WaitReleased()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cond.wait(lock, [this] { return m_released; });
    }

private:
    void Answer(const httplib::Request& req, httplib::Response& res)
    {
        Resource r;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_resources.find(req.path);
            if (it == m_resources.end()) {
                res.status = 404;
                res.set_content("Not Found", "text/plain");
                return;
            }
            r = it->second;
        }
        if (r.hang)
            WaitReleased();
        res.status = r.status;
        if (!r.location.empty()) {
            res.set_redirect(r.location, r.status);
            return;
        }
        if (r.trickle.count() > 0) {
            auto body = std::make_shared<std::string>(r.body);
            res.set_content_provider(body->size(), "application/octet-stream",
                                     [this, body, pause = r.trickle](size_t offset, size_t, httplib::DataSink& sink) {
                                         std::unique_lock<std::mutex> lock(m_mutex);
                                         if (m_cond.wait_for(lock, pause, [this] { return m_released; }))
                                             return false;
                                         lock.unlock();
                                         return sink.write(body->data() + offset, std::min<size_t>(2, body->size() - offset));
                                     });
            return;
        }
        if (!r.hold) {
            res.set_content(r.body, "application/octet-stream");
            return;
        }
        auto body = std::make_shared<std::string>(r.body);
        size_t split = r.split;
        auto hold = r.hold;
        res.set_content_provider(body->size(), "application/octet-stream",
                                 [body, split, hold](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset < split)
                                         return sink.write(body->data() + offset, split - offset);
                                     if (offset == split)
                                         hold();
                                     return sink.write(body->data() + offset, body->size() - offset);
                                 });
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_released = false;
    std::map<std::string, Resource> m_resources;
    std::vector<std::string> m_requests;
    std::vector<std::string> m_agents;
    std::vector<std::string> m_versions;
};

}  // namespace updater_test
