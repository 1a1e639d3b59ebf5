// The heading at the top of a page, with an optional line of explanation under it.
#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace quillaro::app {

class PageTitle : public QWidget {
public:
    PageTitle(const QString& title, std::optional<QString> detail, QWidget* parent = nullptr);
    QLabel* title() const { return title_; }
    QLabel* detail() const { return detail_; }

private:
    QLabel* title_;
    QLabel* detail_ = nullptr;
};

}  // namespace quillaro::app
