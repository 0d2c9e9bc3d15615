#pragma once
// A client-side bound on the blocking calls of one server connection. libpq waits for
// the server's answer as long as the socket stays open, and a server (or a network path)
// that goes silent in the middle of a statement keeps it open: neither the server's own
// statement time-out nor TCP keepalives help when something still acknowledges the
// packets. While a call is armed, a watchdog thread shuts the connection's socket down
// when the call's deadline passes, or at once when Abort() is called from any thread;
// libpq then returns from the call with a failure, and the connection is made anew.
//
//     watch.Attach(socket);                       // after the connection is made
//     if (!watch.Arm(15000)) ...                  // aborted: do not start the call
//     query.exec(...);
//     const bool cut = watch.Disarm();            // true when the bound ended the call

#include <QMutex>
#include <QWaitCondition>
#include <atomic>
#include <chrono>
#include <thread>

class ServerCallWatch {
public:
    ServerCallWatch();
    ~ServerCallWatch();
    ServerCallWatch(const ServerCallWatch&) = delete;
    ServerCallWatch& operator=(const ServerCallWatch&) = delete;

    // The socket of the connection now in use (-1: none).
    void Attach(int socket);
    // Starts the bound of one call. False when the watch was aborted (the call must not
    // start).
    bool Arm(int milliseconds);
    // Ends the bound; true when it cut the call (deadline passed or aborted).
    bool Disarm();
    // Cuts the call in progress and refuses every later one (any thread).
    void Abort();
    // The same at a given moment, unless called earlier (any thread).
    void AbortAt(std::chrono::steady_clock::time_point moment);
    bool Aborted() const { return aborted_; }

private:
    void Watch();
    void CutLocked();

    mutable QMutex mutex_;
    QWaitCondition changed_;
    int socket_ = -1;
    bool armed_ = false;
    bool cut_ = false;
    bool stopping_ = false;
    std::atomic<bool> aborted_{false};
    std::chrono::steady_clock::time_point deadline_{};
    std::chrono::steady_clock::time_point abortAt_ = std::chrono::steady_clock::time_point::max();
    std::thread thread_;
};
