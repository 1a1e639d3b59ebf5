// The capsule button with a short title and, optionally, a key hint after it:
// primary (cream), secondary (a faint pill for the dark surfaces) or tinted
// with the caller's colour. 30 px high; its width follows its content. The
// fill brightens at once under the pointer; a press shrinks it to 0.96.
// A disabled pill is drawn at 40 % opacity and does not react.
#pragma once

#include <QColor>
#include <optional>

#include "app/kit/pressable_button.h"

namespace quillaro::app {

class PillButton : public PressableButton {
public:
    struct Kind {
        enum class Look { tinted, primary, secondary };
        Look look;
        QColor tint;  // for tinted only

        static Kind tinted(QColor color) { return {Look::tinted, color}; }
        static Kind primary() { return {Look::primary, {}}; }
        static Kind secondary() { return {Look::secondary, {}}; }
    };

    PillButton(const QString& title, Kind kind, std::optional<QString> hint = std::nullopt, QWidget* parent = nullptr,
               const quillaro::Clock* clock = nullptr);

    void setTitle(const QString& title);
    void setKind(Kind kind);
    void setHint(std::optional<QString> hint);
    const std::optional<QString>& hint() const { return hint_; }

    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    Kind kind_;
    std::optional<QString> hint_;
};

}  // namespace quillaro::app
