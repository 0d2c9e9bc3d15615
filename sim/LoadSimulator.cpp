/*
 * Runs the simulated load on a pseudo-terminal. A worker thread polls the pty master, frames the
 * incoming bytes, holds each frame for its wire time, and serves it with the Modbus slave code
 * against the LoadModel. It then writes the reply bytes back at their due times, shaped by the
 * configured faults. All state sits in Private behind one mutex: the public methods lock it, and
 * the worker releases it only while waiting in ppoll and while emitting requestServed. Simulated
 * time follows the steady clock multiplied by timeScale and is caught up through syncClock
 * whenever a frame is served or the state is read or changed, unless the manual clock is on. An
 * eventfd wakes the worker when another thread changes something it must act on.
 */
#include "sim/LoadSimulator.h"

#include "sim/LoadModel.h"
#include "sim/ModbusSlave.h"
#include "sim/PseudoTerminal.h"
#include "sim/ReplyFaults.h"
#include "sim/RtuFramer.h"
#include "sim/WireTiming.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <poll.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

Clock::duration Millis(double ms)
{
    // Fractional milliseconds become the clock's own ticks, truncated; 1.5 ms is 1500000 ticks for
    // a nanosecond clock.
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(ms));
}

double MsBetween(Clock::time_point from, Clock::time_point to)
{
    // The result is negative when `to` is earlier than `from`.
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// How long bytes may wait for a slave that does not read before they are given up.
constexpr double kStalledWriteMs = 1000.0;
// How soon a failed attempt to bring a removed port back is repeated.
constexpr double kPortRetryMs = 100.0;
// How often the line's settings are looked at while a frame is on the wire.
constexpr double kWireSampleMs = 1.0;

// What a port reprogrammed under a frame changes: the speed and the character format.
struct LineSettings {
    // Two settings compare equal only when both speed and format match. The zero defaults stand
    // for a port whose settings could not be read.
    speed_t speed = 0;
    tcflag_t format = 0;
    bool operator==(const LineSettings&) const = default;
};
}

struct LoadSimulator::Private {
    explicit Private(LoadSimulator* owner, const SimConfig& c) : q(owner), config(c), model(c), timeScale(c.timeScale) {}

    LoadSimulator* q;
    // Guards every field below. The worker holds it except while polling and while emitting
    // requestServed.
    mutable std::mutex mutex;
    std::condition_variable logChanged;

    SimConfig config;
    LoadModel model;
    SimFaults faults;
    SimCounters counters;
    QList<SimRequest> log;
    // Counts served requests since clearLog. The log itself is trimmed to logCapacity, so
    // waitForRequests counts with this instead of the log's size.
    int sinceClear = 0;
    // Numbers replies for PlanReply, so every-nth faults count from here; dropEveryNthReply sets
    // it back to 0.
    qint64 replyNumber = 0;

    bool manualClock = false;
    double timeScale = 1.0;
    Clock::time_point started = Clock::now();
    // The time up to which the model has been advanced; syncClock never moves it backwards.
    Clock::time_point lastSync = Clock::now();

    PseudoTerminal pty;
    QString lastPtyPath;
    RtuFramer framer;
    Clock::time_point lastRx;
    struct Pending {
        Clock::time_point due;
        QByteArray bytes;
        bool endsReply = false;
    };
    std::deque<Pending> outgoing;
    // The latest due time already queued, so a new reply never goes out before or between the
    // chunks of an earlier one.
    Clock::time_point lastDue;
    // With wire timing: frames that came whole from the pty but whose last byte is still
    // on the line, with the line settings (speed, parity) they were sent with. The load
    // has a frame once its wire time is over; a port reprogrammed before that (the program
    // closed it, which puts back the settings it found) garbles what was still on the line.
    struct OnWire {
        QByteArray frame;
        Clock::time_point arrived;
        Clock::time_point end;
        LineSettings line;
    };
    std::deque<OnWire> onWire;
    // Set while a write cannot place all its bytes. It decides both the 1 s give-up deadline and
    // whether poll also waits for the port to become writable.
    std::optional<Clock::time_point> stalledSince;

    bool unplugged = false;
    std::optional<Clock::time_point> unplugUntil;
    bool portPresent = false;
    // A pending removal in milliseconds, or -1. removePortFor sets it, and the worker carries it
    // out in handleTimedEvents, so the pty is closed only on the worker thread.
    int removeRequestMs = -1;
    std::optional<Clock::time_point> portBackAt;

    std::thread worker;
    int wakeFd = -1;
    bool stopRequested = false;
    bool running = false;

    void wake() const
    {
        if (wakeFd >= 0) {
            const quint64 one = 1;
            // Adding 1 to the eventfd counter makes it readable, which ends the worker's ppoll;
            // the worker's read clears it. A failed write is ignored.
            [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
        }
    }

    void syncClock(Clock::time_point now)
    {
        // Example: 200 ms of real time at a time scale of 5 advances the model by 1 s. With the
        // manual clock on, lastSync still moves, so real time is skipped, not saved up.
        if (!manualClock && now > lastSync)
            model.advance(std::chrono::duration<double>(now - lastSync).count() * timeScale);
        lastSync = std::max(lastSync, now);
    }

    QString portPath() const { return config.linkPath.isEmpty() ? lastPtyPath : config.linkPath; }

    bool openPort(QString* error)
    {
        if (!pty.open(error))
            return false;
        lastPtyPath = pty.slavePath();
        // With a link path configured, the symlink must point at the new pty. If that fails, the
        // pty is closed again so the port is not left half present.
        if (!config.linkPath.isEmpty() && !PointSymlink(config.linkPath, lastPtyPath, error)) {
            pty.close();
            return false;
        }
        portPresent = true;
        return true;
    }

    void closePort()
    {
        if (!config.linkPath.isEmpty())
            RemoveSymlinkTo(config.linkPath, lastPtyPath);
        pty.close();
        portPresent = false;
        // All queued traffic and the framer's partial bytes go with the port, so nothing from
        // before a removal arrives after it.
        outgoing.clear();
        onWire.clear();
        stalledSince.reset();
        framer.reset();
    }

    void serve(const QByteArray& frame, Clock::time_point now, int& served)
    {
        syncClock(now);
        SlaveOutcome outcome = ServeFrame(frame, config.address, model);
        // Frames for another address are counted but neither logged nor answered.
        if (!outcome.forThisSlave) {
            ++counters.framesForOthers;
            return;
        }
        ++counters.framesServed;
        SimRequest entry = std::move(outcome.entry);
        entry.timeMs = MsBetween(started, now);
        if (!outcome.reply.isEmpty()) {
            const ReplyPlan plan = PlanReply(outcome.reply, ++replyNumber, faults);
            if (!plan.dropped) {
                const double wireMs = ReplyDueAfterMs(frame.size(), outcome.reply.size(), config.baud, config.turnaroundMs);
                // A reply is due after the request's and reply's wire time plus the turnaround,
                // but never before the last write already queued. Each chunk of a split reply
                // follows at its offset from that base, and only the last chunk counts as a sent
                // reply.
                const Clock::time_point base = std::max(now + Millis(wireMs), lastDue);
                for (int i = 0; i < plan.writes.size(); ++i) {
                    const Clock::time_point due = base + Millis(plan.writes[i].offsetMs);
                    outgoing.push_back({due, plan.writes[i].bytes, i + 1 == plan.writes.size()});
                    lastDue = std::max(lastDue, due);
                }
                // A reply that the fault plan drops leaves answered false.
                entry.answered = true;
            }
        }
        log.append(std::move(entry));
        // The oldest entries go first. A capacity below 1 is treated as 1, so the last request
        // stays readable.
        while (log.size() > std::max(1, config.logCapacity))
            log.removeFirst();
        ++sinceClear;
        ++served;
        // Wakes waitFor callers that block on the condition variable because their thread has no
        // event loop.
        logChanged.notify_all();
    }

    // The settings the program's port has now (the master reads the slave's termios).
    LineSettings lineSettings() const
    {
        termios t{};
        const int fd = pty.masterFd();
        // Without a port or readable settings, the result is the zero default, which compares
        // unequal to any other settings captured earlier.
        if (fd < 0 || ::tcgetattr(fd, &t) != 0)
            return {};
        return {cfgetospeed(&t), t.c_cflag & (CSIZE | PARENB | PARODD | CSTOPB)};
    }

    // A frame the framer found: served at once without wire timing, else once it is off
    // the line.
    void deliver(const QByteArray& frame, Clock::time_point now, int& served)
    {
        // A baud rate of 0 or less turns wire timing off.
        if (config.baud <= 0) {
            serve(frame, now, served);
            return;
        }
        // Frames occupy the line one after another: a frame arriving while another is still in
        // transit starts only when that one ends.
        const Clock::time_point start = onWire.empty() ? now : std::max(now, onWire.back().end);
        onWire.push_back({frame, now, start + Millis(TransmissionMs(int(frame.size()), config.baud)), lineSettings()});
    }

    // Frames whose wire time is over reach the load; a frame still on the line when the
    // port's settings have changed is lost (counted in framesGarbled).
    void checkWire(Clock::time_point now, int& served)
    {
        if (onWire.empty())
            return;
        const LineSettings line = lineSettings();
        // A finished frame is served with its arrival time, so the clock, the log time and the
        // reply due time all count from when it came in.
        while (!onWire.empty() && onWire.front().end <= now) {
            OnWire done = std::move(onWire.front());
            onWire.pop_front();
            serve(done.frame, done.arrived, served);
        }
        // Frames still in transit are lost if the port's settings now differ from those they were
        // sent with.
        for (auto it = onWire.begin(); it != onWire.end();) {
            if (it->line != line) {
                ++counters.framesGarbled;
                it = onWire.erase(it);
            } else {
                ++it;
            }
        }
    }

    void writeDue(Clock::time_point now)
    {
        const int fd = pty.masterFd();
        while (!outgoing.empty() && outgoing.front().due <= now) {
            Pending& next = outgoing.front();
            // A missing port counts as a failed write.
            const ssize_t n = fd >= 0 ? ::write(fd, next.bytes.constData(), size_t(next.bytes.size())) : -1;
            if (n > 0) {
                counters.bytesOut += n;
                // After a partial write, the unwritten rest stays at the front for the next
                // attempt.
                next.bytes.remove(0, int(n));
            }
            if (next.bytes.isEmpty()) {
                if (next.endsReply)
                    ++counters.repliesSent;
                outgoing.pop_front();
                stalledSince.reset();
                continue;
            }
            // Nobody reads the port: keep the bytes a while, as a UART buffer would.
            if (!stalledSince)
                stalledSince = now;
            // With no port, or after 1 s without progress, the chunk is discarded and the next one
            // is tried.
            if (fd < 0 || MsBetween(*stalledSince, now) > kStalledWriteMs) {
                outgoing.pop_front();
                stalledSince.reset();
                continue;
            }
            // Later chunks wait behind a stalled one so the order of the bytes is kept.
            break;
        }
    }

    void handleTimedEvents(Clock::time_point now)
    {
        if (unplugUntil && now >= *unplugUntil) {
            unplugged = false;
            unplugUntil.reset();
        }
        if (removeRequestMs >= 0) {
            closePort();
            portBackAt = now + Millis(removeRequestMs);
            removeRequestMs = -1;
        }
        if (portBackAt && now >= *portBackAt) {
            QString error;
            // A reopen that fails is tried again every 100 ms until it succeeds.
            if (openPort(&error))
                portBackAt.reset();
            else
                portBackAt = now + Millis(kPortRetryMs);
        }
    }

    std::optional<Clock::time_point> nextDeadline() const
    {
        std::optional<Clock::time_point> deadline;
        auto consider = [&](Clock::time_point t) { if (!deadline || t < *deadline) deadline = t; };
        if (!outgoing.empty())
            consider(stalledSince ? *stalledSince + Millis(kStalledWriteMs) : outgoing.front().due);
        if (framer.hasPendingBytes())
            consider(lastRx + Millis(ResyncSilenceMs(config.baud)));
        if (!onWire.empty()) {
            // The line is looked at every millisecond while a frame is on it.
            consider(onWire.front().end);
            consider(Clock::now() + Millis(kWireSampleMs));
        }
        if (unplugUntil)
            consider(*unplugUntil);
        if (portBackAt)
            consider(*portBackAt);
        return deadline;
    }

    void run()
    {
        std::unique_lock lock(mutex);
        while (!stopRequested) {
            handleTimedEvents(Clock::now());
            writeDue(Clock::now());
            const std::optional<Clock::time_point> deadline = nextDeadline();
            const int fd = pty.masterFd();
            const bool waitWritable = stalledSince.has_value();
            // The lock is released while polling so other threads can change the state. fd and the
            // deadline are captured first because they may change meanwhile.
            lock.unlock();

            // The wake fd is always polled; the pty is polled only when open, because nfds drops
            // to 1 when fd < 0.
            pollfd fds[2] = {{wakeFd, POLLIN, 0}, {fd, short(POLLIN | (waitWritable ? POLLOUT : 0)), 0}};
            timespec timeout{};
            if (deadline) {
                // A deadline already past gives a zero timeout, so ppoll returns at once. With no
                // deadline, it waits for bytes or a wake.
                const auto wait = std::max(Clock::duration::zero(), *deadline - Clock::now());
                const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
                timeout.tv_sec = time_t(ns / 1000000000);
                timeout.tv_nsec = long(ns % 1000000000);
            }
            ::ppoll(fds, fd >= 0 ? 2 : 1, deadline ? &timeout : nullptr, nullptr);
            if (fds[0].revents & POLLIN) {
                quint64 count = 0;
                [[maybe_unused]] ssize_t n = ::read(wakeFd, &count, sizeof count);
            }
            QByteArray incoming;
            bool readFailed = false;
            if (fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
                char buffer[4096];
                for (;;) {
                    const ssize_t n = ::read(fd, buffer, sizeof buffer);
                    if (n > 0) {
                        incoming.append(buffer, int(n));
                        continue;
                    }
                    if (n < 0 && errno == EINTR)
                        continue;
                    // A return of 0 (end of file) or a real error counts as a failure; EAGAIN only
                    // means the port has been drained.
                    readFailed = n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK);
                    break;
                }
            }
            if (readFailed && incoming.isEmpty())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));   // never spin on a hang-up

            const Clock::time_point now = Clock::now();
            lock.lock();
            int served = 0;
            // Bytes read from a port that was closed or replaced while the lock was released are
            // dropped. Bytes that arrive while unplugged count in bytesIn but are never framed.
            if (!incoming.isEmpty() && fd == pty.masterFd()) {
                counters.bytesIn += incoming.size();
                if (!unplugged) {   // with the cable out, the bytes never arrive
                    lastRx = now;
                    for (const QByteArray& frame : framer.feed(incoming))
                        deliver(frame, now, served);
                }
            }
            if (framer.hasPendingBytes() && MsBetween(lastRx, now) >= ResyncSilenceMs(config.baud)) {
                for (const QByteArray& frame : framer.flushAtSilence())
                    deliver(frame, now, served);
            }
            checkWire(now, served);
            counters.bytesDiscarded = framer.discardedBytes();
            // Signals are emitted without the lock so connected slots can call back into the
            // simulator, which takes the same mutex. One signal is emitted per served frame.
            if (served > 0) {
                lock.unlock();
                for (int i = 0; i < served; ++i)
                    emit q->requestServed();
                lock.lock();
            }
        }
    }
};

LoadSimulator::LoadSimulator(const SimConfig& config, QObject* parent)
    : QObject(parent), d(std::make_unique<Private>(this, config))
{
}

LoadSimulator::~LoadSimulator()
{
    stop();
}

bool LoadSimulator::start(QString* error)
{
    std::lock_guard lock(d->mutex);
    if (d->running)
        return true;
    if (!d->openPort(error))
        return false;
    // Without the eventfd, the worker could not be woken for stop or for changes, so start fails
    // and the port is closed again.
    d->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (d->wakeFd < 0) {
        if (error) *error = QStringLiteral("eventfd failed");
        d->closePort();
        return false;
    }
    // All reference times restart here, so log times and reply due times count from this start.
    d->started = d->lastSync = d->lastRx = d->lastDue = Clock::now();
    d->stopRequested = false;
    d->running = true;
    d->worker = std::thread([this] { d->run(); });
    return true;
}

void LoadSimulator::stop()
{
    {
        std::lock_guard lock(d->mutex);
        if (!d->running)
            return;
        d->stopRequested = true;
        // The wake ends ppoll so the loop sees stopRequested on its next check.
        d->wake();
    }
    // The join happens without the lock, which the worker needs to finish its pass.
    d->worker.join();
    std::lock_guard lock(d->mutex);
    // The port is closed only after the worker has gone, so it can no longer read from or write to
    // it.
    d->closePort();
    d->portBackAt.reset();
    d->removeRequestMs = -1;
    ::close(d->wakeFd);
    d->wakeFd = -1;
    d->running = false;
}

bool LoadSimulator::isRunning() const
{
    std::lock_guard lock(d->mutex);
    return d->running;
}

QString LoadSimulator::portPath() const
{
    std::lock_guard lock(d->mutex);
    return d->portPath();
}

QString LoadSimulator::ptyPath() const
{
    std::lock_guard lock(d->mutex);
    return d->lastPtyPath;
}

SimConfig LoadSimulator::config() const
{
    std::lock_guard lock(d->mutex);
    SimConfig c = d->config;
    // The device and time scale are the current values, not those from the startup configuration.
    c.device = d->model.device();
    c.timeScale = d->timeScale;
    return c;
}

void LoadSimulator::setAddress(quint8 address)
{
    std::lock_guard lock(d->mutex);
    d->config.address = address;
}

void LoadSimulator::setWireTiming(int baud, SimParity parity, double turnaroundMs)
{
    std::lock_guard lock(d->mutex);
    d->config.baud = std::max(0, baud);
    d->config.parity = parity;
    d->config.turnaroundMs = std::max(0.0, turnaroundMs);
}

SimCounters LoadSimulator::counters() const
{
    std::lock_guard lock(d->mutex);
    return d->counters;
}

QList<SimRequest> LoadSimulator::requests() const
{
    std::lock_guard lock(d->mutex);
    return d->log;
}

int LoadSimulator::requestCount() const
{
    std::lock_guard lock(d->mutex);
    return d->sinceClear;
}

SimRequest LoadSimulator::lastRequest() const
{
    std::lock_guard lock(d->mutex);
    return d->log.isEmpty() ? SimRequest() : d->log.last();
}

void LoadSimulator::clearLog()
{
    std::lock_guard lock(d->mutex);
    d->log.clear();
    d->sinceClear = 0;
}

bool LoadSimulator::waitForRequests(int count, int timeoutMs)
{
    // Counts with sinceClear rather than the log's size, because the log is trimmed to its
    // capacity.
    return waitFor([this, count](const QList<SimRequest>&) { return d->sinceClear >= count; }, timeoutMs);
}

bool LoadSimulator::waitFor(const std::function<bool(const QList<SimRequest>&)>& condition, int timeoutMs)
{
    auto check = [&] {
        std::lock_guard lock(d->mutex);
        return condition(d->log);
    };
    // With an event loop in this thread, the wait runs a local loop so timers and queued signals
    // keep running. Each requestServed, delivered through a queued connection, checks the
    // condition again. Otherwise the thread blocks on the condition variable that serve()
    // notifies.
    if (QCoreApplication::instance() && QThread::currentThread()->eventDispatcher()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(this, &LoadSimulator::requestServed, &loop, [&] { if (check()) loop.quit(); }, Qt::QueuedConnection);
        // The check comes after the connections are made, so a request served in between is either
        // seen here or delivered in the loop.
        if (check())
            return true;
        timer.start(std::max(0, timeoutMs));
        loop.exec();
        return check();
    }
    std::unique_lock lock(d->mutex);
    return d->logChanged.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)),
                                  [&] { return condition(d->log); });
}

SimLoadState LoadSimulator::state() const
{
    std::lock_guard lock(d->mutex);
    // Simulated time is caught up first so the measured values are current.
    d->syncClock(Clock::now());
    return d->model.state();
}

void LoadSimulator::editState(const std::function<void(SimLoadState&)>& edit)
{
    std::lock_guard lock(d->mutex);
    d->syncClock(Clock::now());
    SimLoadState s = d->model.state();
    // ot and rv are cleared before the edit so applyState never latches them; they appear only
    // through forceProtection.
    s.protection.ot = s.protection.rv = false;   // those come only from forcing
    edit(s);
    d->model.applyState(s);
}

void LoadSimulator::setInputOn(bool on)
{
    editState([on](SimLoadState& s) { s.inputOn = on; });
}

void LoadSimulator::setModelCode(int code)
{
    editState([code](SimLoadState& s) { s.modelCode = code; });
}

void LoadSimulator::setCapacity(double ampereHours)
{
    editState([ampereHours](SimLoadState& s) { s.capacityAh = ampereHours; });
}

void LoadSimulator::setMeasuredOverride(float volts, float amps)
{
    std::lock_guard lock(d->mutex);
    d->model.setMeasuredOverride(volts, amps);
}

void LoadSimulator::clearMeasuredOverride()
{
    std::lock_guard lock(d->mutex);
    d->model.clearMeasuredOverride();
}

void LoadSimulator::forceProtection(const SimProtection& forced)
{
    std::lock_guard lock(d->mutex);
    d->syncClock(Clock::now());
    d->model.forceProtection(forced);
}

void LoadSimulator::setDevice(const SimDeviceConfig& device)
{
    std::lock_guard lock(d->mutex);
    d->syncClock(Clock::now());
    d->model.setDevice(device);
}

SimDeviceConfig LoadSimulator::device() const
{
    std::lock_guard lock(d->mutex);
    return d->model.device();
}

void LoadSimulator::setManualClock(bool manual)
{
    std::lock_guard lock(d->mutex);
    d->syncClock(Clock::now());
    // The sync comes before the switch so the time up to now counts under the old setting.
    d->manualClock = manual;
}

void LoadSimulator::advance(double seconds)
{
    std::lock_guard lock(d->mutex);
    d->syncClock(Clock::now());
    if (seconds > 0)
        d->model.advance(seconds);
}

void LoadSimulator::setTimeScale(double simulatedSecondsPerSecond)
{
    std::lock_guard lock(d->mutex);
    d->syncClock(Clock::now());
    // A negative scale is clamped to 0, which freezes simulated time.
    d->timeScale = std::max(0.0, simulatedSecondsPerSecond);
}

void LoadSimulator::setFaults(const SimFaults& faults)
{
    std::lock_guard lock(d->mutex);
    d->faults = faults;
}

SimFaults LoadSimulator::faults() const
{
    std::lock_guard lock(d->mutex);
    return d->faults;
}

void LoadSimulator::dropEveryNthReply(int n)
{
    std::lock_guard lock(d->mutex);
    d->faults.dropEveryNth = std::max(0, n);
    d->replyNumber = 0;   // count from the next reply
}

void LoadSimulator::corruptNextReplies(int count)
{
    std::lock_guard lock(d->mutex);
    d->faults.corruptCrc = count;
}

void LoadSimulator::splitReplies(const QList<int>& chunkSizes, int pauseMs)
{
    std::lock_guard lock(d->mutex);
    d->faults.chunkSizes = chunkSizes;
    d->faults.chunkPauseMs = std::max(0, pauseMs);
}

void LoadSimulator::sendNoiseBeforeReplies(const QByteArray& noise, int count)
{
    std::lock_guard lock(d->mutex);
    d->faults.noise = noise;
    d->faults.noiseCount = count;
}

void LoadSimulator::delayReplies(int ms, int count)
{
    std::lock_guard lock(d->mutex);
    d->faults.delayMs = std::max(0, ms);
    d->faults.delayCount = count;
}

void LoadSimulator::answerFromAddress(quint8 address, int count)
{
    std::lock_guard lock(d->mutex);
    d->faults.foreignAddress = address;
    d->faults.foreignCount = count;
}

void LoadSimulator::refuseNextReplies(quint8 code, int count)
{
    std::lock_guard lock(d->mutex);
    d->faults.exceptionCode = code;
    d->faults.exceptionCount = count;
}

void LoadSimulator::unplugFor(int ms)
{
    std::lock_guard lock(d->mutex);
    d->unplugged = true;
    d->unplugUntil = Clock::now() + Millis(std::max(0, ms));
    // Unplugging drops replies not yet sent; the worker drops incoming bytes while unplugged is
    // set.
    d->outgoing.clear();
    d->stalledSince.reset();
    d->wake();
}

void LoadSimulator::setUnplugged(bool unplugged)
{
    std::lock_guard lock(d->mutex);
    d->unplugged = unplugged;
    d->unplugUntil.reset();
    if (unplugged) {
        d->outgoing.clear();
        d->stalledSince.reset();
    }
    d->wake();
}

bool LoadSimulator::isUnplugged() const
{
    std::lock_guard lock(d->mutex);
    return d->unplugged;
}

void LoadSimulator::removePortFor(int ms)
{
    std::lock_guard lock(d->mutex);
    if (!d->running)
        return;
    // Only the request is recorded here; the worker closes the port on its next pass after the
    // wake.
    d->removeRequestMs = std::max(0, ms);
    d->wake();
}

bool LoadSimulator::isPortPresent() const
{
    std::lock_guard lock(d->mutex);
    // A requested removal counts as absent even before the worker has closed the port.
    return d->portPresent && d->removeRequestMs < 0;
}

void LoadSimulator::clearFaults()
{
    std::lock_guard lock(d->mutex);
    d->faults = SimFaults();
    d->unplugged = false;
    d->unplugUntil.reset();
    if (d->portBackAt)
        d->portBackAt = Clock::now();
    d->wake();
}
