// One symbol of the icon set on its own, at a glyph size and colour.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

namespace quillaro::app {

class SymbolView : public QWidget {
public:
    SymbolView(const QString& symbol, double size, const QColor& color, QFont::Weight weight = QFont::Normal,
               QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    double size_;
    QColor color_;
    QFont::Weight weight_;
};

// A symbol and a wrapping text beside it, top-aligned: the pages' notes and warnings.
QWidget* symbolNote(const QString& symbol, const QString& text, double size, const QColor& color,
                    QWidget* parent = nullptr);

}  // namespace quillaro::app
