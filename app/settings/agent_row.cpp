#include "app/settings/agent_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "app/kit/command_block.h"
#include "app/kit/fitted_label.h"
#include "app/kit/pill_button.h"
#include "app/kit/qv_switch.h"
#include "app/look/continuous_corners.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/settings/agent_row_text.h"
#include "app/settings/change_preview.h"
#include "app/settings/changing_text.h"
#include "app/settings/fade_in.h"
#include "app/settings/page_label.h"
#include "app/settings/reveal.h"
#include "app/settings/symbol_view.h"

namespace quillaro::app {

namespace {

// The agent's two letters on a faint rounded square.
class Badge : public QWidget {
public:
    explicit Badge(const QString& glyph) : glyph_(glyph) { setFixedSize(30, 30); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, int(0.07 * 255)));
        p.drawPath(continuousRoundedRect(QRectF(rect()), 8));
        p.setPen(Palette::text());
        p.setFont(uiFont(11, QFont::DemiBold));
        p.drawText(rect(), Qt::AlignCenter, glyph_);
    }

private:
    QString glyph_;
};

// An indeterminate spinner; it turns only while it is shown.
class Spinner : public QWidget {
public:
    Spinner() {
        setFixedSize(16, 16);
        timer_.setInterval(50);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            angle_ = (angle_ + 30) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { timer_.start(); }
    void hideEvent(QHideEvent*) override { timer_.stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Palette::muted(), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(rect()).adjusted(2, 2, -2, -2), -angle_ * 16, 270 * 16);
    }

private:
    QTimer timer_;
    int angle_ = 0;
};

// How to turn the agent's own hooks back on. Only Codex has a known switch.
QString hooksOffText(Agent agent) {
    if (agent == Agent::codex) return "In ~/.codex/config.toml, hooks are switched off. Change it to:";
    return "Hooks are switched off in " + displayName(agent) + "'s own settings. Turn them back on there, then:";
}

QColor statusColor(std::optional<ConnectionState> state) {
    if (state == ConnectionState::hooksDisabled || state == ConnectionState::cannotTell) return Palette::amber();
    if (state == ConnectionState::connected) return Palette::green();
    return Palette::muted();
}

void clear(QWidget* widget) {
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

}  // namespace

AgentRow::AgentRow(Agent agent, Callbacks callbacks, const Clock* motion, QWidget* parent)
    : QWidget(parent), agent_(agent), callbacks_(std::move(callbacks)), motion_(motion) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(10, 9, 10, 9);
    header->setSpacing(12);
    header->addWidget(new Badge(AgentRowText::badge(agent)));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(pageLabel(displayName(agent), uiFont(12.5, QFont::Medium), Palette::text()));
    // A new status cross-fades into the old.
    status_ = new ChangingText(uiFont(10.5), 0, Qt::AlignLeft, motion_);
    // When it was last heard from fits one line, cut at its end; a step left
    // to the user wraps in full.
    heard_ = new FittedLabel({}, uiFont(10), Palette::muted(), FittedLabel::Fit::tailCut, 1);
    heard_->setMinimumWidth(0);
    note_ = pageLabel({}, uiFont(10), Palette::amber(), true);
    texts->addWidget(status_);
    texts->addWidget(heard_);
    texts->addWidget(note_);
    header->addLayout(texts);
    header->addStretch(1);
    trailingHolder_ = new QWidget;
    auto* trailing = new QHBoxLayout(trailingHolder_);
    trailing->setContentsMargins(0, 0, 0, 0);
    header->addWidget(trailingHolder_);
    column->addLayout(header);

    // The open part slides 4 points down into place as it fades in.
    detail_ = new Reveal(4, motion_);
    column->addWidget(detail_);
    failure_reveal_ = new Reveal(0, motion_);
    column->addWidget(failure_reveal_);
}

void AgentRow::setInputs(const Inputs& inputs, Date now) {
    const bool rebuild = !built_ || inputs.state != inputs_.state || inputs.expanded != inputs_.expanded ||
                         inputs.plan != inputs_.plan || inputs.reason != inputs_.reason ||
                         inputs.setting != inputs_.setting;
    built_ = true;
    inputs_ = inputs;
    status_->setText(AgentRowText::status(agent_, inputs.state), Motion::snappy);
    status_->setColor(statusColor(inputs.state));
    const bool connected = inputs.state == ConnectionState::connected;
    // Until the agent is heard from, the step still left to the user says what holds it up.
    const auto approval = inputs.heard ? std::nullopt : AgentRowText::approvalStep(agent_, inputs.runningUnheard);
    const std::optional<QString> note = inputs.formatChanged ? std::optional(AgentRowText::formatChanged()) : approval;
    heard_->setVisible(connected && !note);
    note_->setVisible(connected && note);
    if (note) setPageText(note_, *note);
    else heard_->setFullText(AgentRowText::heard(agent_, inputs.heard, now));
    if (rebuild) {
        updateTrailing();
        rebuildDetail();
    }
}

AgentRow::Trailing AgentRow::trailingKind() const {
    if (!inputs_.state) return Trailing::none;
    switch (*inputs_.state) {
        case ConnectionState::connected:
        case ConnectionState::disconnected: return working_ ? Trailing::spinner : Trailing::toggle;
        case ConnectionState::hooksDisabled:
        case ConnectionState::cannotTell: return Trailing::fix;
        case ConnectionState::notInstalled: return Trailing::notInstalled;
    }
    return Trailing::notInstalled;
}

QString AgentRow::fixTitle() const {
    if (inputs_.expanded) return "Hide";
    return inputs_.state == ConnectionState::cannotTell ? "Details" : "Fix";
}

// The switch tells the connection as it is: on only once connected, never
// ahead of the preview's confirm (the row still says "Not connected").
bool AgentRow::switchOn() const { return inputs_.state == ConnectionState::connected; }

void AgentRow::updateTrailing() {
    const Trailing kind = trailingKind();
    if (kind == trailing_) {
        // Same control: the switch slides to its value, the button takes its title.
        if (switch_) switch_->setChecked(switchOn());
        if (fix_) fix_->setText(fixTitle());
        return;
    }
    // A control taking another's place (the spinner, the switch after it) fades in.
    const bool replacing = trailing_.has_value() && isVisible();
    trailing_ = kind;
    auto* layout = trailingHolder_->layout();
    switch_ = nullptr;
    fix_ = nullptr;
    while (QLayoutItem* item = layout->takeAt(0)) {
        QWidget* widget = item->widget();
        delete item;
        if (widget) clear(widget);
    }
    switch (kind) {
        case Trailing::none: break;
        case Trailing::spinner: layout->addWidget(new Spinner); break;
        case Trailing::toggle:
            switch_ = new QVSwitch(switchOn(), nullptr, motion_);
            // The switch only opens the preview: it shows the state again and asks the page.
            connect(switch_, &QAbstractButton::clicked, this, [this] {
                switch_->setChecked(switchOn());
                callbacks_.toggleExpanded();
            });
            layout->addWidget(switch_);
            break;
        case Trailing::fix:
            fix_ = new PillButton(fixTitle(), PillButton::Kind::secondary());
            connect(fix_, &QAbstractButton::clicked, this, [this] { callbacks_.toggleExpanded(); });
            layout->addWidget(fix_);
            break;
        case Trailing::notInstalled: {
            QColor faded = Palette::muted();
            faded.setAlphaF(0.7f);
            layout->addWidget(pageLabel("Not installed", uiFont(10.5), faded));
            break;
        }
    }
    if (replacing && layout->count()) fadeIn(layout->itemAt(0)->widget(), Motion::snappy, motion_);
}

void AgentRow::rebuildDetail() {
    const bool open = inputs_.expanded && inputs_.state && inputs_.state != ConnectionState::notInstalled;
    // Built before the row is first laid out it just shows; after that it unfolds with the page's spring.
    const std::optional<Animation> motion = isVisible() ? std::optional(Motion::move) : std::nullopt;
    if (!open) {
        detail_->setContent(nullptr, motion);
        return;
    }
    auto* holder = new QWidget;
    auto* margins = new QVBoxLayout(holder);
    margins->setContentsMargins(10, 0, 10, 12);
    margins->addWidget(makeDetail());
    // Only a row that opens unfolds; one whose plan arrived while open swaps its content.
    detail_->setContent(holder, detail_->isOpen() ? std::nullopt : motion);
}

QWidget* AgentRow::makeDetail() {
    const bool connecting = inputs_.state == ConnectionState::disconnected;
    const bool unknown = inputs_.state == ConnectionState::cannotTell;
    if (inputs_.state == ConnectionState::hooksDisabled || unknown) {
        auto* detail = new QWidget;
        auto* layout = new QVBoxLayout(detail);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        // The core's sentence names the file, the setting or the fault.
        const QString why = !inputs_.reason.isEmpty() ? inputs_.reason : hooksOffText(agent_);
        auto* text = pageLabel(why, uiFont(11), Palette::muted(), true);
        text->setObjectName("text");
        layout->addWidget(text);
        // The lines of the agent's own file, not a command to run.
        if (!inputs_.setting.isEmpty())
            layout->addWidget(new CommandBlock(inputs_.setting, nullptr, nullptr, CommandBlock::Kind::fileLines));
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto* changed = new PillButton(unknown ? "Check again" : "I've changed it", PillButton::Kind::primary());
        connect(changed, &QAbstractButton::clicked, this, [this] {
            callbacks_.recheck();
            callbacks_.toggleExpanded();
        });
        buttons->addWidget(changed);
        layout->addLayout(buttons);
        return detail;
    }
    if (const auto* preview = std::get_if<HookChangePreview>(&inputs_.plan)) {
        const ConnectionState target = connecting ? ConnectionState::connected : ConnectionState::disconnected;
        auto* change = new ChangePreview(*preview, [this, target] { runThen(target); }, [this] { callbacks_.toggleExpanded(); });
        const auto approval = connecting ? AgentRowText::approvalStep(agent_) : std::nullopt;
        if (!approval) return change;
        // Connecting is not the last step: said before the user connects.
        auto* detail = new QWidget;
        auto* layout = new QVBoxLayout(detail);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        auto* step = pageLabel(*approval, uiFont(10.5), Palette::amber(), true);
        step->setObjectName("approval");
        layout->addWidget(step);
        layout->addWidget(change);
        return detail;
    }
    const auto* error = std::get_if<QString>(&inputs_.plan);
    auto* label = error ? pageLabel(*error, uiFont(10.5), Palette::amber(), true)
                        : pageLabel("Reading the settings file\u2026", uiFont(10.5), Palette::muted(), true);
    label->setObjectName("text");
    return label;
}

void AgentRow::runThen(ConnectionState target) {
    working_ = true;
    failure_.clear();
    failure_reveal_->setContent(nullptr, Motion::snappy);
    updateTrailing();
    QPointer<AgentRow> self(this);
    callbacks_.commit(target, [self](Outcome outcome) {
        if (!self) return;
        self->working_ = false;
        if (outcome == Outcome::failed) {
            self->failure_ = AgentRowText::failure(self->agent_);
            auto* note = symbolNote("exclamationmark.triangle.fill", self->failure_, 10.5, Palette::amber());
            note->layout()->setContentsMargins(10, 0, 10, 10);
            self->failure_reveal_->setContent(note, Motion::snappy);
        }
        self->updateTrailing();
    });
}

QString AgentRow::statusText() const { return status_->text(); }

QString AgentRow::heardText() const {
    if (note_->isVisibleTo(this)) return pageText(note_);
    return heard_->isVisibleTo(this) ? heard_->fullText() : QString();
}

QString AgentRow::failureText() const { return failure_; }

// The open part's own widget, inside its margins; none while closed or closing.
static QWidget* shownDetail(const Reveal* reveal) {
    if (!reveal->isOpen() || !reveal->content()) return nullptr;
    auto* item = reveal->content()->layout()->itemAt(0);
    return item ? item->widget() : nullptr;
}

ChangePreview* AgentRow::preview() const {
    QWidget* shown = shownDetail(detail_);
    if (auto* preview = dynamic_cast<ChangePreview*>(shown)) return preview;
    // Codex's sits under the step still left after connecting.
    for (QObject* child : shown ? shown->children() : QObjectList{})
        if (auto* preview = dynamic_cast<ChangePreview*>(child)) return preview;
    return nullptr;
}

QString AgentRow::detailText() const {
    QWidget* detail = shownDetail(detail_);
    auto* text = detail ? (detail->objectName() == "text" ? qobject_cast<QLabel*>(detail)
                                                         : detail->findChild<QLabel*>("text", Qt::FindDirectChildrenOnly))
                        : nullptr;
    return text ? pageText(text) : QString();
}

}  // namespace quillaro::app
