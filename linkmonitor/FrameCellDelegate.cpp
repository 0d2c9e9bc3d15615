/*
 * Paints each frame-log cell in two parts: the style draws everything except the text, and the
 * text is drawn from a QStaticText kept for each distinct string. laidOut keeps one entry per text
 * in the current font, holding the full layout with its width and the last ellipsis cut with the
 * width it was made for. A font change or a full store empties it. paint works out the text's
 * room, position and colour the way the standard item drawing does, then draws the kept layout
 * there.
 */
#include "linkmonitor/FrameCellDelegate.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QWidget>
#include <cmath>

namespace {
// Lays the text out once with no transform, so later drawing costs little. The width is rounded
// up, so a text 40.3 pixels wide counts as 41 and is cut in a 40-pixel column instead of drawn
// past it.
QStaticText Prepared(const QString& text, const QFont& font, int* width)
{
    QStaticText laid(text);
    laid.setTextFormat(Qt::PlainText);
    laid.setPerformanceHint(QStaticText::AggressiveCaching);
    laid.prepare(QTransform(), font);
    *width = int(std::ceil(laid.size().width()));
    return laid;
}
} // namespace

FrameCellDelegate::FrameCellDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

const QStaticText& FrameCellDelegate::laidOut(const QString& text, const QFont& font, int width) const
{
    // Layouts depend on the font, so every entry made in another font is stale.
    if (font != font_) {
        texts_.clear();
        font_ = font;
    }
    auto found = texts_.find(text);
    if (found == texts_.end()) {
        // Once kMaxTexts texts are kept, the whole store is dropped before the new one goes in,
        // instead of evicting entries one by one.
        if (texts_.size() >= kMaxTexts)
            texts_.clear();
        Kept kept;
        kept.whole = Prepared(text, font, &kept.wholeWidth);
        found = texts_.insert(text, std::move(kept));
    }
    Kept& kept = found.value();
    if (kept.wholeWidth <= width)
        return kept.whole;
    // Only one cut per text is kept, so a column resized to another width makes a new cut. A
    // cutFor of 0 never matches, because paint never asks for a width of 0 or less.
    if (kept.cutFor != width) {
        int cutWidth = 0;
        kept.cut = Prepared(QFontMetrics(font).elidedText(text, Qt::ElideRight, width), font, &cutWidth);
        kept.cutFor = width;
    }
    return kept.cut;
}

void FrameCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    const QString text = cell.text;
    // The style draws the cell without its text: background, selection and focus.
    cell.text.clear();
    cell.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget* widget = cell.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    if (text.isEmpty())
        return;

    // The text where and in the colour the standard item drawing puts it.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect room = cell.rect.adjusted(margin, 0, -margin, 0);
    if (room.width() <= 0)
        return;
    // The reference points into the store, which the next laidOut call may clear or grow, so it is
    // used only within this paint.
    const QStaticText& laid = laidOut(text, cell.font, room.width());
    const QSizeF size = laid.size();
    const Qt::Alignment align = QStyle::visualAlignment(cell.direction, cell.displayAlignment);
    qreal x = room.left();
    // QRect::right() is left + width - 1, hence the +1. In a room starting at 4 and 100 wide,
    // right() is 103, so a 40-pixel text starts at 64.
    if (align & Qt::AlignRight)
        x = room.right() + 1 - size.width();
    else if (align & Qt::AlignHCenter)
        x = room.left() + (room.width() - size.width()) / 2;
    qreal y = room.top() + (room.height() - size.height()) / 2;
    if (align & Qt::AlignTop)
        y = room.top();
    else if (align & Qt::AlignBottom)
        y = room.bottom() + 1 - size.height();

    // Chooses the colour group as the standard drawing does: disabled first, then active or
    // inactive window.
    const QPalette::ColorGroup group = !(cell.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (cell.state & QStyle::State_Active) ? QPalette::Normal
                                                                              : QPalette::Inactive;
    painter->save();
    painter->setPen(cell.palette.color(group, (cell.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                     : QPalette::Text));
    painter->setFont(cell.font);
    painter->drawStaticText(QPointF(x, y), laid);
    painter->restore();
}
