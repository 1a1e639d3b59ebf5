/*
 * Lays out and paints the closing card from rows that are measured afresh on each use, since their
 * text depends on the current agents, keycaps and tray state. Both cardHeight() and paintEvent()
 * go through measuredRows() and add up the same spacings, so the two must change together. The
 * model's count of revealed rows sets the targets of rows_, and painting turns their animated
 * values into opacity, offset and scale. follow() repaints without resizing; the height is applied
 * here only in the constructor.
 */
#include "app/onboarding/ready_beat.h"

#include <QPainter>

#include "app/kit/icon_set.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/onboarding/beat_motion.h"
#include "app/onboarding/onboarding_rules.h"

namespace quillaro::app {

namespace {

constexpr double kTitleTop = 176;  // the space the mascot is drawn over
constexpr double kRowsLeft = 30;
constexpr double kRowsWidth = 480;
// Text starts 28 + 12 = 40 points into the row, which leaves 480 - 40 = 440 for it to wrap in.
constexpr double kIcon = 28, kTextLeft = kIcon + 12, kTextTop = 5, kRowSpacing = 7;
// Above the rows, and at least as much again between them and the button.
constexpr double kRowsPadding = 16;
constexpr int kButtonHeight = 42, kButtonBottom = 32;

QFont titleFont() {
    QFont title = uiFont(30, QFont::DemiBold);
    title.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    return title;
}

double titleHeight() { return QFontMetricsF(titleFont()).height(); }

}  // namespace

ReadyBeat::ReadyBeat(OnboardingModel& model, std::function<std::vector<std::string>()> keycaps,
                     std::function<bool()> trayShown, QWidget* parent)
    : QWidget(parent), model_(model), keycaps_(std::move(keycaps)), trayShown_(std::move(trayShown)), animator_(this) {
    // Set without animation, so rows the model has already revealed start in place: a count of 2
    // gives 1, 1, 0, 0.
    for (int i = 0; i < 4; ++i) rows_[size_t(i)].set(model.readyRows() > i);
    start_ = new ObButton(QStringLiteral("Start using Quillaro"), onboarding::ButtonStyle::primary, this);
    connect(start_, &QAbstractButton::clicked, this, [this] { model_.finish(); });
    resize(int(onboarding::cardSize(OnboardingStep::ready).width()), cardHeight());
}

void ReadyBeat::follow(const OnboardingChange& change) {
    using Field = OnboardingChange::Field;
    // A change of agents moves no row's target but alters the text, so it must still reach
    // update().
    if (change.field != Field::readyRows && change.field != Field::readyAgents && change.field != Field::reset) return;
    for (int i = 0; i < 4; ++i) {
        auto& row = rows_[size_t(i)];
        double target = model_.readyRows() > i ? 1 : 0;
        // Rows already heading for the right target are left alone, so revealing the next one
        // doesn't restart them.
        if (row.target() != target) quillaro::app::follow(animator_, row, target, change.animation);
    }
    update();
}

std::vector<ReadyBeat::Row> ReadyBeat::measuredRows() const {
    const QFontMetricsF metrics(uiFont(13.5));
    std::vector<Row> rows;
    for (auto& row : onboarding::readyRows(model_.readyAgents(), keycaps_ ? keycaps_() : std::vector<std::string>{},
                                           !trayShown_ || trayShown_())) {
        // The 1000 is only a generous height to wrap into; the width decides the line count. This
        // must be read before the row is moved from below.
        const double text =
            metrics.boundingRect(QRectF(0, 0, kRowsWidth - kTextLeft, 1000), Qt::TextWordWrap, row.text).height();
        // Text 18 high fits beside the icon, max(28, 5 + 18) = 28; text 36 high makes the row 41.
        rows.push_back({std::move(row), text, std::max(kIcon, kTextTop + text)});
    }
    return rows;
}

int ReadyBeat::cardHeight() const {
    double bottom = kTitleTop + titleHeight() + kRowsPadding;
    for (const Row& row : measuredRows()) bottom += row.height + kRowSpacing;
    // The loop left a spacing of 7 after the last row; this replaces it with the full padding of
    // 16.
    bottom += kRowsPadding - kRowSpacing;
    const double needed = bottom + kButtonHeight + kButtonBottom;
    // Rounded up so that a fractional text height never costs the card its last point.
    return std::max(int(onboarding::cardSize(OnboardingStep::ready).height()), int(std::ceil(needed)));
}

// The button keeps its distance from the card's foot.
void ReadyBeat::resizeEvent(QResizeEvent*) {
    const QSize size = start_->sizeHint();
    start_->setGeometry((width() - size.width()) / 2, height() - kButtonBottom - kButtonHeight, size.width(), kButtonHeight);
}

void ReadyBeat::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const std::vector<Row> rows = measuredRows();
    p.setFont(titleFont());
    p.setPen(Palette::text());
    p.drawText(QRectF(0, kTitleTop, width(), titleHeight()), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("You're all set."));

    double y = kTitleTop + titleHeight() + kRowsPadding;
    QColor text = Palette::text();
    text.setAlphaF(0.85f);
    p.setFont(uiFont(13.5));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const auto place = onboarding::readyRowPlace(rows_[i].value(animator_.now()));
        if (place.opacity > 0.001) {
            // Hidden rows keep their place; revealed ones rise, grow from their leading edge and fade in.
            p.save();
            p.setOpacity(place.opacity);
            // The origin goes to the middle of the row's left edge so that scaling happens about
            // that point; the second translate then moves back to the row's top.
            p.translate(kRowsLeft, y + place.offset + row.height / 2);
            p.scale(place.scale, place.scale);
            p.translate(0, -row.height / 2);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgbF(1, 1, 1, 0.07f));
            p.drawEllipse(QRectF(0, 0, kIcon, kIcon));
            IconSet::paint(p, row.row.symbol, QRectF(0, 0, kIcon, kIcon), 12, Palette::muted(), QFont::DemiBold);
            p.setPen(text);
            p.drawText(QRectF(kTextLeft, kTextTop, kRowsWidth - kTextLeft, row.textHeight + 2),
                       Qt::AlignLeft | Qt::TextWordWrap, row.row.text);
            p.restore();
        }
        y += row.height + kRowSpacing;
    }
}

}  // namespace quillaro::app
