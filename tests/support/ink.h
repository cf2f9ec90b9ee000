#pragma once

// What a widget has drawn, as ink: its dark pixels, for tests that compare
// how two texts are drawn without depending on exact glyph pixels.

#include <QImage>
#include <QRect>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <utility>

namespace ledgrove::test {

// Where `image` has dark pixels.
inline QRect inkBounds(const QImage& image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
    return ink;
}

// The inked part of `image` (dark pixels, in grey), cut to its bounds.
inline QImage inkOf(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_Grayscale8);
    return image.copy(inkBounds(image));
}

// The inked part of `area` of a widget, as drawn.
inline QImage inkIn(QWidget* widget, const QRect& area)
{
    return inkOf(widget->grab(area).toImage());
}

// The share of dark pixels of either inked text that the other has not
// within a pixel (where a text starts, glyphs may fall a pixel apart).
inline double inkDifference(const QImage& a, const QImage& b)
{
    if (a.height() != b.height() || std::abs(a.width() - b.width()) > 1) return 1;
    auto dark = [](const QImage& image, int x, int y) {
        return x >= 0 && x < image.width() && qGray(image.pixel(x, y)) < 128;
    };
    int ink = 0, unmatched = 0;
    for (const auto& [one, other] : {std::pair(&a, &b), std::pair(&b, &a)})
        for (int y = 0; y < one->height(); ++y)
            for (int x = 0; x < one->width(); ++x) {
                if (!dark(*one, x, y)) continue;
                ++ink;
                if (!dark(*other, x - 1, y) && !dark(*other, x, y) && !dark(*other, x + 1, y))
                    ++unmatched;
            }
    return double(unmatched) / std::max(ink, 1);
}

}  // namespace ledgrove::test
