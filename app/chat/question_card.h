// QuestionCard: an agent's question with its options. An option answers
// once, and shows as sent only when the reply really went out; while it
// did not, the options stay open for another try.
#pragma once

#include <QWidget>

#include <functional>
#include <optional>

#include "app/chat/chat_row.h"

class QAbstractButton;

namespace quillaro::app {

class QuestionCard : public QWidget {
public:
    struct Model {
        QString agent;  // display name
        QString title;
        quillaro::AgentQuestion question;
        QString time;
        bool canAnswer = false;
        std::optional<QString> answered;
    };
    // `answer` returns whether the reply was sent.
    QuestionCard(Model model, std::function<bool(const QString&)> answer, std::function<void()> openApp,
                 QWidget* parent = nullptr);

    const std::optional<QString>& sent() const { return sent_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void choose(const QString& option);
    void refresh();

    Model model_;
    std::function<bool(const QString&)> answer_;
    std::optional<QString> sent_;
    std::vector<QAbstractButton*> options_;
    QWidget* footer_ = nullptr;
    std::function<void()> openApp_;
};

}  // namespace quillaro::app
