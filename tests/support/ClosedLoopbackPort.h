#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A loopback port on which nothing listens, held for the object's life: the socket is bound but never
// listens, so connections are refused, and no other test running in parallel can take the port meanwhile.
class ClosedLoopbackPort {
public:
    ClosedLoopbackPort()
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
            getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
            m_port = ntohs(addr.sin_port);
    }
    ~ClosedLoopbackPort()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    ClosedLoopbackPort(const ClosedLoopbackPort&) = delete;
    ClosedLoopbackPort& operator=(const ClosedLoopbackPort&) = delete;

    // 0 when no port could be had.
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};
