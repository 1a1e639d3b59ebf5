/*
 * Lays out and paints the agents step and keeps it in line with the onboarding model. Clicks go to
 * the model; its changes come back through follow(), which starts the matching animation and then
 * has refresh() read every tile's state and both button slots anew. The animator's frames move
 * tiles and buttons to the values of that moment, while the note's fade is read at paint time. The
 * last right slot is kept, because its difference from the new one decides how the right button
 * moves.
 */
#include "app/onboarding/agents_beat.h"

#include <QPainter>

#include "app/kit/icon_set.h"
#include "app/look/fonts.h"
#include "app/look/palette.h"
#include "app/look/whole_paths.h"
#include "app/onboarding/beat_motion.h"
#include "app/onboarding/onboarding_rules.h"
#include "core/connections/connection_manager.h"

namespace quillaro::app {

namespace {

// Where the visible tiles begin. Their widgets carry 16 points of headroom and so are placed at
// 96.
constexpr int kTileTop = 112;
constexpr int kTileGap = 4;
constexpr int kRowSide = 30, kRowTop = 14, kRowBottom = 28, kButtonHeight = 42;
constexpr double kNoteTop = 276, kNoteSide = 36, kNoteGap = 8;
constexpr double kButtonFrom = 0.9;
const QString kNote = QStringLiteral(
    "Quillaro adds a small hook to each agent's settings and saves a backup first. Nothing leaves this computer.");

}  // namespace

// The shake starts at three swings per failure already counted, so failures from before this view
// existed are not played again. With 2 counted it rests at 6, and the next failure runs it from 6
// to 9.
AgentsBeat::AgentsBeat(OnboardingModel& model, Mascot::Sources faces, const Clock* clock, QWidget* parent)
    : QWidget(parent), model_(model), animator_(this, clock), note_(model.revealDone()), shake_(3.0 * model.shakes()) {
    resize(int(onboarding::cardSize(OnboardingStep::agents).width()), int(onboarding::cardSize(OnboardingStep::agents).height()));
    for (auto agent : kAllAgents) {
        auto* tile = new AgentTile(agent, static_cast<int>(agent), faces, clock, this);
        connect(tile, &QAbstractButton::clicked, this, [this, agent] { model_.connect(agent); });
        // The kind's value is the index, and tile() looks it up the same way, so the kinds must
        // stay within 0 to 3 for the four places.
        tiles_[static_cast<size_t>(agent)] = tile;
    }
    left_ = new ObButton(QString(), onboarding::ButtonStyle::quiet, this);
    right_ = new ObButton(QString(), onboarding::ButtonStyle::primary, this);
    right_->hide();  // an empty slot until the beat's buttons give it a title
    leaving_ = new ObButton(QString(), onboarding::ButtonStyle::primary, this);
    leaving_->setAttribute(Qt::WA_TransparentForMouseEvents);
    leaving_->setFocusPolicy(Qt::NoFocus);
    leaving_->hide();
    auto moveOn = [this] {
        model_.press();
        model_.go(OnboardingStep::shortcut);
    };
    connect(left_, &QAbstractButton::clicked, this, moveOn);
    // What the press does is decided when it happens, from the slot shown then: one button serves
    // both to connect all found agents and to move on.
    connect(right_, &QAbstractButton::clicked, this, [this, moveOn] {
        if (rightSlot_ && rightSlot_->connects) model_.connectAllFound();
        else moveOn();
    });
    connect(&animator_, &Animator::frame, this, [this] {
        placeTiles();
        placeButtons();
    });
    // Comes last because it writes to the tiles and all three buttons, and without animation, so
    // the step opens in the model's present state.
    refresh(false);
}

ObButton* AgentsBeat::primary() const { return right_->isHidden() ? nullptr : right_; }

void AgentsBeat::follow(const OnboardingChange& change) {
    using Field = OnboardingChange::Field;
    // The note fades in over 0.4 but goes at once when the reveal is undone.
    if (change.field == Field::revealDone)
        quillaro::app::follow(animator_, note_, model_.revealDone() ? 1 : 0,
                 model_.revealDone() ? std::optional(Animation::easeOut(0.4)) : std::nullopt);
    // Each failure swings every failed tile three times and ends at rest.
    if (change.field == Field::shakes) animator_.animate(shake_, 3.0 * model_.shakes(), Animation::linear(0.4));
    // The ring fills with the animation the model gives its progress.
    if (change.field == Field::progress && change.agent)
        tile(*change.agent)->setProgress(model_.progress(*change.agent), change.animation);
    // Runs for any change, whatever its field. A reset jumps, and only then does refresh() also
    // set each ring's progress, which otherwise comes with its own change.
    refresh(change.field != Field::reset);
}

void AgentsBeat::refresh(bool animated) {
    bool connecting = false;
    for (auto agent : kAllAgents) {
        tile(agent)->show(model_.bot(agent), model_.failed(agent), model_.gaze(), animated);
        if (!animated) tile(agent)->setProgress(model_.progress(agent), std::nullopt);
        connecting = connecting || model_.bot(agent) == BotState::connecting;
    }
    auto buttons = onboarding::agentsSlots(model_.foundAgents(), model_.connectedAgents(), connecting, model_.revealDone());
    // The left button comes and goes without a transition of its own.
    left_->setVisible(buttons.left.has_value());
    if (buttons.left) {
        left_->setText(buttons.left->title);
        left_->setStyle(buttons.left->style);
        left_->setEnabled(buttons.left->enabled);
    }
    showRight(buttons.right, animated);
    placeTiles();
    placeButtons();
    update();
}

// Compares the wanted slot with the one on show, so rightSlot_ must keep the old value until the
// transition is chosen. Nothing happens when they are equal, which lets refresh() call this on
// every change without restarting an animation.
void AgentsBeat::showRight(const Slot& slot, bool animated) {
    if (slot == rightSlot_) return;
    const std::optional<Animation> land = animated ? std::optional(Motion::land) : std::nullopt;
    // The same button means the same action and the same way of coming in; title, style and
    // enabled may differ.
    const bool sameButton = slot && rightSlot_ && slot->connects == rightSlot_->connects &&
                            slot->scalesIn == rightSlot_->scalesIn;
    if (sameButton) {
        // A new title (another count): the row moves to its width.
        if (slot) quillaro::app::follow(animator_, rightWidth_, ObButton::widthFor(slot->title, slot->style), land);
    } else {
        // The button that goes shrinks toward 0.9 and fades where it stood, if it came so.
        if (rightSlot_ && rightSlot_->scalesIn && animated) {
            leaving_->setText(rightSlot_->title);
            leaving_->setStyle(rightSlot_->style);
            leaving_->setEnabled(rightSlot_->enabled);
            // right_ still stands at its old place here, since placeButtons() runs only after this
            // method.
            leaving_->setGeometry(right_->geometry());
            leaving_->show();
            // Set to 1 first, so a button leaving while an earlier one still fades starts from
            // full size.
            animator_.set(leavingIn_, 1);
            animator_.animate(leavingIn_, 0, Motion::land);
        }
        // A different button takes its own width at once; only a changed title slides from one
        // width to another.
        if (slot) animator_.set(rightWidth_, ObButton::widthFor(slot->title, slot->style));
        const bool scales = slot && slot->scalesIn && animated;
        animator_.set(rightIn_, scales ? 0 : 1);
        if (scales) animator_.animate(rightIn_, 1, Motion::land);
    }
    rightSlot_ = slot;
    right_->setVisible(slot.has_value());
    if (!slot) return;
    right_->setText(slot->title);
    right_->setStyle(slot->style);
    right_->setEnabled(slot->enabled);
}

// Both buttons stand 70 points above the bottom edge (28 of margin and 42 of height). The right
// one keeps its right edge 30 points from the side, so an animated width moves only its left edge.
void AgentsBeat::placeButtons() {
    const double now = animator_.now();
    const int top = height() - kRowBottom - kButtonHeight;
    left_->setGeometry(kRowSide, top, left_->sizeHint().width(), kButtonHeight);
    if (rightSlot_) {
        const int w = static_cast<int>(std::lround(rightWidth_.value(now)));
        right_->setGeometry(width() - kRowSide - w, top, w, kButtonHeight);
        right_->setShown(rightIn_.value(now), kButtonFrom);
    }
    if (!leaving_->isHidden()) {
        if (leavingIn_.moving(now)) leaving_->setShown(leavingIn_.value(now), kButtonFrom);
        else leaving_->hide();
    }
}

// The row is 4 × 138 + 3 × 4 = 564 points wide and centred. The shake is added to a failed tile's
// own position and not to x, so its neighbours stay put.
void AgentsBeat::placeTiles() {
    int rowWidth = 4 * AgentTile::kSize.width() + 3 * kTileGap;
    int x = (width() - rowWidth) / 2;
    double offset = onboarding::shakeOffset(shake_.value(animator_.now()));
    for (auto agent : kAllAgents) {
        int shift = model_.failed(agent) ? static_cast<int>(std::lround(offset)) : 0;
        tile(agent)->move(x + shift, kTileTop - AgentTile::kHeadroom);
        x += AgentTile::kSize.width() + kTileGap;
    }
    // The note's opacity is read in paintEvent(), so the frame handler needs this repaint for the
    // fade to advance.
    update();
}

AgentsBeat::Note AgentsBeat::note() const {
    // Codex runs no hook until it is approved there: said once it is
    // connected, until it is heard from. "/hooks", the command to type,
    // stays whole on its line.
    Note note;
    if (model_.codexAwaitsTrust()) note.codex = keepPathsWhole(QString::fromUtf8(ConnectionManager::kCodexNote));
    // Font and width must match those in paintEvent(): there the text also gets the width less 92
    // points. If they differ, lines wrap differently and the measured heights no longer fit.
    const QFontMetrics metrics(uiFont(11.5));
    const int textWidth = int(width() - 2 * kNoteSide - 20);
    const auto linesHeight = [&](const QString& text) {
        return text.isEmpty() ? 0 : metrics.boundingRect(QRect(0, 0, textWidth, 1000), Qt::TextWordWrap, text).height();
    };
    note.heights = {linesHeight(kNote), linesHeight(note.codex)};
    return note;
}

// Both notes wrap to the lines they need below the tiles; a second note
// makes the card taller rather than lift the first toward the tiles.
int AgentsBeat::cardHeight() const {
    const Note note = this->note();
    const double block = note.heights.first + (note.codex.isEmpty() ? 0 : kNoteGap + note.heights.second);
    // Without the notes this is 276 + 14 + 42 + 28 = 360. Notes of 30 and 15 points add 30 + 8 +
    // 15 = 53, which asks for 413.
    const double needed = kNoteTop + block + kRowTop + kButtonHeight + kRowBottom;
    return std::max(int(onboarding::cardSize(OnboardingStep::agents).height()), int(std::ceil(needed)));
}

// The button row hangs from the bottom edge, so a card grown for a second note must move it at
// once, not at the next frame.
void AgentsBeat::resizeEvent(QResizeEvent*) { placeButtons(); }

void AgentsBeat::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    auto title = uiFont(21, QFont::DemiBold);
    title.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    p.setFont(title);
    p.setPen(Palette::text());
    p.drawText(QRectF(98, 38, width() - 98, 28), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Meet your agents"));
    p.setFont(uiFont(12.5));
    p.setPen(Palette::muted());
    p.drawText(QRectF(98, 69, width() - 98, 18), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("Connect the ones you use. Quillaro never signs in to anything."));

    const double shown = note_.value(animator_.now());
    // An unseen note is skipped before its text is measured.
    if (shown > 0.001) {
        p.setOpacity(std::clamp(shown, 0.0, 1.0));
        p.setFont(uiFont(11.5));
        const Note note = this->note();
        const double textLeft = kNoteSide + 20, textWidth = width() - kNoteSide - textLeft, top = kNoteTop;
        const double noteHeight = note.heights.first;
        IconSet::paint(p, QStringLiteral("lock.shield"), QRectF(kNoteSide, top, 14, 16), 11.5, Palette::muted());
        p.drawText(QRectF(textLeft, top, textWidth, noteHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, kNote);
        if (!note.codex.isEmpty()) {
            p.setPen(Palette::amber());
            p.drawText(QRectF(textLeft, top + noteHeight + kNoteGap, textWidth, note.heights.second),
                       Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, note.codex);
        }
    }
}

}  // namespace quillaro::app
