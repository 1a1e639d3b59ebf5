// Whether a tray picture reads on a tray's panel: a tray neither tells its
// colour nor recolours the picture, and panels are dark or light, so the
// picture has to stand out from both.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace quillaro::testing {

// The picture as a panel of this colour shows it.
inline QImage onPanel(const QImage& picture, const QColor& panel) {
    QImage out(picture.size(), QImage::Format_ARGB32);
    out.fill(panel);
    QPainter(&out).drawImage(QPoint(0, 0), picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    return out;
}

// Pixels that stand out from the panel: their lightness differs by a third or more.
inline int standingOut(const QImage& shown, const QColor& panel) {
    int count = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (std::abs(QColor(shown.pixel(x, y)).lightnessF() - panel.lightnessF()) >= 0.33) ++count;
    return count;
}

// A fifth of the picture or more is painted, and a third of what is painted
// stands out on each of two dark and two light panels (a picture in one ink
// vanishes on one of them).
inline ::testing::AssertionResult readsOnDarkAndLightPanels(const QImage& picture) {
    int painted = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) painted += qAlpha(picture.pixel(x, y)) > 128;
    if (painted <= picture.width() * picture.height() / 5)
        return ::testing::AssertionFailure() << "only " << painted << " pixels painted";
    for (const QColor panel : {QColor(0x24, 0x24, 0x24), QColor(0x3c, 0x3c, 0x46), QColor(0xf2, 0xf2, 0xf2),
                               QColor(0xd8, 0xdc, 0xe0)})
        if (standingOut(onPanel(picture, panel), panel) <= painted / 3)
            return ::testing::AssertionFailure() << "it fades into a panel of " << panel.name().toStdString();
    return ::testing::AssertionSuccess();
}

}  // namespace quillaro::testing
