#include "ui/SevenSegmentFace.h"

#include <QLCDNumber>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace {

// The characters a readout shows; each with and without its decimal point. A blank
// place without a point draws nothing over the background.
const QString kGlyphChars = QStringLiteral("0123456789-");

// Which columns of a stock drawing differ from its background (the colour of its top-left
// pixel, which no glyph reaches: the digits are centred with room to spare).
QVector<bool> LitColumns(const QImage& drawn)
{
    // Read as 32-bit pixels whatever depth the screen's pixmaps have.
    const QImage image = drawn.convertToFormat(QImage::Format_ARGB32);
    QVector<bool> lit(image.width(), false);
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (row[x] != background)
                lit[x] = true;
    }
    return lit;
}

} // namespace

SevenSegmentFace::SevenSegmentFace(int digits)
    : digits_(digits)
{
}

QVector<SevenSegmentFace::Place> SevenSegmentFace::Places(const QString& text, int digits)
{
    QVector<Place> places;
    places.reserve(digits);
    for (QChar ch : text) {
        if (ch == QLatin1Char('.')) {
            // A point lights the point of the place before it; one without a digit of its
            // own in front is left to the stock drawing.
            if (places.isEmpty() || places.last().point || places.last().ch == QLatin1Char(' '))
                return {};
            places.last().point = true;
        } else if (kGlyphChars.contains(ch) || ch == QLatin1Char(' ')) {
            places.append({ch, false});
        } else {
            return {};
        }
    }
    if (places.size() > digits)
        return {};
    // Right-aligned, blank places in front.
    places.insert(0, digits - places.size(), Place{QLatin1Char(' '), false});
    return places;
}

QImage SevenSegmentFace::drawStock(const QString& text, const LookKey& key, const QPalette& palette) const
{
    QLCDNumber stock(digits_);
    stock.setSmallDecimalPoint(true);
    stock.setSegmentStyle(QLCDNumber::Flat);
    stock.setFrameShape(QFrame::NoFrame);
    stock.setAutoFillBackground(true);
    stock.setPalette(palette);
    stock.resize(key.size);
    stock.display(text);
    // Drawn as a picture of the window is taken (QWidget::grab), into the kind of pixmap
    // the screen uses.
    QPixmap pixmap(key.size * key.ratio);
    pixmap.setDevicePixelRatio(key.ratio);
    stock.render(&pixmap);
    return pixmap.toImage();
}

SevenSegmentFace::Look& SevenSegmentFace::lookFor(const LookKey& key, const QPalette& palette)
{
    for (auto& [known, look] : looks_)
        if (known == key)
            return look;
    if (looks_.size() >= 2)
        looks_.removeFirst();
    looks_.append({key, Look{}});
    Look& look = looks_.last().second;

    // Where the places are: each full eight is one run of lit columns, at one step apart.
    const QVector<bool> eights = LitColumns(drawStock(QString(digits_, QLatin1Char('8')), key, palette));
    QVector<int> starts;
    for (int x = 0; x < eights.size(); ++x)
        if (eights[x] && (x == 0 || !eights[x - 1]))
            starts.append(x);
    if (starts.size() != digits_ || digits_ < 2 || starts.first() == 0)
        return look;
    const int advance = starts[1] - starts[0];
    for (int i = 0; i < digits_; ++i)
        if (starts[i] != starts[0] + i * advance)
            return look;
    if (starts[0] + digits_ * advance > eights.size())
        return look;
    // Each place with its point must end before the next place begins, so that a place
    // can be drawn from its own picture alone.
    QString pointed;
    for (int i = 0; i < digits_; ++i)
        pointed += QStringLiteral("8.");
    const QVector<bool> withPoints = LitColumns(drawStock(pointed, key, palette));
    for (int x = 0; x < withPoints.size(); ++x) {
        const bool insidePlaces = x >= starts[0] && x < starts[0] + digits_ * advance;
        const bool lastColumnOfAPlace = insidePlaces && (x - starts[0]) % advance == advance - 1;
        if (withPoints[x] && (!insidePlaces || lastColumnOfAPlace))
            return look;
    }
    look.firstX = starts[0];
    look.advance = advance;
    look.usable = true;
    return look;
}

bool SevenSegmentFace::cutGlyphs(Look& look, const Place& wanted, const LookKey& key, const QPalette& palette) const
{
    // All glyphs in a fixed order, a page of one place each per stock drawing.
    QVector<Place> all;
    for (bool point : {false, true})
        for (QChar ch : kGlyphChars)
            all.append({ch, point});
    int index = -1;
    for (int i = 0; i < all.size(); ++i)
        if (all[i].ch == wanted.ch && all[i].point == wanted.point)
            index = i;
    if (index < 0)
        return false;
    const int first = index / digits_ * digits_;
    const QVector<Place> page = all.mid(first, digits_);
    QString text;
    for (const Place& place : page)
        text += place.point ? QString(place.ch) + QLatin1Char('.') : QString(place.ch);
    // A short last page is right-aligned by the stock drawing like any text.
    const int offset = digits_ - int(page.size());
    const QImage drawn = drawStock(text, key, palette);
    if (drawn.size() != key.size * key.ratio)
        return false;
    for (int i = 0; i < page.size(); ++i)
        look.glyphs.insert(GlyphKey(page[i]),
                           drawn.copy(look.firstX + (offset + i) * look.advance, 0, look.advance, drawn.height()));
    return look.glyphs.contains(GlyphKey(wanted));
}

bool SevenSegmentFace::paint(QPainter& painter, const QString& text, const QSize& size, qreal devicePixelRatio,
                             const QPalette& palette)
{
    const QVector<Place> places = Places(text, digits_);
    if (places.isEmpty() || size.isEmpty())
        return false;
    const LookKey key{size, devicePixelRatio, palette.color(QPalette::WindowText).rgba(),
                      palette.color(QPalette::Light).rgba(), palette.color(QPalette::Dark).rgba(),
                      palette.color(QPalette::Window).rgba()};
    Look& look = lookFor(key, palette);
    if (!look.usable)
        return false;
    for (const Place& place : places)
        if (place.ch != QLatin1Char(' ') && !look.glyphs.contains(GlyphKey(place)) &&
            !cutGlyphs(look, place, key, palette))
            return false;
    painter.save();
    // The pictures are in device pixels: drawn one to one.
    painter.scale(1 / devicePixelRatio, 1 / devicePixelRatio);
    for (int i = 0; i < places.size(); ++i)
        if (places[i].ch != QLatin1Char(' '))
            painter.drawImage(look.firstX + i * look.advance, 0, look.glyphs.value(GlyphKey(places[i])));
    painter.restore();
    return true;
}
