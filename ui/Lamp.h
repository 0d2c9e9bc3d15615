#pragma once
// A rectangular indicator lamp with its caption printed on it, like the lamp row of a
// bench instrument. The caption stays the same in every language. A change of state is
// drawn at the next display frame (DisplayFrame), so a lamp that flickers with every
// reading costs one repaint a frame at most.

#include <QColor>
#include <QWidget>

class Lamp : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool lit READ isLit WRITE setLit)
public:
    explicit Lamp(const QString& caption = QString(), QWidget* parent = nullptr);

    bool isLit() const { return lit_; }
    void setLit(bool lit);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption);

    QColor onColor() const { return onColor_; }
    void setOnColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString caption_;
    bool lit_ = false;
    QColor onColor_;
    bool frameAsked_ = false;
};
