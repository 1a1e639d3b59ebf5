// A key cap: a short key name on a tiny rounded plate, at least 16 px square,
// widening for longer names. The pill button draws one after its title.
#pragma once

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

class QPainter;

namespace quillaro::app {

class KeyHint : public QWidget {
public:
    // onDark: the hint sits on a dark surface (light text on a faint light plate).
    KeyHint(const QString& text, bool onDark, QWidget* parent = nullptr);

    void setText(const QString& text);
    QSize sizeHint() const override;

    static QSizeF sizeFor(const QString& text);
    // Paints the plate and the key name into `box`.
    static void paint(QPainter& painter, const QRectF& box, const QString& text, bool onDark);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    bool onDark_;
};

// An in-app key written with ⌘ as the desktop reads it: "⌘H" → "Ctrl+H".
// (The global shortcut's hint keeps the labels of its own model.)
QString inAppKeyHint(const QString& hint);

}  // namespace quillaro::app
