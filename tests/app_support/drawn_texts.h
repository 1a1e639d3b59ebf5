// The texts a widget draws, as it paints them: each run of text its painting
// lays out, in paint order. Tests read what a view really shows (a label cut
// to "Pointer hi…" included) instead of the text it was given.
#pragma once

#include <gtest/gtest.h>

#include <QRectF>
#include <QString>
#include <vector>

class QWidget;

struct DrawnText {
    QString text;
    QRectF box;  // where the run starts and how far it reaches, in the widget's logical coordinates
};

// The widget and its children painted at the given device pixel ratio, only
// their texts kept.
std::vector<DrawnText> drawnTexts(QWidget& widget, qreal ratio);

// Whether the widget, painted at the ratio, shows `text` whole: on one line
// or wrapped over lines drawn one after the other.
::testing::AssertionResult showsWhole(QWidget& widget, qreal ratio, const QString& text);
