/*
 * Checks that a quiet flag set on a container holds for its descendants but not its parent or
 * siblings, and that a change sends each listening descendant one notice.
 */
#include "app/mascot/quiet_faces.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace quillaro::app {

namespace {

// Counts the quiet-faces notices a widget receives.
class Listener : public QWidget {
public:
    using QWidget::QWidget;
    int notices = 0;

protected:
    bool event(QEvent* event) override {
        if (event->type() == QuietFaces::changeEventType()) ++notices;
        return QWidget::event(event);
    }
};

TEST(QuietFaces, ContainerFlagReachesEverythingInsideIt) {
    // Parents are declared before their children, so the children are destroyed first and no
    // parent deletes a widget on the stack.
    QWidget outer;
    QWidget container(&outer);
    QWidget middle(&container);
    Listener face(&middle);
    Listener outside(&outer);

    EXPECT_FALSE(QuietFaces::isQuiet(face));

    QuietFaces::set(container, true);
    EXPECT_TRUE(QuietFaces::isQuiet(face));
    EXPECT_TRUE(QuietFaces::isQuiet(container));
    EXPECT_FALSE(QuietFaces::isQuiet(outside));
    EXPECT_FALSE(QuietFaces::isQuiet(outer));
    EXPECT_EQ(face.notices, 1);
    EXPECT_EQ(outside.notices, 0);

    QuietFaces::set(container, true);  // no change, no notice
    EXPECT_EQ(face.notices, 1);

    // Quietness follows the current ancestors: the container is still quiet, but the face has left
    // it.
    face.setParent(&outer);
    EXPECT_FALSE(QuietFaces::isQuiet(face));

    QuietFaces::set(container, false);
    EXPECT_FALSE(QuietFaces::isQuiet(middle));
}

}  // namespace

}  // namespace quillaro::app
