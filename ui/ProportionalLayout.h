#pragma once
// Places each widget at fractions of the area it lays out: left and width as fractions
// of the width, top and height as fractions of the height, each rounded to the nearest
// pixel (ties to even). The widgets keep their share at every size; their own minimum
// sizes do not push each other around, so a window can shrink to its own minimum size
// and still show every panel where the design puts it.

#include <QLayout>
#include <QList>
#include <QRectF>

class ProportionalLayout : public QLayout {
    Q_OBJECT
public:
    explicit ProportionalLayout(QWidget* parent = nullptr);
    ~ProportionalLayout() override;

    // Adds a widget at (left, top, width, height), all fractions of the laid-out area.
    void addWidget(QWidget* widget, const QRectF& fractions);
    // Changes the place of a widget already added.
    void setFractions(QWidget* widget, const QRectF& fractions);
    QRectF fractions(QWidget* widget) const;

    // The pixel rectangle of a fraction rectangle in an area of this size.
    static QRect PlaceIn(const QRectF& fractions, const QSize& area);
    // Rounds to the nearest integer, halves to the even neighbour.
    static int RoundEven(double value);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    struct Entry {
        QLayoutItem* item;
        QRectF fractions;
    };
    QList<Entry> entries_;
};
