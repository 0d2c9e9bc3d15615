#pragma once
// Draws the digits of a seven-segment readout from pictures of each glyph instead of
// drawing every segment as a smoothed polygon: a readout whose last digits change with
// every reading is drawn 25 times a second, and the polygons were most of its cost.
// The pictures are cut, once per size and colours, from a stock QLCDNumber with the
// readout's settings (flat segments, small decimal points, no frame, filled background),
// so the result is pixel for pixel what that QLCDNumber draws. Where that cannot be
// promised (other characters, more digits than there are places, a face whose places
// cannot be told apart) paint() declines and the caller draws the stock way.

#include <QColor>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <QVector>

class QPainter;
class QPalette;

class SevenSegmentFace {
public:
    explicit SevenSegmentFace(int digits);

    // Draws `text` as the QLCDNumber would, on a painter whose device is the readout of
    // `size` (logical pixels) at `devicePixelRatio`, over the background already filled.
    // False when it drew nothing and the caller must draw the stock way.
    bool paint(QPainter& painter, const QString& text, const QSize& size, qreal devicePixelRatio,
               const QPalette& palette);

    // The places of `text` on a readout of `digits` digits with small decimal points, from
    // the left: each a character and whether its point is lit; empty when it does not fit.
    struct Place {
        QChar ch;
        bool point = false;
    };
    static QVector<Place> Places(const QString& text, int digits);

private:
    // The pictures for one size and set of colours.
    struct Look {
        bool usable = false;
        int firstX = 0;      // left edge of the first place, in device pixels
        int advance = 0;     // from one place to the next
        QHash<int, QImage> glyphs;   // by GlyphKey
    };
    struct LookKey {
        QSize size;
        qreal ratio = 1;
        QRgb text = 0, light = 0, dark = 0, background = 0;
        bool operator==(const LookKey& other) const = default;
    };

    static int GlyphKey(const Place& place) { return (place.ch.unicode() << 1) | (place.point ? 1 : 0); }
    Look& lookFor(const LookKey& key, const QPalette& palette);
    QImage drawStock(const QString& text, const LookKey& key, const QPalette& palette) const;
    // Cuts the pictures of the page of glyphs that holds `wanted` from one stock drawing.
    bool cutGlyphs(Look& look, const Place& wanted, const LookKey& key, const QPalette& palette) const;

    int digits_;
    // The live and the dimmed look are both kept: a readout goes back and forth between them.
    QVector<QPair<LookKey, Look>> looks_;
};
