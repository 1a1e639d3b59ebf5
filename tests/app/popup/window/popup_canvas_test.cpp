// The popup's canvas over the popup model and fakes: the layers' seam, the
// wheel with its snap, clicks on the ring, keys while a request shows, and
// dropped files.
#include "app/popup/popup_canvas.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "app/kit/wrapping_field.h"
#include "app/popup/input_row.h"
#include "app/popup/popup_fixture.h"
#include "app/popup/popup_layers.h"
#include "app/popup/ring_layout.h"
#include "app/popup/ring_view.h"
#include "app/popup/scope_chip.h"

using namespace quillaro::app;
using namespace quillaro::app::popup_test;

namespace {

class CanvasTest : public PopupFixture {
protected:
    CanvasTest() {
        PopupScene scene{model};
        scene.clock = &clock;
        scene.pinned = [this] { return controller.isPinned; };
        canvas = std::make_unique<PopupCanvas>(std::move(scene));
        addPopupLayers(*canvas);
    }
    ~CanvasTest() override { canvas.reset(); }

    void openWith(int chats) {
        std::vector<Session> list;
        for (int i = 0; i < chats; ++i) list.push_back(chat(Agent::claude, SessionStatus::working, QStringLiteral("Chat %1").arg(i)));
        open(list);
    }
    bool wheel(QPointF at, QPoint pixels, QPoint angle = {}, Qt::ScrollPhase phase = Qt::ScrollUpdate) {
        QWheelEvent event(at, canvas->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(canvas.get(), &event);
        return event.isAccepted();
    }
    void click(QPointF at) { QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, at.toPoint()); }
    QPointF faceOf(int index) {
        for (const auto& item : RingLayout::items(int(model.entries().size()), model.pos(), 1))
            if (item.index == index) return item.centre;
        ADD_FAILURE() << "no face " << index;
        return {};
    }
    template <class T>
    T* layer() const {
        return canvas->findChild<T*>();
    }

    std::unique_ptr<PopupCanvas> canvas;
};

}  // namespace

TEST_F(CanvasTest, LayersStackByDepthAndOneCallAddsOne) {
    auto* card = new QWidget;
    card->resize(100, 40);
    bool shown = false;
    canvas->addLayer(card, PopupDepth::cards, [] { return QPointF(270, 214.2); }, [&] { return shown; });
    canvas->refresh();
    EXPECT_FALSE(card->isVisibleTo(canvas.get()));
    shown = true;
    canvas->refresh();
    EXPECT_TRUE(card->isVisibleTo(canvas.get()));
    EXPECT_EQ(card->geometry().center(), QPoint(269, 213));  // a 100 × 40 box centred on (270, 214.2)
    // Above the ring, below the input row.
    const auto children = canvas->children();
    EXPECT_GT(children.indexOf(card), children.indexOf(layer<RingView>()));
    EXPECT_LT(children.indexOf(card), children.indexOf(layer<InputRow>()));
}

TEST_F(CanvasTest, APreciseScrollMovesTwoStepsAndSnapsAfterTheGesturePauses) {
    openWith(5);
    model.toggleDial();
    ASSERT_TRUE(model.expanded());
    EXPECT_TRUE(wheel({650, 144}, {0, -52}));
    EXPECT_DOUBLE_EQ(model.pos(), 2);
    EXPECT_TRUE(wheel({650, 144}, {0, -13}));
    EXPECT_DOUBLE_EQ(model.pos(), 2.5);
    scheduler.advance(0.12);
    EXPECT_DOUBLE_EQ(model.pos(), 2.5);
    scheduler.advance(0.02);
    EXPECT_DOUBLE_EQ(model.pos(), 3);
    // A wheel counts notches; the ring stretches 0.4 past its end at most.
    EXPECT_TRUE(wheel({650, 144}, {}, {0, -120 * 3}));
    EXPECT_DOUBLE_EQ(model.pos(), 4.4);
    // Over the bar the wheel is left to the window.
    EXPECT_FALSE(wheel({300, 144}, {0, 52}));
    EXPECT_DOUBLE_EQ(model.pos(), 4.4);
}

TEST_F(CanvasTest, AClickTurnsTheRingToANeighbourAndOpensTheSelection) {
    openWith(4);
    model.toggleDial();
    click(faceOf(1));
    EXPECT_DOUBLE_EQ(model.pos(), 1);
    EXPECT_EQ(controller.activations, 0);
    click(faceOf(1));
    EXPECT_EQ(controller.activations, 1);  // a chat takes the keyboard for a reply
    EXPECT_TRUE(controller.dismissals.empty());
    // A tap outside the ring closes the popup.
    click({300, 300});
    EXPECT_EQ(controller.dismissals, std::vector<bool>{true});
}

TEST_F(CanvasTest, WhileARequestShowsDAnswersItAndTheFieldKeepsItsText) {
    open({chat(Agent::codex, SessionStatus::working)});
    canvas->show();
    auto* field = layer<WrappingField>();
    ASSERT_NE(field, nullptr);
    model.setQuery(QStringLiteral("Hello"));
    ASSERT_EQ(field->toPlainText(), "Hello");
    store.chats.push_back(permissionChat(Agent::claude, QStringLiteral("ls")));
    publish();
    if (!model.expanded()) model.toggleDial();
    model.go(0);  // the request sorts first
    ASSERT_TRUE(model.permission());
    EXPECT_TRUE(layer<InputRow>()->testAttribute(Qt::WA_TransparentForMouseEvents));
    QTest::keyClick(field, Qt::Key_D);
    ASSERT_EQ(controller.decisions.size(), 1u);
    EXPECT_FALSE(controller.decisions.front().second);
    EXPECT_EQ(field->toPlainText(), "Hello");
    EXPECT_EQ(model.query(), "Hello");
}

TEST_F(CanvasTest, ADraggedFileOutlinesTheBarAndDroppingAttachesIt) {
    openWith(1);
    const QString path = file(QStringLiteral("notes.txt"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(200, 144), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_TRUE(model.dropTargeted());
    QDropEvent drop(QPointF(200, 144), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(canvas.get(), &drop);
    EXPECT_FALSE(model.dropTargeted());
    EXPECT_EQ(model.attachments().size(), 1);
}

TEST_F(CanvasTest, ASearchOnTheClosedRingShowsNoMatchesButNoScopeChip) {
    openWith(2);
    model.setQuery(QStringLiteral("zzz"));
    ASSERT_FALSE(model.expanded());
    QLabel* none = nullptr;
    for (auto* label : canvas->findChildren<QLabel*>())
        if (label->text() == "No sessions match") none = label;
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->isVisibleTo(canvas.get()));
    EXPECT_NEAR(QRectF(none->geometry()).center().x(), 648, 1);
    EXPECT_NEAR(QRectF(none->geometry()).center().y(), 144, 1);
    EXPECT_FALSE(layer<ScopeChip>()->isVisibleTo(canvas.get()));
}
