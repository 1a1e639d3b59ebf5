// Small pieces the chat's cards share: plain-text labels in a colour, a
// painted symbol, and the notice's capsule buttons.
#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <functional>

namespace quillaro::app {

namespace ChatCards {

// Always plain text: agent and user words never become markup.
QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent, bool wrap = false);

class Symbol : public QWidget {
public:
    Symbol(QString name, double size, QColor color, QWidget* parent, QFont::Weight weight = QFont::Normal);
    // Turned about its centre, in degrees, asked at every drawing (so it
    // can follow an animation's clock).
    void setRotation(std::function<double()> degrees) { rotation_ = std::move(degrees); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    double size_;
    QColor color_;
    QFont::Weight weight_;
    std::function<double()> rotation_;
};

// A capsule of one colour behind what it holds (a note, the actions of a chat).
class Capsule : public QWidget {
public:
    Capsule(QColor fill, QWidget* parent) : QWidget(parent), fill_(fill) {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor fill_;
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

}  // namespace quillaro::app
