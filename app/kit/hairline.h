// The one-point separator of the panel's pages: white at 7 %.
#pragma once

#include <QWidget>

namespace quillaro::app {

class Hairline : public QWidget {
public:
    explicit Hairline(bool vertical, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillaro::app
