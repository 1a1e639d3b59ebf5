/*
 * Drives an attachment strip through its drawing, its mouse handling, its wrapping and its
 * animations, on real files in a temporary folder. The fixture makes a picture and a PDF and names
 * a third file that does not exist, and show() hands paths to the strip and sizes the panel around
 * it. Thumbnails arrive in real time through a signal, while animations run on a manual clock, so
 * a test waits for the first and advances the second. Item size, removability and wrapping are set
 * before show(), because it reads the size hint once.
 */
#include "app/kit/attachment_strip.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "app/attachments/thumbnails.h"
#include "app/look/motion_gate.h"
#include "app/look/palette.h"
#include "app_support/golden.h"
#include "app_support/qt_printing.h"

namespace quillaro::app {
namespace {

// The strip on the dark panel it sits on.
class Panel : public QWidget {
public:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Palette::surface()); }
};

class AttachmentStripTest : public ::testing::Test {
protected:
    // The members are initialised before this body runs, so the attachments folder can be read
    // here. The PDF is an empty file, made by opening it for writing, and the third path is left
    // without a file.
    AttachmentStripTest() {
        folder = QString::fromStdString(attachments.folder().string());
        QImage image(120, 90, QImage::Format_RGB32);
        image.fill(QColor(70, 130, 180));
        QPainter painter(&image);
        painter.fillRect(0, 0, 60, 45, QColor(240, 200, 80));
        painter.fillRect(60, 45, 60, 45, QColor(200, 90, 90));
        // Ends painting before the image is written out.
        painter.end();
        picture = folder + "/1700000000000-sky.png";
        image.save(picture, "PNG");
        pdf = folder + "/1700000000000-report.pdf";
        QFile(pdf).open(QIODevice::WriteOnly);
        missing = folder + "/1700000000000-gone.png";
    }

    // Shows the files and waits for their thumbnails.
    void show(const QStringList& files) {
        // The spy must exist before setFiles, or a ready signal sent during that call would be
        // missed. The loop ends at the first signal and fails if one wait passes 5 s.
        QSignalSpy ready(&thumbnails, &Thumbnails::ready);
        strip->setFiles(files);
        while (ready.size() < 1) ASSERT_TRUE(ready.wait(5000));
        const QSize size = strip->sizeHint();
        strip->setGeometry(8, 8, size.width(), size.height());
        // Leaves 8 px of panel on each side of the strip, which sits at (8, 8).
        panel.resize(size + QSize(16, 16));
    }
    // Holds for 48 px items: index 0 gives x = 24 and index 1 gives 48 + 6 + 40 = 94, a point
    // inside the chip. Index 2 has a placeholder. The y counts the overhang above the items, so
    // the strip must be removable.
    QPoint centreOf(int index) const {
        // Items stand in one row: the image (48), the PDF chip, then the missing file's chip.
        const int x[] = {24, 48 + 6 + 40, 0};
        return QPoint(x[index], AttachmentStrip::buttonOverhang + 24);
    }

    // The order matters: attachments read the folder's path, thumbnails use the attachments, and
    // the panel with its child strip is destroyed before the clock and thumbnails the strip was
    // given.
    QTemporaryDir home;
    Attachments attachments{QuillaroPaths(home.path().toStdString())};
    Thumbnails thumbnails{attachments};
    ManualClock clock;
    Panel panel;
    AttachmentStrip* strip = new AttachmentStrip(thumbnails, &panel, &clock);
    QString folder, picture, pdf, missing;
};

TEST_F(AttachmentStripTest, AnImageAPdfAndAMissingFile) {
    strip->setItemSize(48);
    show({picture, pdf, missing});
    EXPECT_TRUE(matchesGoldens(panel, QStringLiteral("kit"), QStringLiteral("attachment_strip")));
}

TEST_F(AttachmentStripTest, PointingShowsTheRemoveButtonAndClicksActOnTheirItem) {
    strip->setItemSize(48);
    strip->setRemovable(true);
    show({picture, pdf, missing});
    panel.show();
    QSignalSpy activated(strip, &AttachmentStrip::activated);
    QSignalSpy removed(strip, &AttachmentStrip::removeRequested);

    QTest::mouseMove(strip, centreOf(0));
    clock.advance(2);
    EXPECT_TRUE(matchesGoldens(panel, QStringLiteral("kit"), QStringLiteral("attachment_strip_hover")));

    QTest::mouseClick(strip, Qt::LeftButton, {}, centreOf(0));
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.front().front().toString(), picture);

    // The remove button of the image: top right, 5 px out of the item.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(48 + 5 - 7, 7));
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.front().front().toString(), picture);
    // Still one: a click on the remove button must not open the item as well.
    EXPECT_EQ(activated.size(), 1);

    // A missing file ignores clicks.
    const int lastX = strip->width() - AttachmentStrip::buttonOverhang - 20;
    // Counted back from the right edge, as centreOf has no x for this chip.
    QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(lastX, AttachmentStrip::buttonOverhang + 24));
    EXPECT_EQ(activated.size(), 1);
    EXPECT_EQ(strip->files(), (QStringList{picture, pdf, missing}));  // the owner changes the list
}

TEST_F(AttachmentStripTest, WrappingFlowsItemsOntoMoreLines) {
    strip->setItemSize(40);
    strip->setWrap(true);
    show({picture, picture, picture});
    EXPECT_EQ(strip->heightForWidth(1000), 40);
    // Two 40 px items and a 6 px gap take 86 of the 90 px, and a third would need 132, so there
    // are two lines. At 60 px even two do not fit, which gives three lines and a height of 132.
    EXPECT_EQ(strip->heightForWidth(90), 40 + 6 + 40);
    EXPECT_EQ(strip->heightForWidth(60), 3 * 40 + 2 * 6);
    strip->setFiles({});
    clock.advance(1);  // once the items have gone out
    EXPECT_EQ(strip->sizeHint(), QSize(0, 0));
}

TEST_F(AttachmentStripTest, ItemsComeAndGoWithASpringAndTheOthersSlide) {
    MotionGate gate([](const QWidget&) { return false; }, 200);
    auto* moving = new AttachmentStrip(thumbnails, &panel, &clock, &gate);
    moving->setItemSize(48);
    moving->setFiles({pdf});
    EXPECT_EQ(moving->lookOf(pdf)->opacity, 1) << "the first list shows at once";

    moving->setFiles({pdf, missing});
    auto coming = *moving->lookOf(missing);
    EXPECT_EQ(coming.opacity, 0);
    EXPECT_DOUBLE_EQ(coming.scale, 0.8);
    clock.advance(0.1);
    coming = *moving->lookOf(missing);
    // The expected value comes from the spring itself, so retuning the curve does not break this
    // check, but using another curve does.
    EXPECT_NEAR(coming.opacity, Motion::snappy.progress(0.1), 1e-5);
    EXPECT_NEAR(coming.scale, 0.8 + 0.2 * Motion::snappy.progress(0.1), 1e-5);
    clock.advance(1);
    EXPECT_EQ(moving->lookOf(missing)->opacity, 1);

    // The PDF goes: it shrinks and fades where it stood while the other slides into its place.
    const QRectF from = moving->lookOf(missing)->rect;
    moving->setFiles({missing});
    // With true as its second argument lookOf also finds an item that is on its way out. The
    // assertion guards the dereferences below.
    ASSERT_TRUE(moving->lookOf(pdf, true));
    EXPECT_EQ(moving->lookOf(pdf, true)->opacity, 1);
    // No time has passed yet, so the slide has to begin exactly where the item stood.
    EXPECT_EQ(moving->lookOf(missing)->rect, from);
    clock.advance(0.1);
    moving->setGeometry(8, 8, 200, 48);
    panel.resize(216, 64);
    EXPECT_TRUE(matchesGoldens(panel, QStringLiteral("kit"), QStringLiteral("attachment_strip_moving")));
    EXPECT_NEAR(moving->lookOf(pdf, true)->scale, 1 - 0.2 * Motion::snappy.progress(0.1), 1e-5);
    const double left = moving->lookOf(missing)->rect.left();
    // The target is 0, so what is left of the way is the start times one minus the progress.
    EXPECT_NEAR(left, from.left() * (1 - Motion::snappy.progress(0.1)), 1e-3);
    clock.advance(1);
    EXPECT_FALSE(moving->lookOf(pdf, true));
    EXPECT_EQ(moving->lookOf(missing)->rect.left(), 0);

    // The last item leaving keeps its room until it is gone.
    panel.show();
    QSignalSpy settled(moving, &AttachmentStrip::settled);
    moving->setFiles({});
    EXPECT_TRUE(moving->leaving());
    EXPECT_GT(moving->sizeHint().height(), 0);
    clock.advance(1);
    // wait() counts just the signals sent while it runs, so settled has to come from the event
    // loop after the clock has moved, not from advance() itself.
    EXPECT_TRUE(settled.wait(5000));
    EXPECT_FALSE(moving->leaving());
    EXPECT_EQ(moving->sizeHint(), QSize(0, 0));

    // Under reduce motion a change shows at once.
    gate.setReduceMotion(true);
    moving->setFiles({missing, pdf});
    EXPECT_EQ(moving->lookOf(pdf)->opacity, 1);
}

}  // namespace
}  // namespace quillaro::app
