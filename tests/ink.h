#pragma once

#include <QHash>
#include <QRect>
#include <QRgb>
#include <QString>

#include <cstdlib>

// What an area of a drawn window shows: its commonest colour, the fill, and the colour that
// differs most from the fill, which the cores of the glyphs drawn there have.
struct Ink {
    QRgb fill = 0;
    QRgb ink = 0;
};

inline int colourDistance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
           std::abs(qBlue(a) - qBlue(b));
}

// Within what anti-aliasing leaves of a glyph's colour at its core.
inline bool nearColour(QRgb a, QRgb b) {
    constexpr int tolerance = 40;
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

inline QString hexColour(QRgb c) {
    return QString("#%1").arg(c & 0xFFFFFF, 6, 16, QChar('0'));
}

// pixelAt(x, y) gives the opaque colour of a pixel of the area.
template <class PixelAt> Ink inkIn(const QRect& area, PixelAt pixelAt) {
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            ++counts[pixelAt(x, y)];
        }
    }
    Ink result;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            result.fill = it.key();
        }
    }
    result.ink = result.fill;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (colourDistance(it.key(), result.fill) > colourDistance(result.ink, result.fill)) {
            result.ink = it.key();
        }
    }
    return result;
}
