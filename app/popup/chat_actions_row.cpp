#include "app/popup/chat_actions_row.h"

#include <QEvent>

#include <cmath>

#include "app/kit/confirm_pill.h"
#include "app/look/palette.h"

namespace quillaro::app {

ChatActionsRow::ChatActionsRow(PopupModel& model, QWidget* parent, const quillaro::Clock* clock)
    : QWidget(parent), model_(model), clock_(clock) {
    setAttribute(Qt::WA_TranslucentBackground);
    // The remove key presses the chat's Remove pill: the same two steps as a
    // click. Pressed before the row has come in, it arms the pill the row will show.
    connect(&model_, &PopupModel::removePressed, this, [this](const Session& chat) {
        setChat(chat, scheme_);
        for (size_t i = 0; i < actions_.size(); ++i)
            if (actions_[i].kind == ChatAction::Kind::remove) pills_[i]->click();
    });
}

void ChatActionsRow::setChat(const Session& chat, ColorScheme scheme) {
    const auto actions = model_.chatActions(chat);
    const bool same = chat_ && chat_->id == chat.id && actions == actions_ && scheme == scheme_;
    chat_ = chat;
    if (same) return;
    actions_ = actions;
    scheme_ = scheme;
    // A pill may be running its own click: it goes once that is over.
    for (auto* pill : pills_) {
        pill->hide();
        pill->deleteLater();
    }
    pills_.clear();
    const SpotTheme theme{scheme};
    for (const ChatAction& action : actions_) {
        ConfirmPill::Look look{action.symbol, action.title, action.confirmTitle,
                               action.red ? Palette::red() : theme.secondaryText(), action.help, false};
        auto* pill = new ConfirmPill(
            look,
            [this, kind = action.kind] {
                if (!chat_) return;
                const Session target = *chat_;
                switch (kind) {
                    case ChatAction::Kind::stop: model_.stopChat(target); break;
                    case ChatAction::Kind::end: model_.endChat(target); break;
                    case ChatAction::Kind::remove: model_.removeChat(target); break;
                }
            },
            this, nullptr, clock_);
        pill->show();
        pills_.push_back(pill);
    }
    relayout();
}

bool ChatActionsRow::event(QEvent* event) {
    // An arming pill asks for its new width.
    if (event->type() == QEvent::LayoutRequest) relayout();
    return QWidget::event(event);
}

QSize ChatActionsRow::sizeHint() const {
    double width = 0, height = 0;
    for (auto* pill : pills_) {
        width += pill->sizeHint().width();
        height = std::max(height, double(pill->sizeHint().height()));
    }
    if (pills_.size() > 1) width += spacing * double(pills_.size() - 1);
    return {int(std::ceil(width)), int(std::ceil(height))};
}

void ChatActionsRow::relayout() {
    // Centred on one line; an arming pill widens and pushes the others along.
    const QSize size = sizeHint();
    const bool changed = size != this->size();
    resize(size);
    double x = 0;
    for (auto* pill : pills_) {
        const QSize hint = pill->sizeHint();
        pill->setGeometry(int(std::lround(x)), int(std::lround((size.height() - hint.height()) / 2.0)), hint.width(),
                          hint.height());
        x += hint.width() + spacing;
    }
    if (changed) emit sizeChanged();
}

}  // namespace quillaro::app
