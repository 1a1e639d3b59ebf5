/*
 * Lays a command out itself to find where its lines break, and shows at most three of them beside
 * a button that copies the whole. CommandText keeps the full command apart from the shortened text
 * in its label, and works out both the cut and its height from the full one, so no cut builds on
 * an earlier cut. CommandBlock joins the parts: hovering fades the button in, and a click hands it
 * the full command.
 */
#include "app/kit/command_block.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTextLayout>
#include <QTimer>
#include <cmath>

#include "app/kit/hover_tracker.h"
#include "app/kit/icon_set.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"

namespace quillaro::app {

namespace {

constexpr int kMaxLines = 3;
constexpr double kSymbolSize = 10;
constexpr int kCopiedMs = 1200;

QFont commandFont() { return monoFont(11.5); }

QTextOption wrapping() {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The lines of `text` laid out at `width`: where each starts and how long it is.
std::vector<std::pair<int, int>> lineRanges(const QString& text, double width) {
    // A line feed starts a new line, as the label shows it (the layout alone would run on).
    QString laidOut = text;
    // One character replaces one, so the positions returned below also hold in the untouched text,
    // which clampToWidth cuts by them.
    laidOut.replace(QChar('\n'), QChar::LineSeparator);
    QTextLayout layout(laidOut, commandFont());
    layout.setTextOption(wrapping());
    layout.beginLayout();
    std::vector<std::pair<int, int>> lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides where the line breaks, so it has to be set before the start and length
        // are read.
        line.setLineWidth(width);
        lines.emplace_back(line.textStart(), line.textLength());
    }
    layout.endLayout();
    return lines;
}

double lineHeight() { return QFontMetricsF(commandFont()).lineSpacing(); }

}  // namespace

CommandText::CommandText(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);  // agents' text: no markup is read
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setWordWrap(true);
    setFont(commandFont());
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, Palette::text());
    setPalette(colors);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The size hints follow from command_, not from the shown text, so the layout is told of the
// change here.
void CommandText::setCommand(const QString& command) {
    command_ = command;
    clampToWidth(width());
    updateGeometry();
}

void CommandText::clampToWidth(int width) {
    // A width of 0, as before the first layout, is measured as 1.
    const auto lines = lineRanges(command_, std::max(width, 1));
    if (int(lines.size()) <= kMaxLines) {
        setText(command_);
        return;
    }
    // Cut the third line short enough for the ellipsis to fit after it.
    const auto [start, length] = lines[kMaxLines - 1];
    // Letters come off the end until the rest and the ellipsis fit the width. If not one fits, the
    // ellipsis stands alone after the first two lines.
    QString third = command_.mid(start, length);
    const QFontMetricsF metrics(commandFont());
    const QString ellipsis(QChar(0x2026));
    while (!third.isEmpty() && metrics.horizontalAdvance(third + ellipsis) > width) third.chop(1);
    setText(command_.left(start) + third + ellipsis);
}

// Measures the command for whatever width the layout asks about, not just the present one. Five
// lines at a spacing of 14.4 count as three, 43.2, and give 44; an empty command still takes one
// line.
int CommandText::heightForWidth(int width) const {
    const int lines = std::min<int>(kMaxLines, int(lineRanges(command_, std::max(width, 1)).size()));
    return int(std::ceil(std::max(lines, 1) * lineHeight()));
}

QSize CommandText::sizeHint() const {
    // Rounded up and one pixel more, so that a fraction lost to rounding does not wrap a command
    // that fits on one line.
    const int width = int(std::ceil(QFontMetricsF(commandFont()).horizontalAdvance(command_))) + 1;
    return {width, heightForWidth(width)};
}

QSize CommandText::minimumSizeHint() const { return {40, int(std::ceil(lineHeight()))}; }

// Clamping starts from the full command each time, so a wider label gets back the words a narrower
// one had cut.
void CommandText::resizeEvent(QResizeEvent* event) {
    clampToWidth(width());
    QLabel::resizeEvent(event);
}

CopyButton::CopyButton(QWidget* parent, const quillaro::Clock* clock) : PressableButton(0.85, 0, parent, clock) {
    setToolTip(QStringLiteral("Copy command"));
    setAccessibleName(QStringLiteral("Copy command"));
    setFixedSize(sizeHint());
}

QSize CopyButton::sizeHint() const {
    const int side = int(std::ceil(IconSet::side(kSymbolSize)));
    return {side, side};
}

void CopyButton::setShown(bool shown) {
    // Compared with the target, not the value of the moment: a repeated call does not restart a
    // fade under way, while the opposite call turns it round. The button is faded rather than
    // hidden, which keeps its place in the row.
    if (shown == (shown_.target() == 1)) return;
    animator().animate(shown_, shown ? 1 : 0, Animation::easeOut(0.12));
}

void CopyButton::setCopied(bool copied) {
    if (copied == this->copied()) return;
    animator().animate(copied_, copied ? 1 : 0, Motion::snappy);
}

void CopyButton::copy(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    setCopied(true);
    // Every copy schedules its own reset; the first one due clears the mark.
    QTimer::singleShot(kCopiedMs, this, [this] { setCopied(false); });
}

// The larger of the two wins, so the check mark stays visible until its reset even when the
// pointer has left the block. Clamped because the result is used as an opacity.
double CopyButton::visibility() const {
    const double t = now();
    return std::clamp(std::max(shown_.value(t), copied_.value(t)), 0.0, 1.0);
}

void CopyButton::paintContent(QPainter& p, double) {
    const double opacity = visibility();
    if (opacity <= 0) return;
    // At 0.25 the copy symbol is drawn at 0.75 of the button's opacity and the check mark at 0.25.
    const double copied = std::clamp(copied_.value(now()), 0.0, 1.0);
    const QRectF box(0, 0, width(), height());
    // The two symbols cross-fade as one replaces the other.
    p.setOpacity(opacity * (1 - copied));
    IconSet::paint(p, QStringLiteral("doc.on.doc"), box, kSymbolSize, Palette::muted(), QFont::DemiBold);
    p.setOpacity(opacity * copied);
    IconSet::paint(p, QStringLiteral("checkmark"), box, kSymbolSize, Palette::green(), QFont::DemiBold);
}

CommandBlock::CommandBlock(const QString& command, QWidget* parent, const quillaro::Clock* clock, Kind kind)
    : QWidget(parent), text_(new CommandText(this)), copy_(new CopyButton(this, clock)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(11, 9, 11, 9);
    row->setSpacing(8);
    if (kind == Kind::shellCommand) {
        auto* prompt = new QLabel(QStringLiteral("$"), this);
        prompt->setObjectName(QStringLiteral("prompt"));
        prompt->setFont(commandFont());
        QPalette colors = prompt->palette();
        colors.setColor(QPalette::WindowText, Palette::muted());
        prompt->setPalette(colors);
        prompt->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        row->addWidget(prompt, 0, Qt::AlignTop);
    }
    row->addWidget(text_, 1, Qt::AlignTop);
    // The button sits on the first line, centred on it.
    auto* buttonBox = new QVBoxLayout;
    // Half the difference in height goes above the button: a line of 20 and a button of 13 give
    // 3.5, rounded to 4.
    buttonBox->setContentsMargins(0, int(std::round((lineHeight() - copy_->height()) / 2)), 0, 0);
    buttonBox->addWidget(copy_);
    buttonBox->addStretch();
    row->addLayout(buttonBox);

    text_->setCommand(command);
    onHoverAlways(this, [this](bool inside) { copy_->setShown(inside); });
    // Always the whole command, also when the block shows it shortened.
    connect(copy_, &QAbstractButton::clicked, this, [this] { copy_->copy(text_->command()); });
}

void CommandBlock::setCommand(const QString& command) { text_->setCommand(command); }


void CommandBlock::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A 1 px pen is centred on its path, so half a pixel of inset puts the border on whole pixels
    // inside the widget.
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(QColor(255, 255, 255, 15), 1));
    p.setBrush(QColor(0, 0, 0, 89));
    p.drawPath(continuousRoundedRect(plate, 8.5));
}

}  // namespace quillaro::app
