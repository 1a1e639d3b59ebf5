// The permission wait in whole minutes, 1 to 10: minus, "<m> min", plus on
// a faint capsule. It shows the store's value and changes only the store's.
#pragma once

#include <QWidget>

#include <functional>

#include "core/base/clock.h"

namespace quillaro::app {

class ChangingText;
class IconButton;

class MinutesStepper : public QWidget {
public:
    static constexpr int kLeast = 1, kMost = 10;

    explicit MinutesStepper(std::function<void(int minutes)> change, const quillaro::Clock* clock = nullptr,
                            QWidget* parent = nullptr);
    // The value's change: its digits roll on, whichever way they go.
    const ChangingText* value() const { return value_; }
    void setMinutes(int minutes);
    QString valueText() const;
    IconButton* minus() const { return minus_; }
    IconButton* plus() const { return plus_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void(int)> change_;
    int minutes_ = kLeast;
    IconButton* minus_;
    ChangingText* value_;
    IconButton* plus_;
};

}  // namespace quillaro::app
