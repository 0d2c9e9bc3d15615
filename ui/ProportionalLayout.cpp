/*
 * A QLayout that places each item as a fixed fraction of the available rectangle, so panels keep
 * their proportions as the window resizes. Entries pair an item with its fractions; setGeometry
 * turns them into pixels with PlaceIn and RoundEven. The layout owns its items and deletes any
 * left at destruction.
 */
#include "ui/ProportionalLayout.h"

#include <QWidget>
#include <cmath>

ProportionalLayout::ProportionalLayout(QWidget* parent)
    : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
}

ProportionalLayout::~ProportionalLayout()
{
    // takeAt returns nullptr once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ProportionalLayout::addWidget(QWidget* widget, const QRectF& fractions)
{
    // addChildWidget makes the widget a child of the layout's parent widget before the layout
    // places it.
    addChildWidget(widget);
    entries_.append({new QWidgetItem(widget), fractions});
    invalidate();
}

void ProportionalLayout::setFractions(QWidget* widget, const QRectF& fractions)
{
    // Every entry holding the widget is updated; an unknown widget changes nothing.
    for (Entry& entry : entries_)
        if (entry.item->widget() == widget)
            entry.fractions = fractions;
    invalidate();
}

QRectF ProportionalLayout::fractions(QWidget* widget) const
{
    for (const Entry& entry : entries_)
        if (entry.item->widget() == widget)
            return entry.fractions;
    // An unknown widget gives a null QRectF.
    return {};
}

int ProportionalLayout::RoundEven(double value)
{
    // nearbyint rounds in the default mode, to nearest with halves to even.
    return int(std::nearbyint(value));
}

// Each of left, top, width and height is rounded on its own: fractions (0.5, 0, 0.5, 1) in 800x600
// give QRect(400, 0, 400, 600); a half is rounded to even, e.g. 200.5 to 200 and 201.5 to 202.
QRect ProportionalLayout::PlaceIn(const QRectF& f, const QSize& area)
{
    const double w = area.width();
    const double h = area.height();
    return QRect(RoundEven(f.left() * w), RoundEven(f.top() * h), RoundEven(f.width() * w), RoundEven(f.height() * h));
}

void ProportionalLayout::addItem(QLayoutItem* item)
{
    // Items added without fractions cover the whole area.
    entries_.append({item, QRectF(0, 0, 1, 1)});
}

QLayoutItem* ProportionalLayout::itemAt(int index) const
{
    return index >= 0 && index < entries_.size() ? entries_.at(index).item : nullptr;
}

QLayoutItem* ProportionalLayout::takeAt(int index)
{
    if (index < 0 || index >= entries_.size())
        return nullptr;
    return entries_.takeAt(index).item;
}

int ProportionalLayout::count() const
{
    return int(entries_.size());
}

QSize ProportionalLayout::sizeHint() const
{
    return {800, 600};
}

QSize ProportionalLayout::minimumSize() const
{
    // The window decides its own minimum; the panels follow it.
    return {0, 0};
}

void ProportionalLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    for (const Entry& entry : entries_) {
        QRect place = PlaceIn(entry.fractions, rect.size());
        // PlaceIn works from the area's origin, so the places are moved to where the layout's
        // rectangle starts.
        place.translate(rect.topLeft());
        if (QWidget* widget = entry.item->widget())
            widget->setGeometry(place);   // below a widget's own minimum it keeps that minimum
        else
            entry.item->setGeometry(place);
    }
}
