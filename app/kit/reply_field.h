// The one-line text entry of the floating panels (the sessions search field,
// the settings fields). The panels do not take the keyboard when shown, so
// the field makes itself the place keys go: a click into it activates its
// panel, and a field set to autofocus takes the keyboard whenever its panel
// becomes active. It keeps its text on one line, reports Return and the
// arrow keys to its owner, and can serve as a handle that moves its panel.
#pragma once

#include <QLineEdit>
#include <QPointer>
#include <functional>

#include "app/kit/click_or_drag.h"
#include "app/kit/text_input_rules.h"

namespace quillaro::app {

class ReplyField : public QLineEdit {
    Q_OBJECT
public:
    // Fixed for the field's life.
    struct Setup {
        bool mono = false;      // the fixed-width font at 11.5 px, whatever fontSize says
        double fontSize = 13;   // pixels
        bool autofocus = false; // take the keyboard whenever the window becomes active
    };

    explicit ReplyField(const Setup& setup, QWidget* parent = nullptr);

    // The owner's text: written into the field only when it differs, so an
    // unchanged update leaves the caret and selection alone.
    void setBoundText(const QString& text);
    // The hint shown while the field is empty; also its accessible name.
    void setPlaceholder(const QString& placeholder);
    void setTextColor(const QColor& color);
    void setPlaceholderColor(const QColor& color);
    void setSubmitsEmpty(bool submitsEmpty) { submitsEmpty_ = submitsEmpty; }
    // Receives the arrow keys; returns true when it took the key.
    void setOnMove(std::function<bool(FieldMove)> onMove) { onMove_ = std::move(onMove); }
    // A press-and-drag that starts on the field moves its window.
    void setDragsWindow(bool dragsWindow, std::function<void()> onDragStart = {});

signals:
    // After every edit by the user, with line breaks already flattened.
    void boundTextChanged(const QString& text);
    // The user clicked into the field.
    void activated();
    // Return was accepted.
    void submitted();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void userEdited(const QString& text);
    void watchWindow();
    void focusNow();

    bool autofocus_;
    bool submitsEmpty_ = false;
    std::function<bool(FieldMove)> onMove_;
    bool dragsWindow_ = false;
    std::function<void()> onDragStart_;
    ClickOrDrag press_;
    QPointer<QWidget> watchedWindow_;
};

}  // namespace quillaro::app
