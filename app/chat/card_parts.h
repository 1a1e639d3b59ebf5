// Small pieces the chat's cards share: plain-text labels in a colour, a
// painted symbol, and the notice's capsule buttons.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace ChatCards {

// Always plain text: agent and user words never become markup.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent, bool wrap = false);

class Symbol : public QWidget {
public:
    Symbol(QString name, double size, QColor color, QWidget* parent);
    // Turned about its centre, in degrees.
    void setRotation(double degrees) { rotation_ = degrees; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    double size_;
    QColor color_;
    double rotation_ = 0;
};

// A 28 px capsule of a symbol and a title; prominent is black on cream.
class CapsuleButton : public QAbstractButton {
public:
    CapsuleButton(QString symbol, const QString& title, bool prominent, QWidget* parent);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    bool prominent_;
};

QColor withAlpha(QColor color, double alpha);

}  // namespace ChatCards
