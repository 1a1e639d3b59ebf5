/*
 * Tests a small face in two ways: as a widget, for its goldens, its accessible name and when it
 * animates, and through the static paint function, for where its eyes are at a given time. Widgets
 * come from the fixture, which gives them one manual clock and one motion gate, so a test moves
 * time or reduces motion for all its faces together. The eye measurements need neither, since
 * paint takes the time and the reduce-motion flag as arguments.
 */
#include "app/kit/agent_face.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>
#include <numbers>

#include "app/look/motion_gate.h"
#include "app_support/golden.h"

namespace quillaro::app {

namespace {

using quillaro::ManualClock;
using quillaro::app::SessionStatus;

constexpr double k2001 = 978307200;
const QColor kTint = QColor::fromRgbF(0.95f, 0.55f, 0.18f);

const std::pair<SessionStatus, const char*> kStatuses[] = {
    {SessionStatus::working, "working"},     {SessionStatus::needsPermission, "needs_permission"},
    {SessionStatus::waitingReply, "waiting_reply"}, {SessionStatus::finished, "finished"},
    {SessionStatus::idle, "idle"},           {SessionStatus::ended, "ended"},
    {SessionStatus::error, "error"},
};

class AgentFaceTest : public ::testing::Test {
protected:
    // Without a parent the caller owns the face; with one, the parent deletes it. The face gets
    // pointers to the fixture's clock and gate, which outlive whatever a test body creates.
    AgentFace* face(SessionStatus status, QWidget* parent = nullptr) {
        return new AgentFace(kTint, status, 28, {.clock = &clock, .gate = &gate}, parent);
    }
    // A quarter of the working sway's period after 2001: the eyes at their rightmost.
    ManualClock clock{k2001 + std::numbers::pi / 2 / 1.6};
    MotionGate gate{[](const QWidget&) { return false; }, 200};
};

TEST_F(AgentFaceTest, EveryStatusAsDrawn) {
    for (const auto& [status, name] : kStatuses) {
        // The clock stands still during this test, so the moving faces are drawn at the same point
        // of their motion on each run.
        std::unique_ptr<AgentFace> f(face(status));
        EXPECT_EQ(f->size(), QSize(28, 28));
        EXPECT_TRUE(matchesGoldens(*f, "kit", QString("agent_face_") + name)) << name;
    }
}

TEST_F(AgentFaceTest, OnlyWorkingAndPermissionFacesMoveAndOnlyWhileShown) {
    QWidget window;
    std::map<SessionStatus, AgentFace*> faces;
    // The map keeps each face under the status it was built with, also after setStatus() has
    // changed it: further down, the face under working is a finished one.
    for (const auto& [status, name] : kStatuses) faces[status] = face(status, &window);
    window.show();
    for (const auto& [status, face] : faces) {
        const bool moves = status == SessionStatus::working || status == SessionStatus::needsPermission;
        EXPECT_EQ(face->animating(), moves) << int(status);
        EXPECT_EQ(face->accessibleName(), quillaro::app::statusLabel(status));
    }

    gate.setReduceMotion(true);
    for (const auto& [status, face] : faces) EXPECT_FALSE(face->animating()) << int(status);
    // Motion comes back from the gate alone, with no new status and no new show().
    gate.setReduceMotion(false);
    EXPECT_TRUE(faces[SessionStatus::working]->animating());

    faces[SessionStatus::working]->setStatus(SessionStatus::finished);
    EXPECT_FALSE(faces[SessionStatus::working]->animating());
    EXPECT_EQ(faces[SessionStatus::working]->accessibleName(), "Finished");
    faces[SessionStatus::idle]->setStatus(SessionStatus::needsPermission);
    EXPECT_TRUE(faces[SessionStatus::idle]->animating());

    // Only the window is hidden; the face has to notice that it went out of sight with its parent.
    window.hide();
    EXPECT_FALSE(faces[SessionStatus::idle]->animating());
}

// The horizontal centre and the height of the left eye of a 100-pixel face.
struct Eye {
    double centre;
    double height;
};
// Measures the eye from its pixels. With a pure red tint, red minus green is the tint's share of a
// pixel, and grey or white counts as nothing. The centre is the weighted mean along row 50 of the
// left half: full columns 27 and 28 give (27.5 + 28.5) / 2 = 28. The height adds up the shares
// down the column holding that centre, so soft edges count in part. Row 50 must cross the eye, or
// the weight is zero and the division has no meaning.
Eye leftEye(SessionStatus status, bool reduceMotion, double t) {
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    AgentFace::paint(p, 100, QColor(255, 0, 0), status, reduceMotion, t);
    p.end();
    auto redness = [&](int x, int y) { return qRed(image.pixel(x, y)) - qGreen(image.pixel(x, y)); };
    double weight = 0, sum = 0;
    for (int x = 0; x < 50; ++x) {
        const double r = std::max(0, redness(x, 50)) / 255.0;
        weight += r;
        sum += r * (x + 0.5);
    }
    const int column = int(sum / weight);
    double height = 0;
    for (int y = 0; y < 100; ++y) height += std::max(0, redness(column, y)) / 255.0;
    return {sum / weight, height};
}

TEST_F(AgentFaceTest, EyesSwayAndSwellByTheClosedForms) {
    const double peak = std::numbers::pi / 2 / 1.6;  // sin(1.6 t) = 1
    // The left eye's centre line is at c − 0.215 w, plus a sway of 0.06 w · sin(1.6 t).
    EXPECT_NEAR(leftEye(SessionStatus::working, false, peak).centre, 50 - 21.5 + 6, 0.3);
    // At three times the peak time the sine is −1, so the eye is at 22.5 instead of 34.5.
    EXPECT_NEAR(leftEye(SessionStatus::working, false, 3 * peak).centre, 50 - 21.5 - 6, 0.3);
    EXPECT_NEAR(leftEye(SessionStatus::working, true, peak).centre, 50 - 21.5, 0.3);
    // Permission pills are 1.15 + 0.06 · sin(4 t) times 0.3 w tall; 1.15 under reduce motion.
    const double swell = std::numbers::pi / 2 / 4;
    EXPECT_NEAR(leftEye(SessionStatus::working, false, 0).height, 30, 0.6);
    // 1.21 · 30 = 36.3 at the top of the swell and 1.09 · 30 = 32.7 at the bottom; both are 1.8
    // from the resting 34.5, well beyond the tolerance of 0.6.
    EXPECT_NEAR(leftEye(SessionStatus::needsPermission, false, swell).height, 1.21 * 30, 0.6);
    EXPECT_NEAR(leftEye(SessionStatus::needsPermission, false, 3 * swell).height, 1.09 * 30, 0.6);
    EXPECT_NEAR(leftEye(SessionStatus::needsPermission, true, swell).height, 1.15 * 30, 0.6);
}

// The second face is built 0.4 s later, yet both must draw alike. A sway counted from each face's
// creation would set them 1.6 · 0.4 = 0.64 radians apart.
TEST_F(AgentFaceTest, FacesShownAtOnceMoveInStep) {
    std::unique_ptr<AgentFace> first(face(SessionStatus::working));
    clock.advance(0.4);
    std::unique_ptr<AgentFace> second(face(SessionStatus::working));
    EXPECT_EQ(renderAt(*first, 2), renderAt(*second, 2));
}

}  // namespace

}  // namespace quillaro::app
