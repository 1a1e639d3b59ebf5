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
    double baseline = 0;  // the line it stands on
};

// The widget and its children painted at the given device pixel ratio, only
// their texts kept.
std::vector<DrawnText> drawnTexts(QWidget& widget, qreal ratio);

// Whether `parts` show in this order to a reader going left to right, line
// by line, as the runs are drawn: within a run of right-to-left letters its
// text reads from the right. The parts may stop early (a line cut short) and
// show again from the first (a line that quotes a command twice); at least
// two of them show.
::testing::AssertionResult showsInOrder(const std::vector<DrawnText>& texts, const QStringList& parts);

// Whether the widget, painted at the ratio, shows `text` whole: on one line
// or wrapped over lines drawn one after the other.
::testing::AssertionResult showsWhole(QWidget& widget, qreal ratio, const QString& text);
