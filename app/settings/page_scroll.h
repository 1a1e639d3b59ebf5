// The frame of a settings-style page: a column of groups that scrolls
// without bars over the panel's own surface.
#pragma once

class QVBoxLayout;
class QWidget;

namespace quillaro::app {

// Fills `page` with the scrolling frame and gives the column to add to.
QVBoxLayout* scrollingColumn(QWidget* page, int spacing);

}  // namespace quillaro::app
