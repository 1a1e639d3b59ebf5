// Takes a widget off screen and out of its parent at once and deletes it on
// the next turn of the event loop: a row or page may be replaced from inside
// its own click, which must not delete it under the signal still running.
#pragma once

class QWidget;
class QLayout;

namespace quillaro::app {

void retireWidget(QWidget* widget);
// The same, but the widget stays its parent's hidden child until it is
// deleted: for the many rows of a list, whose taking out of their parent
// one by one would cost more than the change itself.
void retireInPlace(QWidget* widget);
// Every item of the layout out, its widgets retired.
void retireLayoutItems(QLayout& layout);

}  // namespace quillaro::app
