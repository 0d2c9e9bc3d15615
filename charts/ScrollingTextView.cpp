/*
 * Scrolls styled lines upward in a loop. setLines stores the raw lines, shownLines resolves their
 * tags and labels on every call, and paintEvent draws them from a scroll offset that step raises
 * by one pixel per tick. The timer runs only between showEvent and hideEvent.
 */
#include "charts/ScrollingTextView.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

ScrollingTextView::ScrollingTextView(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    timer_.setInterval(StepMs);
    connect(&timer_, &QTimer::timeout, this, &ScrollingTextView::step);
}

void ScrollingTextView::setStyle(const QString& tag, const Style& style)
{
    styles_.insert(tag, style);
    update();
}

void ScrollingTextView::setLabel(const QString& name, const QString& value)
{
    labels_.insert(name, value);
    update();
}

void ScrollingTextView::setLines(const QStringList& lines)
{
    lines_ = lines;
    offset_ = 0;
    QStringList plain;
    for (const Line& line : shownLines())
        plain << line.text;
    // The description uses the styles and labels known at this moment; later setStyle or setLabel
    // calls leave it as it is.
    setAccessibleDescription(plain.join(QLatin1Char('\n')).trimmed());
    update();
}

QList<ScrollingTextView::Line> ScrollingTextView::shownLines() const
{
    static const QRegularExpression leadingTag(QStringLiteral("^<(\\w+)>"));
    QList<Line> shown;
    QString style;
    for (QString text : lines_) {
        const QRegularExpressionMatch tag = leadingTag.match(text);
        // A leading tag counts only when a style is registered under it; otherwise it stays in the
        // text. The chosen style carries over to the following lines.
        if (tag.hasMatch() && styles_.contains(tag.captured(1))) {
            style = tag.captured(1);
            text.remove(0, tag.capturedLength());
        }
        for (auto it = labels_.constBegin(); it != labels_.constEnd(); ++it)
            text.replace(QLatin1Char('<') + it.key() + QLatin1Char('>'), it.value());
        shown.append({text, style});
    }
    return shown;
}

ScrollingTextView::Style ScrollingTextView::styleOf(const QString& tag) const
{
    // Falls back to the style under the empty tag, then to a default Style.
    return styles_.value(tag, styles_.value(QString()));
}

int ScrollingTextView::contentHeight() const
{
    int total = 0;
    for (const Line& line : shownLines())
        total += QFontMetrics(styleOf(line.style).font).lineSpacing();
    return total;
}

void ScrollingTextView::step()
{
    // The text comes in from below, leaves at the top, and starts again.
    ++offset_;
    // Resets once the last line has left the top. Example: height 200 and content 300 give offsets
    // 0 to 500, so one cycle takes 501 steps, about 15 s at 30 ms.
    if (offset_ > contentHeight() + height())
        offset_ = 0;
    update();
}

void ScrollingTextView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setRenderHint(QPainter::TextAntialiasing);
    int y = height() - offset_;
    for (const Line& line : shownLines()) {
        const Style style = styleOf(line.style);
        const QFontMetrics metrics(style.font);
        const int lineHeight = metrics.lineSpacing();
        // Lines outside the view and empty lines are not drawn but still move y down by their
        // spacing.
        if (y + lineHeight >= 0 && y <= height() && !line.text.isEmpty()) {
            painter.setFont(style.font);
            const QRect box(0, y, width(), lineHeight);
            if (!style.shadowOffset.isNull()) {
                painter.setPen(QColor(160, 160, 160));
                painter.drawText(box.translated(style.shadowOffset), Qt::AlignHCenter | Qt::AlignVCenter, line.text);
            }
            painter.setPen(style.color);
            painter.drawText(box, Qt::AlignHCenter | Qt::AlignVCenter, line.text);
        }
        y += lineHeight;
    }
}

void ScrollingTextView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    timer_.start();
}

void ScrollingTextView::hideEvent(QHideEvent* event)
{
    timer_.stop();
    QWidget::hideEvent(event);
}
