// The small controls of the settings page: the shortcut button (key caps,
// or "Press keys…" while recording), the dashed "Add" capsule, the capsule
// around a new reply's field, a plain text button and one item of the alert
// colour legend.
#pragma once

#include <QColor>
#include <QStringList>

#include "app/kit/pressable_button.h"

namespace quillaro::app {

class ShortcutButton : public PressableButton {
public:
    explicit ShortcutButton(QWidget* parent = nullptr);
    void setShown(const QStringList& keycaps, bool recording);
    bool recording() const { return recording_; }
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    QStringList keycaps_;
    bool recording_ = false;
};

class AddButton : public PressableButton {
public:
    explicit AddButton(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, double hover) override;
};

// A field on a capsule of white at 6 %, 8 points in from its ends, 24 high:
// the field is 110 × 18 and scrolls its text inside, clear of the ends.
class FieldCapsule : public QWidget {
public:
    static constexpr QSize kField{110, 18};
    static constexpr int kSide = 8;

    explicit FieldCapsule(QWidget* field, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A title without chrome, in one font and colour; drawn faded when disabled.
class TextButton : public PressableButton {
public:
    TextButton(const QString& title, const QFont& font, const QColor& color, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    QFont font_;
    QColor color_;
};

// A glowing dot in the alert's colour and its name; a click previews the alert.
class LegendItem : public PressableButton {
public:
    LegendItem(const QString& label, const QColor& color, QWidget* parent = nullptr);
    // Drawn at 40 % while the pointer highlight is off.
    void setDimmed(bool dimmed);
    QSize sizeHint() const override;

protected:
    void paintContent(QPainter& painter, double hover) override;

private:
    QColor color_;
    bool dimmed_ = false;
};

}  // namespace quillaro::app
