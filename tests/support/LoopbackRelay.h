#pragma once
// A TCP relay on the loopback address for tests and benchmarks: a client connects to
// Port() and the relay passes the bytes to the real server and back. It can go silent
// (it keeps every connection open and acknowledged but passes nothing on, as a server or
// a network path that stops answering in the middle of a statement), refuse (every new
// connection is closed at once, as a server that is down) and delay each passed chunk
// (a slow network). It counts the connections it was offered.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

class LoopbackRelay {
public:
    enum class Mode { Forward, Silent, Refuse };

    explicit LoopbackRelay(int serverPort, int delayMs = 0) : serverPort_(serverPort), delayMs_(delayMs)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        sockaddr_in address = Loopback(0);
        socklen_t length = sizeof(address);
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && ::listen(listener_, 16) == 0
            && ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Loop(); });
    }

    ~LoopbackRelay()
    {
        stop_ = true;
        thread_.join();
        for (const Pair& pair : pairs_) {
            ::close(pair.client);
            ::close(pair.server);
        }
        ::close(listener_);
    }

    int Port() const { return port_; }
    void SetMode(Mode mode) { mode_ = mode; }
    int Connections() const { return connections_; }

private:
    struct Pair {
        int client;
        int server;
    };

    static sockaddr_in Loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(uint16_t(port));
        return address;
    }

    // Passes what `from` has to `to`; false when either side closed.
    bool Pass(int from, int to)
    {
        char buffer[65536];
        const ssize_t got = ::recv(from, buffer, sizeof(buffer), 0);
        if (got <= 0)
            return false;
        if (delayMs_ > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_));
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t n = ::send(to, buffer + sent, size_t(got - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }

    void Loop()
    {
        while (!stop_) {
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            const bool silent = mode_ == Mode::Silent;
            if (!silent)
                for (const Pair& pair : pairs_) {
                    fds.push_back({pair.client, POLLIN, 0});
                    fds.push_back({pair.server, POLLIN, 0});
                }
            if (::poll(fds.data(), nfds_t(fds.size()), 50) <= 0)
                continue;
            std::vector<Pair> open;
            for (size_t i = 0; !silent && i < pairs_.size(); ++i) {
                const short fromClient = fds[1 + 2 * i].revents;
                const short fromServer = fds[2 + 2 * i].revents;
                bool alive = true;
                if (fromClient & (POLLIN | POLLHUP | POLLERR))
                    alive = Pass(pairs_[i].client, pairs_[i].server);
                if (alive && (fromServer & (POLLIN | POLLHUP | POLLERR)))
                    alive = Pass(pairs_[i].server, pairs_[i].client);
                if (alive) {
                    open.push_back(pairs_[i]);
                } else {
                    ::close(pairs_[i].client);
                    ::close(pairs_[i].server);
                }
            }
            if (!silent)
                pairs_.swap(open);
            if (fds[0].revents & POLLIN) {
                const int client = ::accept(listener_, nullptr, nullptr);
                if (client >= 0) {
                    ++connections_;
                    const int server = mode_ == Mode::Refuse ? -1 : ::socket(AF_INET, SOCK_STREAM, 0);
                    const sockaddr_in address = Loopback(serverPort_);
                    if (server >= 0 && ::connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
                        pairs_.push_back({client, server});
                    } else {
                        ::close(client);
                        if (server >= 0)
                            ::close(server);
                    }
                }
            }
        }
    }

    int serverPort_;
    int delayMs_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<Mode> mode_{Mode::Forward};
    std::atomic<bool> stop_{false};
    std::atomic<int> connections_{0};
    std::vector<Pair> pairs_;   // the relay thread's own
    std::thread thread_;
};
