#include "ui/DisplayFrame.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

struct Waiting {
    QPointer<QObject> owner;
    std::function<void()> draw;
};

// Lives as long as the application object; one single-shot timer started by the first
// request after a quiet spell.
class FramePacer : public QObject {
public:
    explicit FramePacer(QObject* parent)
        : QObject(parent)
    {
        timer_.setSingleShot(true);
        connect(&timer_, &QTimer::timeout, this, [this] {
            ++ownWakeFrames_;
            draw();
        });
        // A frame that has come due is drawn before the thread next goes to sleep, in the
        // wake that brought the readings, rather than in a wake of its own: with readings
        // arriving every few milliseconds the frame's timer then never has to wake the
        // program. The timer still draws the frame when nothing else wakes the thread.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
            connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &FramePacer::drawIfDue);
    }

    static FramePacer* instance()
    {
        static QPointer<FramePacer> pacer;
        if (!pacer && QCoreApplication::instance())
            pacer = new FramePacer(QCoreApplication::instance());
        return pacer;
    }

    void add(QObject* owner, std::function<void()> draw)
    {
        waiting_.push_back({owner, std::move(draw)});
        if (timer_.isActive())
            return;
        // The next frame comes a frame's time after the last one, or at once after a quiet spell.
        // The timer gives other wakes a little time to draw the frame first (see drawIfDue).
        const qint64 since = sinceLastFrame_.isValid() ? sinceLastFrame_.elapsed() : DisplayFrame::IntervalMs;
        timer_.start(int(since >= DisplayFrame::IntervalMs ? 0 : DisplayFrame::IntervalMs - since + LateMs));
    }

    void drawIfDue()
    {
        if (!waiting_.empty() && timer_.isActive() &&
            (!sinceLastFrame_.isValid() || sinceLastFrame_.elapsed() >= DisplayFrame::IntervalMs))
            draw();
    }

    void draw()
    {
        timer_.stop();
        sinceLastFrame_.start();
        // A draw may ask for the frame after this one; those wait in a fresh list.
        std::vector<Waiting> now;
        now.swap(waiting_);
        for (Waiting& w : now)
            if (w.owner)
                w.draw();
        ++frames_;
    }

    quint64 frames() const { return frames_; }
    quint64 ownWakeFrames() const { return ownWakeFrames_; }

private:
    // How long past its time a frame may wait for a wake that is coming anyway (the
    // readings arrive every 10 ms while the load is polled).
    static constexpr int LateMs = 12;

    QTimer timer_;
    QElapsedTimer sinceLastFrame_;
    std::vector<Waiting> waiting_;
    quint64 frames_ = 0;
    quint64 ownWakeFrames_ = 0;   // drawn by the timer: nothing else woke the thread in time
};

} // namespace

void DisplayFrame::Request(QObject* owner, std::function<void()> draw)
{
    if (FramePacer* pacer = FramePacer::instance())
        pacer->add(owner, std::move(draw));
    else
        draw();   // no event loop to pace by: draw at once
}

void DisplayFrame::SetLabelText(QLabel* label, const QString& text)
{
    static const char* const Pending = "displayFrameText";
    const bool asked = label->property(Pending).isValid();
    label->setProperty(Pending, text);
    if (asked)
        return;
    Request(label, [label] {
        const QString shown = label->property(Pending).toString();
        label->setProperty(Pending, QVariant());
        if (label->text() != shown)
            label->setText(shown);
    });
}

void DisplayFrame::Flush()
{
    if (FramePacer* pacer = FramePacer::instance())
        pacer->draw();
}

quint64 DisplayFrame::FramesDrawn()
{
    FramePacer* pacer = FramePacer::instance();
    return pacer ? pacer->frames() : 0;
}

quint64 DisplayFrame::FramesDrawnOnTheirOwnWake()
{
    FramePacer* pacer = FramePacer::instance();
    return pacer ? pacer->ownWakeFrames() : 0;
}
