// EndedNotice: the card at the foot of a chat that cannot simply take a reply
// now, or that has ended: why, and the buttons that lead on.
#pragma once

#include <QWidget>

#include <functional>

#include "app/store/continue_plan.h"
#include "app/store/view_types.h"

namespace quillaro::app {

class EndedNotice : public QWidget {
public:
    EndedNotice(const quillaro::app::Session& session, quillaro::app::ContinuePlan plan, bool saved,
                std::function<void()> openApp, std::function<void()> connect, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool saved_;
};

}  // namespace quillaro::app
