#include "app/onboarding/ready_beat.h"

#include <QPainter>

#include "app/kit/icon_set.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/onboarding/beat_motion.h"
#include "app/onboarding/onboarding_rules.h"

namespace quillaro::app {

namespace {

constexpr double kRowsLeft = 30;
constexpr double kRowsWidth = 480;
constexpr double kTextLeft = 28 + 12;

}  // namespace

ReadyBeat::ReadyBeat(OnboardingModel& model, std::function<std::vector<std::string>()> keycaps,
                     std::function<bool()> trayShown, QWidget* parent)
    : QWidget(parent), model_(model), keycaps_(std::move(keycaps)), trayShown_(std::move(trayShown)), animator_(this) {
    resize(540, 440);
    for (int i = 0; i < 4; ++i) rows_[size_t(i)].set(model.readyRows() > i);
    start_ = new ObButton(QStringLiteral("Start using Quillaro"), onboarding::ButtonStyle::primary, this);
    auto size = start_->sizeHint();
    start_->setGeometry((width() - size.width()) / 2, height() - 32 - 42, size.width(), 42);
    connect(start_, &QAbstractButton::clicked, this, [this] { model_.finish(); });
}

void ReadyBeat::follow(const OnboardingChange& change) {
    using Field = OnboardingChange::Field;
    if (change.field != Field::readyRows && change.field != Field::readyAgents && change.field != Field::reset) return;
    for (int i = 0; i < 4; ++i) {
        auto& row = rows_[size_t(i)];
        double target = model_.readyRows() > i ? 1 : 0;
        if (row.target() != target) quillaro::app::follow(animator_, row, target, change.animation);
    }
    update();
}

void ReadyBeat::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    auto title = uiFont(30, QFont::DemiBold);
    title.setLetterSpacing(QFont::AbsoluteSpacing, -0.6);
    auto rows = onboarding::readyRows(model_.readyAgents(), keycaps_ ? keycaps_() : std::vector<std::string>{},
                                      !trayShown_ || trayShown_());
    auto font = uiFont(13.5);
    QFontMetricsF metrics(font);
    std::vector<double> textHeights;
    double rowsHeight = 7.0 * (rows.size() - 1);
    for (const auto& row : rows) {
        textHeights.push_back(metrics.boundingRect(QRectF(0, 0, kRowsWidth - kTextLeft, 1000), Qt::TextWordWrap, row.text).height());
        rowsHeight += std::max(28.0, 5 + textHeights.back());
    }
    // Rows that wrap (a long agents line) lift the title and rows into the
    // space under the mascot rather than run into the button.
    double titleHeight = QFontMetricsF(title).height();
    double overflow = 176 + titleHeight + 16 + rowsHeight - (start_->y() - 10);
    double top = 176 - std::clamp(overflow, 0.0, 16.0);

    p.setFont(title);
    p.setPen(Palette::text());
    p.drawText(QRectF(0, top, width(), titleHeight), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("You're all set."));

    double y = top + titleHeight + 16;
    QColor text = Palette::text();
    text.setAlphaF(0.85f);
    for (size_t i = 0; i < rows.size(); ++i) {
        double height = std::max(28.0, 5 + textHeights[i]);
        const auto place = onboarding::readyRowPlace(rows_[i].value(animator_.now()));
        if (place.opacity > 0.001) {
            // Hidden rows keep their place; revealed ones rise, grow from their leading edge and fade in.
            p.save();
            p.setOpacity(place.opacity);
            p.translate(kRowsLeft, y + place.offset + height / 2);
            p.scale(place.scale, place.scale);
            p.translate(0, -height / 2);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgbF(1, 1, 1, 0.07f));
            p.drawEllipse(QRectF(0, 0, 28, 28));
            IconSet::paint(p, rows[i].symbol, QRectF(0, 0, 28, 28), 12, Palette::muted(), QFont::DemiBold);
            p.setFont(font);
            p.setPen(text);
            p.drawText(QRectF(kTextLeft, 5, kRowsWidth - kTextLeft, textHeights[i] + 2), Qt::AlignLeft | Qt::TextWordWrap,
                       rows[i].text);
            p.restore();
        }
        y += height + 7;
    }
}

}  // namespace quillaro::app
