// The bar above a panel page: a back button and the page's title on one
// 40-point line, then a hairline.
#pragma once

#include <QWidget>

#include <functional>

namespace quillaro::app {

class SubpageBar : public QWidget {
public:
    SubpageBar(const QString& title, std::function<void()> back, QWidget* parent = nullptr);
};

}  // namespace quillaro::app
