// Pictures of widgets compared with PNGs checked in under
// tests/app/<folder>/golden/. A run with QV_UPDATE_GOLDENS=1 writes the
// pictures it renders over the checked-in ones instead of comparing, and a
// failed comparison leaves the picture it rendered beside the test program
// (build/bin/golden-failures/) so the two can be looked at side by side.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

// A pixel differs only when it differs by more than `channel` from the other
// picture's pixel and also lies outside the range of the other picture's 3×3
// neighbourhood there, both ways round: an anti-aliased edge drawn up to a
// pixel further along passes, while a colour, a control's state or a missing
// hairline does not.
struct GoldenTolerance {
    int channel = 24;        // largest difference of one colour or alpha channel still equal
    double fraction = 0.01;  // share of pixels that may differ
    // The largest patch of touching pixels that may differ, in logical square
    // pixels: noise is scattered, a control drawn in another state or an edge
    // cut off is one patch.
    double patch = 12;
    // Areas that carry meaning (a status dot, a badge's digits, a caption's
    // descenders, a corner's edge), in logical pixels: a share of the whole
    // may differ, but not one pixel of these.
    std::vector<QRectF> probes = {};
};

// The largest difference of any colour or alpha channel between two
// pictures of one size.
int worstDifference(const QImage& a, const QImage& b);

// Whether `actual` shows what `expected` shows, within the tolerance; the
// message names `name` and says where they differ.
::testing::AssertionResult looksAlike(const QImage& actual, const QImage& expected, GoldenTolerance tolerance,
                                      const QString& name = QStringLiteral("picture"));

// The widget and its children painted into a transparent image at the given
// device pixel ratio; the widget keeps its logical size.
QImage renderAt(QWidget& widget, qreal ratio);

// Waits, processing events, until every animator under the widget has drawn
// the end of its moves (one with steady frames may run on): a view that
// places its children on its frames has put them where they rest. False
// when one keeps moving.
bool framesSettled(QWidget& widget);

// Moves a test's clock on (`advance` moves it by the seconds given) a few
// frames at a time, letting the views draw each step, until every animator
// under the widget rests (one with steady frames may run on): a move that a
// frame starts (a row that comes in once the ring has opened) plays too,
// where one jump of the clock would leave it at its start. False when
// something still moves after `limit` seconds of the clock.
bool settlesOnClock(QWidget& widget, const std::function<void(double)>& advance, double limit = 10);

// Waits, processing events, until the frames have settled and two pictures
// of the widget in a row are the same: its animations have ended, as the
// live view settles. False when it keeps moving.
bool settles(QWidget& widget);

// Compares an image with tests/app/<folder>/golden/<name>.png.
::testing::AssertionResult matchesGolden(const QImage& image, const QString& folder, const QString& name,
                                         GoldenTolerance tolerance = {});

// The widget at ratios 1 and 2, compared with <name>.png and <name>@2x.png.
::testing::AssertionResult matchesGoldens(QWidget& widget, const QString& folder, const QString& name,
                                          GoldenTolerance tolerance = {});
