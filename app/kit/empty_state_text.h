// What an empty state says: a symbol of the icon set, a title and a detail.
#pragma once

#include <QString>

namespace quillaro::app {

struct EmptyStateText {
    QString symbol;
    QString title;
    QString detail;
};

}  // namespace quillaro::app
