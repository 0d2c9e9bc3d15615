#pragma once
// A view that scrolls lines of styled text upwards without end, as credits roll. A tag
// at the start of a line ("<Title1>", "<Title2>", "<Text1>") picks the style of that
// line and of the lines after it until the next tag; "<Name>" elsewhere in a line is
// replaced by the value of the label Name. It scrolls only while shown.

#include <QColor>
#include <QFont>
#include <QMap>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class ScrollingTextView : public QWidget {
    Q_OBJECT
public:
    struct Style {
        QFont font;
        QColor color;
        QPoint shadowOffset;   // (0, 0): no shadow
    };
    struct Line {
        QString text;   // tags removed, labels filled in
        QString style;  // the tag in force, empty for untagged text
    };

    explicit ScrollingTextView(QWidget* parent = nullptr);

    void setStyle(const QString& tag, const Style& style);
    void setLabel(const QString& name, const QString& value);
    QString label(const QString& name) const { return labels_.value(name); }
    void setLines(const QStringList& lines);
    void clearLines() { setLines({}); }
    // The lines as shown.
    QList<Line> shownLines() const;

    // Pixels moved per step and the step interval.
    static constexpr int StepMs = 30;
    int scrollOffset() const { return offset_; }
    void step();
    bool isScrolling() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int contentHeight() const;
    Style styleOf(const QString& tag) const;

    QMap<QString, Style> styles_;
    QMap<QString, QString> labels_;
    QStringList lines_;
    QTimer timer_;
    int offset_ = 0;
};
