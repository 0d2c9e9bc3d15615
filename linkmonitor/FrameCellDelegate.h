#pragma once
// Draws the cells of the frame log. The log's texts repeat a great deal ("TX", "0x03",
// "read readings", the bytes of the same request), and laying a text out costs far more
// than drawing it, so each text is laid out once and kept (QStaticText) for the next cell
// that shows it. Texts too wide for their column are cut with an ellipsis, as the
// standard item drawing does; selection, focus and the row's colour come from the style
// and the model as before. The store is bounded: past kMaxTexts it starts afresh.

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

class FrameCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kMaxTexts = 4000;

    explicit FrameCellDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Texts laid out and kept so far (for the tests: the store stays bounded).
    int textsKept() const { return int(texts_.size()); }

private:
    // The text laid out in `font`, cut to `width` pixels when it is wider.
    const QStaticText& laidOut(const QString& text, const QFont& font, int width) const;

    struct Kept {
        QStaticText whole;
        int wholeWidth = 0;
        // The last cut made of the text and the width it was cut for (0: none yet).
        QStaticText cut;
        int cutFor = 0;
    };
    mutable QHash<QString, Kept> texts_;
    mutable QFont font_;
};
