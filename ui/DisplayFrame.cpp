#include "ui/DisplayFrame.h"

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
        connect(&timer_, &QTimer::timeout, this, &FramePacer::draw);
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
        const qint64 since = sinceLastFrame_.isValid() ? sinceLastFrame_.elapsed() : DisplayFrame::IntervalMs;
        timer_.start(int(std::max<qint64>(0, DisplayFrame::IntervalMs - since)));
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

private:
    QTimer timer_;
    QElapsedTimer sinceLastFrame_;
    std::vector<Waiting> waiting_;
    quint64 frames_ = 0;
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
