#include "app/mascot/mascot.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include <cmath>
#include <numbers>

#include "app/look/motion_gate.h"
#include "app/mascot/life_motion.h"
#include "app/mascot/mascot_art.h"
#include "app/mascot/mascot_drawing.h"
#include "app/mascot/quiet_faces.h"
#include "app_support/golden.h"
#include "core/avatar/avatar_library.h"
#include "core/base/clock.h"

namespace quillaro::app {

namespace {

using quillaro::AvatarPlayer;

class MascotView : public ::testing::Test {
protected:
    MascotView() : gate_([](const QWidget& w) { return w.objectName() == QLatin1String("panel"); }, 50) {}

    Mascot::Sources sources() { return {&player_, &clock_, &gate_}; }

    // A shown face whose frames keep coming.
    std::unique_ptr<Mascot> runningFace() {
        auto face = std::make_unique<Mascot>(MascotMood::watching, std::nullopt, sources());
        face->resize(64, 64);
        face->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(face.get()));
        expectFramesKeepComing(*face);
        return face;
    }

    static void expectFramesKeepComing(const Mascot& face) {
        EXPECT_TRUE(face.isAnimating());
        const int before = face.framesPainted();
        EXPECT_TRUE(QTest::qWaitFor([&] { return face.framesPainted() >= before + 3; }, 5000));
    }

    // No frame over a few frame intervals, once the paint the pause itself
    // asked for (if any) is done. Frames come from the face's real timer:
    // no event tells that one did not come, hence the wait.
    static void expectNoFrames(Mascot& face) {
        EXPECT_FALSE(face.isAnimating());
        face.repaint();
        const int before = face.framesPainted();
        QTest::qWait(150);
        EXPECT_EQ(face.framesPainted(), before);
    }

    AvatarPlayer player_{quillaro::AvatarLibrary::load(std::nullopt)};
    quillaro::ManualClock clock_{1000};
    MotionGate gate_;
};

// The painted pixels on a picture's outermost rows and columns: a figure
// that runs past its area is cut flat there.
std::string paintedEdges(const QImage& image) {
    std::string edges;
    const auto any = [&](int x0, int y0, int dx, int dy, int count) {
        for (int i = 0; i < count; ++i)
            if (qAlpha(image.pixel(x0 + i * dx, y0 + i * dy)) > 0) return true;
        return false;
    };
    const int w = image.width(), h = image.height();
    if (any(0, 0, 1, 0, w)) edges += " top";
    if (any(0, h - 1, 1, 0, w)) edges += " bottom";
    if (any(0, 0, 0, 1, h)) edges += " left";
    if (any(w - 1, 0, 0, 1, h)) edges += " right";
    return edges;
}

QImage pictureOf(QWidget& face, qreal ratio) {
    QImage image((QSizeF(face.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    face.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

TEST_F(MascotView, DragOfAPanelStopsTheFramesUntilItSettles) {
    QWidget panel;
    panel.setObjectName(QStringLiteral("panel"));
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QTRY_VERIFY(!gate_.moving());
    auto face = runningFace();

    panel.move(panel.pos() + QPoint(20, 0));
    QTRY_VERIFY(gate_.moving());
    EXPECT_FALSE(face->isAnimating());
    face->repaint();  // a frame asked for before the drag paints now
    const int before = face->framesPainted();
    int atSettle = -1;
    QObject::connect(&gate_, &MotionGate::movingChanged, face.get(), [&] { atSettle = face->framesPainted(); });
    QTRY_VERIFY(!gate_.moving());
    EXPECT_EQ(atSettle, before);  // none while the drag lasted
    expectFramesKeepComing(*face);
}

TEST_F(MascotView, ReduceMotionStillQuietFacesAndHidingStopTheFrames) {
    auto face = runningFace();
    EXPECT_EQ(face->accessibleName(), QStringLiteral("Quillaro mascot"));

    gate_.setReduceMotion(true);
    expectNoFrames(*face);
    gate_.setReduceMotion(false);
    expectFramesKeepComing(*face);

    face->setStill(true);
    expectNoFrames(*face);
    face->setStill(false);
    expectFramesKeepComing(*face);

    face->hide();
    EXPECT_FALSE(face->isAnimating());
    face->show();
    expectFramesKeepComing(*face);
}

// An owner may set the mood on each of its own frames: the mood it already
// has leaves the face's frames as they are (on their beat, no extra frame).
TEST_F(MascotView, OnlyANewMoodRestartsTheFrames) {
    auto face = runningFace();
    face->setStill(true);
    expectNoFrames(*face);
    const int before = face->framesPainted();
    face->setMood(MascotMood::watching);
    QTest::qWait(150);
    EXPECT_EQ(face->framesPainted(), before);
    face->setMood(MascotMood::asleep);
    EXPECT_TRUE(QTest::qWaitFor([&] { return face->framesPainted() > before; }, 5000));
}

TEST_F(MascotView, FacesInsideAQuietContainerHoldStill) {
    QWidget container;
    container.resize(100, 100);
    auto* face = new Mascot(MascotMood::reply, std::nullopt, sources(), &container);
    face->resize(64, 64);
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    expectFramesKeepComing(*face);

    QuietFaces::set(container, true);
    expectNoFrames(*face);
    QuietFaces::set(container, false);
    expectFramesKeepComing(*face);

    // A face moved into a quiet container stops too.
    QWidget quiet;
    QuietFaces::set(quiet, true);
    face->setParent(&quiet);
    EXPECT_FALSE(face->isAnimating());
}

struct MoodName {
    MascotMood mood;
    const char* name;
};

constexpr MoodName kMoods[] = {
    {MascotMood::watching, "watching"}, {MascotMood::permission, "permission"}, {MascotMood::reply, "reply"},
    {MascotMood::finished, "finished"}, {MascotMood::sleepy, "sleepy"},         {MascotMood::asleep, "asleep"},
    {MascotMood::error, "error"},
};

// Two moments of each mood: the clock stands at them when the face is made.
TEST_F(MascotView, EveryMoodAtTwoTimesMatchesItsGoldens) {
    for (const auto& [mood, name] : kMoods) {
        for (const double at : {1000.0, 1003.7}) {
            clock_.set(at);
            Mascot face(mood, std::nullopt, sources());
            face.resize(96, 96);
            const QString golden = QStringLiteral("%1-%2").arg(QLatin1String(name)).arg(at == 1000.0 ? "a" : "b");
            EXPECT_TRUE(matchesGoldens(face, QStringLiteral("mascot"), golden));
        }
    }
}

TEST_F(MascotView, TintedFaceAndReduceMotionFaceMatchTheirGoldens) {
    clock_.set(1001.2);
    Mascot tinted(MascotMood::finished, std::nullopt, sources());
    tinted.setTint(QColor::fromRgbF(0.95f, 0.55f, 0.18f));
    tinted.setGaze({1, 0});
    tinted.resize(120, 96);
    EXPECT_TRUE(matchesGoldens(tinted, QStringLiteral("mascot"), QStringLiteral("finished-tinted-gaze")));

    gate_.setReduceMotion(true);
    Mascot still(MascotMood::error, std::nullopt, sources());
    still.resize(96, 96);
    EXPECT_TRUE(matchesGoldens(still, QStringLiteral("mascot"), QStringLiteral("error-reduce-motion")));
}

// A frame painted again (a parent fading around it) is copied from its
// first drawing; a changed look, size or pixel ratio is drawn anew.
TEST_F(MascotView, AFramePaintedAgainLooksAsItsFirstDrawingAndAChangeIsDrawnAnew) {
    const auto picture = [](Mascot& face, qreal ratio) { return pictureOf(face, ratio); };
    const auto fresh = [&](std::optional<QColor> tint, QSize size, qreal ratio) {
        Mascot face(MascotMood::reply, std::nullopt, sources());
        face.setTint(tint);
        face.resize(size);
        return picture(face, ratio);
    };
    const QColor tint = QColor::fromRgbF(0.95f, 0.55f, 0.18f);
    Mascot face(MascotMood::reply, std::nullopt, sources());
    struct Step {
        std::optional<QColor> tint;
        QSize size;
        qreal ratio;
    };
    for (const Step& step : {Step{std::nullopt, {80, 80}, 1}, Step{std::nullopt, {80, 80}, 2},
                             Step{tint, {80, 80}, 2}, Step{tint, {64, 64}, 2}, Step{tint, {64, 64}, 1}}) {
        SCOPED_TRACE(step.ratio);
        face.setTint(step.tint);
        face.resize(step.size);
        const QImage expected = fresh(step.tint, step.size, step.ratio);
        for (int paint = 0; paint < 3; ++paint) EXPECT_EQ(picture(face, step.ratio), expected) << paint;
    }
}

// A live face bobs within its area: at the lowest and the highest point of
// its bob its base and its top are whole, not cut by the area's edge.
TEST_F(MascotView, ALiveFaceStaysWholeAtTheEndsOfItsBob) {
    for (const double end : {std::numbers::pi / 2, 3 * std::numbers::pi / 2}) {
        // The bob is 3 × sin(1.5 t + 0.8) at the face's clock t (seed 0: the clock's own time).
        const double turns = std::round((1.5 * 1000 + 0.8 - end) / (2 * std::numbers::pi));
        clock_.set((end + 2 * std::numbers::pi * turns - 0.8) / 1.5);
        Mascot face(MascotMood::watching, std::nullopt, sources());
        face.resize(96, 96);
        for (const qreal ratio : {1.0, 2.0}) {
            SCOPED_TRACE(testing::Message() << "bob at " << end << ", ratio " << ratio);
            EXPECT_EQ(paintedEdges(pictureOf(face, ratio)), "");
        }
    }
}

// Every motion a live frame can take at its far end, and the roll of the
// definition's most tilted pose: the figure stays inside its area.
TEST_F(MascotView, ALiveFigureAtTheFarEndsOfItsMotionStaysInsideItsArea) {
    const MascotArt::Layout layout = MascotArt::layout(player_.definition());
    double roll = 0;
    for (const auto& [name, expression] : player_.definition().expressions) roll = std::max(roll, std::abs(expression.head.z));
    using namespace LifeMotion;
    const double low = bob + driftY, side = shake + driftX;
    const double inhale = 1 + breath;
    struct Extreme {
        const char* name;
        double swayX, swayY, roll, tilt, breath, squash;
    };
    const Extreme extremes[] = {
        {"lowest", 0, low, 0, 0, 1, 0},
        {"lowest, rolled left", -side, low, -roll, -tilt, 1, 0},
        {"lowest, rolled right", side, low, roll, tilt, 1, 0},
        {"highest, stretched", 0, -low, 0, 0, inhale, -deepestStretch()},
        {"highest, rolled", side, -low, roll, tilt, inhale, -deepestStretch()},
        {"squashed wide", -side, low, -roll, -tilt, inhale, deepestSquash()},
    };
    for (const Extreme& extreme : extremes) {
        SCOPED_TRACE(extreme.name);
        MascotFrame frame;
        frame.pose.head.z = extreme.roll;
        frame.pose.head.y = 40;  // turned fully: the capsules slide furthest
        frame.paint = MascotBody::ink();
        frame.swayX = extreme.swayX;
        frame.swayY = extreme.swayY;
        frame.tilt = extreme.tilt;
        frame.breath = extreme.breath;
        frame.squash = extreme.squash;
        frame.live = true;
        QImage image(192, 192, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintMascot(painter, QSizeF(192, 192), layout, frame);
        painter.end();
        EXPECT_EQ(paintedEdges(image), "");
    }
}

}  // namespace

}  // namespace quillaro::app
