// PermissionLayout: where the popup's permission row puts a command. On one
// line beside Deny and Allow when it fits there; else across the whole bar on
// up to three lines, with the buttons moved below them beside the detail line
// and the bar grown to hold it all: broken between its words (at spaces,
// else after a word's pieces: "src/", "--out=") where that shows it all,
// else anywhere but between two letters or digits, and between any two
// characters only where nothing else does. Only a command that even three
// lines cannot show is shortened, in the middle of its last line, so that
// both its start and its end stay in sight; its first two lines then end
// between words.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

namespace quillaro::app {

struct PermissionLayout {
    static constexpr int kMaxLines = 3;
    // Room above the first line and below the buttons of a grown bar, and
    // between the last line and the buttons.
    static constexpr double kTopPadding = 10.8;
    static constexpr double kBottomPadding = 9.9;
    static constexpr double kButtonsGap = 3.6;

    static QFont titleFont();    // "Run ", "?" and a request's title
    static QFont commandFont();  // the command itself
    static QFont detailFont(bool risky);
    static const QString kRun;
    static const QString kAsk;
    // The distance between two lines of the question.
    static double linePitch();

    // `command` on one line, its `note` after it (never shortened), within
    // `besideButtons` on one line, else within `acrossBar` on each line.
    static PermissionLayout of(const QString& command, const QString& note, double besideButtons, double acrossBar);

    // The command's text line by line: "Run " goes before the first line,
    // the note and "?" after the last.
    QStringList lines;
    // Laid across the bar, the buttons below: the bar is taller than usual.
    bool grown = false;
    // Some of the command could not be shown.
    bool cut = false;

    // How much taller than its usual height the bar is.
    double growth(double usualHeight) const;
    // Line `i` as it is painted: the shell words of `command` (what the lines
    // were made of) isolated as they fall on it, so that they show in the
    // order they run whatever their letters.
    QString paintedLine(const QString& command, int i) const;
};

}  // namespace quillaro::app
