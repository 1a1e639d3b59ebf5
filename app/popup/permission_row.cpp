#include "app/popup/permission_row.h"

#include <QPainter>

#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/popup/permission_request.h"
#include "app/popup/spotlight_layout.h"

using namespace quillaro::app;

namespace {

constexpr double leading = 14.4;
constexpr double handle = 28.8;  // the mascot's slot of the bar
constexpr double spacing = 10.8;
constexpr double trailing = 9;
constexpr double minGap = 5.4;
constexpr double lineGap = 0.9;

QFont titleFont() { return uiFont(13.5, QFont::DemiBold); }
QFont commandFont() { return monoFont(12.15); }
QFont detailFont(bool risky) { return uiFont(9.45, risky ? QFont::Medium : QFont::Normal); }

const QString kRun = QStringLiteral("Run ");
const QString kAsk = QStringLiteral("?");

}  // namespace

PermissionRow::PermissionRow(PopupModel& model, QWidget* parent, const quillaro::Clock* clock)
    : QWidget(parent), model_(model),
      deny_(new RequestButton(QStringLiteral("Deny"), QStringLiteral("D"), RequestButton::Style::quiet, this, clock)),
      allow_(new RequestButton(QStringLiteral("Allow"), QStringLiteral("⏎"), RequestButton::Style::allow, this, clock)) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(SpotlightLayout::bar.size().toSize());
    connect(deny_, &QAbstractButton::clicked, this, [this] { model_.answer(false); });
    connect(allow_, &QAbstractButton::clicked, this, [this] { model_.allowPressed(); });
    connect(&model_, &PopupModel::changed, this, &PermissionRow::refresh);
    refresh();
}

void PermissionRow::setScheme(ColorScheme scheme) {
    theme_ = SpotTheme{scheme};
    deny_->setScheme(scheme);
    allow_->setScheme(scheme);
    update();
}

double PermissionRow::textRight() const { return deny_->x() - spacing - minGap; }

void PermissionRow::refresh() {
    // Without a request the row keeps what it showed; the bar hides it.
    const auto chat = model_.permission();
    if (!chat) return;
    const PermissionRequest request(*chat);
    risky_ = request.risk.has_value();
    isCommand_ = request.isCommand;

    allow_->setTitle(model_.armed() ? QStringLiteral("Sure?") : QStringLiteral("Allow"));
    allow_->setStyle(risky_ ? RequestButton::Style::danger : RequestButton::Style::allow);
    const double centreY = height() / 2.0;
    const double allowX = width() - trailing - allow_->width();
    allow_->move(int(std::lround(allowX + model_.shake())), int(std::lround(centreY - allow_->height() / 2.0)));
    deny_->move(int(std::lround(allowX - spacing - deny_->width())), int(std::lround(centreY - deny_->height() / 2.0)));

    const double left = leading + handle + spacing;
    const double room = textRight() - left;
    bool cut = false;
    if (isCommand_) {
        const QFontMetricsF title(titleFont());
        const double commandRoom = room - title.horizontalAdvance(kRun) - title.horizontalAdvance(kAsk);
        const QFontMetricsF mono(commandFont());
        // Only the command gives way: the note says lines are hidden.
        note_ = request.moreNote;
        const double lineRoom = commandRoom - mono.horizontalAdvance(note_);
        command_ = request.commandLine;
        if (mono.horizontalAdvance(command_) > lineRoom) {
            command_ = mono.elidedText(request.commandLine, Qt::ElideMiddle, lineRoom);
            cut = true;
        }
    } else {
        note_.clear();
        const QString whole = request.title(*chat);
        command_ = QFontMetricsF(titleFont()).elidedText(whole, Qt::ElideMiddle, room);
    }
    // What the row cannot show whole must be read before it is allowed.
    model_.setCommandShownCut(cut);
    shortened_ = cut || request.cut;
    detail_ = request.detail(*chat, model_.armed(), shortened_);
    setToolTip(shortened_ ? request.title(*chat) : QString());
    update();
}

QString PermissionRow::shownTitle() const { return isCommand_ ? kRun + command_ + note_ + kAsk : command_; }

void PermissionRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFontMetricsF title(titleFont());
    const QFontMetricsF detail(detailFont(risky_));
    const double block = title.height() + lineGap + detail.height();
    const double top = (height() - block) / 2;
    const double baseline = top + title.ascent();
    double x = leading + handle + spacing;

    p.setPen(theme_.primaryText());
    if (isCommand_) {
        p.setFont(titleFont());
        p.drawText(QPointF(x, baseline), kRun);
        x += title.horizontalAdvance(kRun);
        p.setFont(commandFont());
        p.drawText(QPointF(x, baseline), command_ + note_);
        x += QFontMetricsF(commandFont()).horizontalAdvance(command_ + note_);
        p.setFont(titleFont());
        p.drawText(QPointF(x, baseline), kAsk);
    } else {
        p.setFont(titleFont());
        p.drawText(QPointF(x, baseline), command_);
    }

    const double left = leading + handle + spacing;
    p.setFont(detailFont(risky_));
    p.setPen(risky_ ? Palette::red() : theme_.secondaryText());
    const QString line = detail.elidedText(detail_, Qt::ElideRight, textRight() - left);
    p.drawText(QPointF(left, top + title.height() + lineGap + detail.ascent()), line);
}
