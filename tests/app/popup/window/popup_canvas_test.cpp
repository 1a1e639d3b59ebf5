// The popup's canvas over the popup model and fakes: the layers' seam, the
// wheel with its snap, clicks on the ring, keys while a request shows, and
// dropped files.
#include "app/popup/popup_canvas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include "app/kit/wrapping_field.h"
#include "app/kit/confirm_pill.h"
#include "app/popup/bar_surface.h"
#include "app/popup/bar_icon.h"
#include "app/popup/chat_actions_row.h"
#include "app/popup/handoff_layers.h"
#include "app/popup/handoff_status_row.h"
#include "app/popup/input_row.h"
#include "app/popup/new_chat_card.h"
#include "app/popup/permission_row.h"
#include "app/popup/popup_button.h"
#include "app/popup/popup_fixture.h"
#include "app/popup/popup_layers.h"
#include "app/popup/ring_layout.h"
#include "app/popup/ring_view.h"
#include "app/popup/scope_chip.h"
#include "app/popup/spot_theme.h"
#include "app/popup/spotlight_layout.h"
#include "app/popup/target_faces.h"

namespace quillaro::app {

using namespace quillaro::app::popup_test;

namespace {

// Puts a real canvas, with the popup's and the hand-off's layers, over the fixture's model and
// fakes. The scene and its faces read the fixture's clock, so a test reaches a moment of an
// animation by advancing that clock and need not wait for it in real time.
class CanvasTest : public PopupFixture {
protected:
    CanvasTest() {
        // The callbacks capture the fixture and read it when they are called, so a test may change
        // intro or controller.isPinned after the canvas is built and see the change at the next
        // refresh.
        PopupScene scene{model};
        scene.introPhase = [this] { return intro; };
        scene.clock = &clock;
        scene.faces.clock = &clock;
        scene.pinned = [this] { return controller.isPinned; };
        scene.close = [this] { controller.dismissPopup(true); };
        canvas = std::make_unique<PopupCanvas>(std::move(scene));
        addPopupLayers(*canvas);
        addHandoffLayers(*canvas);
    }
    // The canvas goes while intro, the model, the clock and the controller that its callbacks read
    // are still alive.
    ~CanvasTest() override { canvas.reset(); }

    void openWith(int chats) {
        std::vector<Session> list;
        for (int i = 0; i < chats; ++i) list.push_back(chat(Agent::claude, SessionStatus::working, QStringLiteral("Chat %1").arg(i)));
        open(list);
    }
    // Sends the event straight to the canvas and returns whether it was taken. Pixels are a
    // touchpad's precise distance; angle is a wheel's turn in eighths of a degree, 120 to a notch.
    // A test fills in one and leaves the other null.
    bool wheel(QPointF at, QPoint pixels, QPoint angle = {}, Qt::ScrollPhase phase = Qt::ScrollUpdate) {
        QWheelEvent event(at, canvas->mapToGlobal(at), pixels, angle, Qt::NoButton, Qt::NoModifier, phase, false);
        QCoreApplication::sendEvent(canvas.get(), &event);
        return event.isAccepted();
    }
    void click(QPointF at) { QTest::mouseClick(canvas.get(), Qt::LeftButton, {}, at.toPoint()); }
    // A click on the shown window where `widget` is: it reaches whatever is on top there.
    void clickOnWindow(QWidget* widget) {
        QTest::mouseClick(canvas->windowHandle(), Qt::LeftButton, {}, widget->mapTo(canvas.get(), widget->rect().center()));
    }
    // The centre is worked out from the ring's position at the time of the call, so it must be
    // asked for again after the ring turns. An index with no face fails the test but returns (0,
    // 0), and the test runs on.
    QPointF faceOf(int index) {
        for (const auto& item : RingLayout::items(int(model.entries().size()), model.pos(), 1))
            if (item.index == index) return item.centre;
        ADD_FAILURE() << "no face " << index;
        return {};
    }
    // Searches the canvas's whole tree and returns the first match, or null when there is none.
    template <class T>
    T* layer() const {
        return canvas->findChild<T*>();
    }

    // Starts as done so that tests meet the finished bar; a test of the opening sets the phases
    // itself.
    IntroPhase intro = IntroPhase::done;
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
    // The box starts at 270 - 50 = 220 and 214.2 - 20 = 194.2, which lands on 194. QRect's centre
    // is in whole numbers: (220 + 319) / 2 gives 269 and (194 + 233) / 2 gives 213.
    EXPECT_EQ(card->geometry().center(), QPoint(269, 213));  // a 100 × 40 box centred on (270, 214.2)
    // Above the ring, below the input row.
    const auto children = canvas->children();
    // Qt paints sibling widgets in the order of the children list, so a higher index means nearer
    // the top.
    EXPECT_GT(children.indexOf(card), children.indexOf(layer<RingView>()));
    EXPECT_LT(children.indexOf(card), children.indexOf(layer<InputRow>()));
}

TEST_F(CanvasTest, APreciseScrollMovesTwoStepsAndSnapsAfterTheGesturePauses) {
    openWith(5);
    model.toggleDial();
    ASSERT_TRUE(model.expanded());
    // 52 pixels move two steps, so a step is 26 pixels, and the 13 that follow are half a step. A
    // negative distance moves the ring forward.
    EXPECT_TRUE(wheel({650, 144}, {0, -52}));
    EXPECT_DOUBLE_EQ(model.pos(), 2);
    EXPECT_TRUE(wheel({650, 144}, {0, -13}));
    EXPECT_DOUBLE_EQ(model.pos(), 2.5);
    // Brackets the pause before the snap: at 0.12 s after the last scroll the ring still rests
    // between two faces, and by 0.14 s it has gone to a whole one, with 2.5 going up to 3.
    scheduler.advance(0.12);
    EXPECT_DOUBLE_EQ(model.pos(), 2.5);
    scheduler.advance(0.02);
    EXPECT_DOUBLE_EQ(model.pos(), 3);
    // A wheel counts notches; the ring stretches 0.4 past its end at most.
    EXPECT_TRUE(wheel({650, 144}, {}, {0, -120 * 3}));
    // Five chats make 4 the last index. Three notches on from 3 would run past it, so the ring
    // stops at 4 + 0.4.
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
    // The same face gets a second click, but it is now the selection, so the click opens it where
    // the first one only turned the ring. Its centre has moved, hence the new call to faceOf.
    click(faceOf(1));
    EXPECT_EQ(controller.activations, 1);  // a chat takes the keyboard for a reply
    EXPECT_TRUE(controller.dismissals.empty());
    // A tap outside the ring closes the popup.
    click({300, 300});
    EXPECT_EQ(controller.dismissals, std::vector<bool>{true});
}

TEST_F(CanvasTest, WhileARequestShowsDAnswersItAndTheFieldKeepsItsText) {
    const Session request = permissionChat(Agent::claude, QStringLiteral("ls"));
    // Typed for its chat at an earlier opening.
    drafts.save(ChatChips::keyOf(request), Draft{QStringLiteral("Hello"), std::nullopt, {}});
    // Opens on another chat, so the request arrives while the popup is already up and its chat's
    // saved draft has to be brought into the field then.
    open({chat(Agent::codex, SessionStatus::working)});
    canvas->show();
    auto* field = layer<WrappingField>();
    ASSERT_NE(field, nullptr);
    store.chats.push_back(request);
    publish();
    // toggleDial closes an open ring as readily as it opens a closed one, so the state is checked
    // first and the test holds whether or not the request opened the ring.
    if (!model.expanded()) model.toggleDial();
    model.go(0);  // the request sorts first
    ASSERT_TRUE(model.permission());
    ASSERT_EQ(field->toPlainText(), "Hello");
    // While the request shows, the input row lets the mouse through, so clicks reach the buttons
    // of the request's row. The field still takes the keys.
    EXPECT_TRUE(layer<InputRow>()->testAttribute(Qt::WA_TransparentForMouseEvents));
    look();
    QTest::keyClick(field, Qt::Key_D);
    ASSERT_EQ(controller.decisions.size(), 1u);
    // The second value is the answer, and false is a denial. The checks after it make sure that D
    // was not typed as well, neither into the field nor into the model's copy of its text.
    EXPECT_FALSE(controller.decisions.front().second);
    EXPECT_EQ(field->toPlainText(), "Hello");
    EXPECT_EQ(model.query(), "Hello");
}

// Typing over a request: the text lands in the field, which shows in place
// of the row, and the request waits; Ctrl+D still denies it.
TEST_F(CanvasTest, TextTypedWhileARequestShowsStaysTextAndTheRequestWaits) {
    open({permissionChat(Agent::claude, QStringLiteral("npm test"))});
    canvas->show();
    clock.advance(2);
    auto* field = layer<WrappingField>();
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(model.permission());
    ASSERT_TRUE(layer<PermissionRow>()->isVisible());
    // The text holds two d's, the key that denies a request in the test above. They come after an
    // a typed over this request, so they must count as letters.
    QTest::keyClicks(field, QStringLiteral("add tests"));
    EXPECT_TRUE(controller.decisions.empty());
    EXPECT_EQ(field->toPlainText(), "add tests");
    clock.advance(1);
    canvas->refresh();
    EXPECT_FALSE(layer<InputRow>()->testAttribute(Qt::WA_TransparentForMouseEvents)) << "the field shows its text";
    EXPECT_FALSE(layer<PermissionRow>()->isVisible());
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(controller.decisions.empty());
    // With Ctrl held the key cannot be meant as text, so it answers even though the field has
    // words in it. Plain Return just before it must not.
    QTest::keyClick(field, Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(controller.decisions.size(), 1u);
    EXPECT_FALSE(controller.decisions.front().second);
}

TEST_F(CanvasTest, TheFrontChatShowsItsActionsAndEndsWithTwoClicks) {
    Session working = chat(Agent::claude, SessionStatus::working, QStringLiteral("Refactor"));
    // This flag is what gives the chat its Stop pill; the idle chat below goes without one.
    working.canStop = true;
    const Session idle = chat(Agent::codex, SessionStatus::idle, QStringLiteral("Docs"));
    open({working, idle});
    canvas->show();
    if (!model.expanded()) model.toggleDial();
    clock.advance(2);  // the ring opens and the row comes in with it
    auto* row = layer<ChatActionsRow>();
    ASSERT_NE(row, nullptr);
    // qWaitFor handles events while it polls and returns as soon as the condition holds, so 5000
    // ms is only a limit for a slow machine, not a delay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return row->isVisible(); }, 5000));
    ASSERT_EQ(row->pills().size(), 3u);
    EXPECT_EQ(row->pills()[0]->accessibleName(), "Stop");
    EXPECT_EQ(row->pills()[1]->accessibleName(), "End");
    EXPECT_EQ(row->pills()[2]->accessibleName(), "Remove");
    // The row sits in the front card, under its title and caption.
    const QPointF face = faceOf(0);
    // The face's centre plus half its size is its right edge, so the row has to start beyond the
    // face and not over it.
    EXPECT_GT(row->x(), face.x() + RingLayout::faceSize / 2);
    EXPECT_GT(row->y(), face.y());

    // One pill is kept for both clicks: arming changes its name in place, and the second click
    // must find the same widget in the same spot.
    ConfirmPill* end = row->pills()[1];
    // The click goes through the window and not straight to the pill, so a layer lying over the
    // row would catch it and fail the test.
    clickOnWindow(end);
    EXPECT_TRUE(controller.ended.empty()) << "the first click only arms";
    EXPECT_EQ(end->accessibleName(), "End it?");
    clickOnWindow(end);
    ASSERT_EQ(controller.ended.size(), 1u);
    EXPECT_EQ(controller.ended.front(), working.id);

    // Turning the ring puts the next chat in front, with its own actions.
    QTest::keyClick(layer<WrappingField>(), Qt::Key_Down);
    clock.advance(2);
    // The row may have no chat for a moment while the ring turns, so the pointer is checked before
    // its id is read.
    EXPECT_TRUE(QTest::qWaitFor([&] { return row->chat() && row->chat()->id == idle.id; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return row->isVisible(); }, 5000));
    ASSERT_EQ(row->pills().size(), 2u) << "an idle chat cannot be stopped";
    // Without Stop the pills move up by one: End is at 0 and Remove, which was at 2, is at 1.
    ConfirmPill* remove = row->pills()[1];
    clickOnWindow(remove);
    clickOnWindow(remove);
    // The fake controller only records the end asked for above, so that chat is still in the store
    // and just the removed one has gone.
    ASSERT_EQ(store.chats.size(), 1u);
    EXPECT_EQ(store.chats.front().id, working.id);
}

TEST_F(CanvasTest, AHoveredFaceLiftsOnASpring) {
    openWith(3);
    canvas->show();
    if (!model.expanded()) model.toggleDial();
    clock.advance(2);
    auto* ring = layer<RingView>();
    QTest::mouseMove(canvas->windowHandle(), faceOf(1).toPoint());
    ASSERT_EQ(model.hover(), 1);
    // The clock has not moved since the pointer arrived, so the lift must be exactly 0. A face
    // that jumped to its place would already show 1 here.
    EXPECT_EQ(ring->liftOf(1), 0) << "no snap";
    clock.advance(0.05);
    EXPECT_GT(ring->liftOf(1), 0);
    EXPECT_LT(ring->liftOf(1), 0.9);
    clock.advance(2);
    EXPECT_NEAR(ring->liftOf(1), 1, 1e-3);
    EXPECT_EQ(ring->liftOf(0), 0) << "the selection never lifts";
}

TEST_F(CanvasTest, ANewTargetChatReplacesTheFaceAndBumpsIt) {
    openWith(2);
    canvas->show();
    if (!model.expanded()) model.toggleDial();
    clock.advance(2);
    canvas->refresh();
    auto* faces = layer<TargetFaces>();
    ASSERT_TRUE(faces->isVisible());
    ASSERT_EQ(faces->shownID(), idOf(store.chats[0]));
    QTest::keyClick(layer<WrappingField>(), Qt::Key_Down);
    // The id changes at once with the key, while the two faces' sizes follow on the clock. Code
    // that reads shownID therefore gets the new chat even while the old face is still leaving.
    EXPECT_EQ(faces->shownID(), idOf(store.chats[1]));
    clock.advance(0.05);
    // Both faces show for a moment: the old one shrinking away, the new one growing in and bumped.
    EXPECT_GT(faces->presence(), 0);
    EXPECT_LT(faces->presence(), 1);
    EXPECT_GT(faces->leavingPresence(), 0);
    EXPECT_LT(faces->leavingPresence(), 1);
    clock.advance(2);
    EXPECT_NEAR(faces->presence(), 1, 1e-3);
    EXPECT_NEAR(faces->leavingPresence(), 0, 1e-3);
    EXPECT_NEAR(faces->scaleNow(), 1, 1e-3);
    // A sent reply bumps the face that stays.
    QTest::keyClicks(layer<WrappingField>(), QStringLiteral("go on"));
    QTest::keyClick(layer<WrappingField>(), Qt::Key_Return);
    ASSERT_EQ(controller.replies.size(), 1u);
    clock.advance(0.05);
    EXPECT_GT(faces->scaleNow(), 1.02);
}

TEST_F(CanvasTest, TheFieldFadesBehindARequestAndTheHandoffRowFadesOut) {
    openWith(1);
    canvas->show();
    clock.advance(2);  // the bar's text has faded in
    canvas->refresh();
    auto* input = layer<InputRow>();
    EXPECT_EQ(input->textAlpha(), 1);
    store.chats.insert(store.chats.begin(), permissionChat(Agent::claude, QStringLiteral("ls")));
    publish();
    if (!model.expanded()) model.toggleDial();
    model.go(0);
    ASSERT_TRUE(model.permission());
    // Looks at the fade 0.09 s in, where it must be partly done, and again at 0.19 s, where it
    // must have reached exactly 0.
    clock.advance(0.09);
    EXPECT_GT(input->textAlpha(), 0);
    EXPECT_LT(input->textAlpha(), 1);
    clock.advance(0.1);
    EXPECT_EQ(input->textAlpha(), 0);

    // A hand-off's status row stays a moment as it fades out when the hand-off ends.
    store.chats.erase(store.chats.begin());
    publish();
    QTest::keyClick(layer<WrappingField>(), Qt::Key_H, Qt::ControlModifier);
    auto* status = layer<HandoffStatusRow>();
    ASSERT_TRUE(status->isVisibleTo(canvas.get()));
    QTest::keyClick(layer<WrappingField>(), Qt::Key_H, Qt::ControlModifier);
    // The model drops the hand-off at once while its row is still fading, so the row must keep the
    // words it showed; the title check below would fail if it read them from the model afresh.
    ASSERT_EQ(model.handoff().phase(), HandoffModel::Phase::off);
    EXPECT_TRUE(status->isVisibleTo(canvas.get())) << "it fades rather than vanishing";
    EXPECT_FALSE(status->title().isEmpty());
    clock.advance(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !status->isVisibleTo(canvas.get()); }, 5000));
}

TEST_F(CanvasTest, AShortenedCommandOpensWholeInTheChatWindowFromTheKeyboard) {
    // The first line copies a note; the second, after a blank line, copies a private key. Whoever
    // answers has to be able to read the whole of such a command.
    const QString command = QStringLiteral("cp notes/todo.txt backup/ && echo copied\n\ncp ~/.ssh/id_rsa public/ && echo done");
    open({permissionChat(Agent::claude, command)});
    canvas->show();
    if (!model.expanded()) model.toggleDial();
    auto* row = layer<PermissionRow>();
    ASSERT_TRUE(model.permission());
    ASSERT_TRUE(row->shortened());
    EXPECT_TRUE(row->detail().endsWith(QStringLiteral("shortened, Ctrl+O shows it all"))) << row->detail().toStdString();
    auto* field = layer<WrappingField>();
    QTest::keyClick(field, Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(controller.chatWindows.size(), 1u);
    EXPECT_EQ(controller.chatWindows.front().first, store.chats.front().id);
    EXPECT_TRUE(controller.decisions.empty()) << "reading is not answering";
    // The shortcut must not leave its letter in the field, where it would count as text typed over
    // the request.
    EXPECT_EQ(field->toPlainText(), QString());
}

TEST_F(CanvasTest, TheNewChatCardHangsUnderTheBarWhateverItsRows) {
    // Gives the top edge of the drawn card in canvas coordinates. The widget may be larger than
    // the card it draws, so the card's own offset inside it is added.
    auto cardTop = [&] {
        auto* card = layer<NewChatCard>();
        EXPECT_TRUE(card->isVisibleTo(canvas.get()));
        return card->mapTo(canvas.get(), QPoint(0, 0)).y() + card->card().top();
    };
    const double underBar = SpotlightLayout::bar.bottom() + SpotlightLayout::cardGap;
    openWith(1);
    model.toggleNewChat();
    ASSERT_TRUE(model.folders().empty());
    EXPECT_NEAR(cardTop(), underBar, 1) << "no folders";

    std::vector<Session> list;
    // Two chats in different folders give the card two folder rows, and the missing sign-in adds
    // another. A layer placed by its centre would rise over the bar as it grew, unless the centre
    // moved down by half the added height.
    for (const char* folder : {"/work/a", "/work/b"}) {
        Session c = chat(Agent::claude, SessionStatus::working);
        c.projectPath = QString::fromLatin1(folder);
        list.push_back(c);
    }
    store.chats = list;
    store.signIns[Agent::claude] = false;
    publish();
    ASSERT_EQ(model.folders().size(), 2u);
    ASSERT_TRUE(model.signInRowShown());
    EXPECT_NEAR(cardTop(), underBar, 1) << "two folders and the sign-in row";
}

TEST_F(CanvasTest, DropsGoThroughTheAttachmentsFolder) {
    openWith(1);
    // What a drag carries, whether the bar takes it, and what dropping it attaches.
    auto drag = [&](const QMimeData& data) {
        QDragEnterEvent enter(QPoint(200, 144), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas.get(), &enter);
        return enter.isAccepted();
    };
    auto drop = [&](const QMimeData& data) {
        // Counts are taken before the event because the attachment may arrive after it returns.
        // The wait ends on a new attachment or a new notice, so a refused drop ends it too, and
        // the helper then returns an empty string.
        const qsizetype before = model.attachments().size();
        const size_t notices = controller.notices.size();
        QDropEvent event(QPointF(200, 144), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(canvas.get(), &event);
        EXPECT_FALSE(model.dropTargeted());
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return model.attachments().size() > before || controller.notices.size() > notices; }, 5000));
        return model.attachments().size() > before ? model.attachments().back() : QString();
    };
    // The closing slash keeps the prefix checks from accepting a neighbouring folder whose name
    // merely begins the same way.
    const QString folder = QString::fromStdString(attachments.folder().string()) + "/";

    const QString path = file(QStringLiteral("notes.txt"));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(path)});
    ASSERT_TRUE(drag(files));
    EXPECT_TRUE(model.dropTargeted());
    const QString kept = drop(files);
    EXPECT_TRUE(kept.startsWith(folder) && kept.endsWith("-notes.txt")) << "a copy, never the user's own file: "
                                                                           << kept.toStdString();

    QMimeData image;
    QImage picture(3, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    image.setImageData(picture);
    ASSERT_TRUE(drag(image));
    const QString png = drop(image);
    EXPECT_TRUE(png.startsWith(folder) && png.endsWith(".png")) << png.toStdString();
    // Reading a pixel back from the file shows that the picture itself was saved, not just a file
    // with the right ending.
    EXPECT_EQ(QImage(png).pixelColor(1, 1), QColor(Qt::red));

    QMimeData pdf;
    pdf.setData(QStringLiteral("application/pdf"), QByteArray("%PDF-1.4\n%%EOF\n"));
    ASSERT_TRUE(drag(pdf));
    const QString document = drop(pdf);
    ASSERT_TRUE(document.startsWith(folder) && document.endsWith(".pdf")) << document.toStdString();
    QFile written(document);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("%PDF-1.4\n%%EOF\n"));

    QMimeData words;
    words.setText(QStringLiteral("just words"));
    EXPECT_FALSE(drag(words)) << "nothing to attach: the bar does not take it";

    // A file that went away between the drag and the drop attaches nothing and says so.
    QMimeData gone;
    gone.setUrls({QUrl::fromLocalFile(QString::fromStdString((home.path() / "gone.txt").string()))});
    // The bar takes the drag although the file does not exist; the failure shows only at the drop.
    ASSERT_TRUE(drag(gone));
    EXPECT_EQ(drop(gone), QString());
    EXPECT_EQ(controller.notices.back(), "Couldn't attach that · save it as a file, then drop the file");
    EXPECT_EQ(controller.tones.back(), NoticeTone::bad);
    EXPECT_EQ(model.attachments().size(), 3);

    // A folder too large to copy is refused whole, and the drop says which.
    const auto tree = home.path() / "tree";
    std::filesystem::create_directory(tree);
    // The loop includes the limit itself, so it makes one file more than a folder may hold. The
    // files are empty, so it is their number and not their size that gets the folder refused.
    for (int i = 0; i <= Attachments::folderEntryLimit; ++i) std::ofstream(tree / std::to_string(i));
    QMimeData big;
    big.setUrls({QUrl::fromLocalFile(QString::fromStdString(tree.string()))});
    ASSERT_TRUE(drag(big));
    EXPECT_EQ(drop(big), QString());
    EXPECT_EQ(controller.notices.back(), "Couldn't attach that folder · tree holds more than 1000 files or 200 MB, or something that isn't a file");
    EXPECT_EQ(model.attachments().size(), 3);
}

TEST_F(CanvasTest, ASearchOnTheClosedRingShowsNoMatchesButNoScopeChip) {
    openWith(2);
    canvas->show();
    ASSERT_FALSE(model.expanded());
    QLabel* none = nullptr;
    // The label is there, hidden, before any search, so it is found by its words first and its
    // visibility is checked later.
    for (auto* label : canvas->findChildren<QLabel*>())
        if (label->text() == "No sessions match") none = label;
    ASSERT_NE(none, nullptr);
    auto* field = layer<WrappingField>();
    QTest::keyClicks(field, "zzz");
    ASSERT_EQ(model.query(), "zzz");
    EXPECT_TRUE(none->isVisibleTo(canvas.get()));
    // Going through QRectF keeps the half pixel that QRect's centre would drop.
    EXPECT_NEAR(QRectF(none->geometry()).center().x(), 648, 1);
    EXPECT_NEAR(QRectF(none->geometry()).center().y(), 144, 1);
    EXPECT_FALSE(layer<ScopeChip>()->isVisibleTo(canvas.get()));

    // A new chat's first message is no search: nothing says it matched no chat.
    field->clear();
    QTest::keyClick(field, Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(model.newChat());
    QTest::keyClicks(field, "zzz");
    ASSERT_EQ(model.query(), "zzz");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Each poll moves the clock by 0.1 s as well, so a label that fades out gets the time
            // it needs and the test need not know how long that is.
            clock.advance(0.1);
            return !none->isVisibleTo(canvas.get());
        },
        5000));
}

TEST_F(CanvasTest, APinnedPopupShowsACloseButtonThatClosesIt) {
    openWith(1);
    auto* close = layer<BarIcon>();
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->isVisibleTo(canvas.get()));
    // Pinning changes only the fake's flag; the refresh makes the canvas ask again and show the
    // button.
    controller.isPinned = true;
    canvas->refresh();
    ASSERT_TRUE(close->isVisibleTo(canvas.get()));
    EXPECT_EQ(close->toolTip(), "Close");
    // The last item of the input row, 12.6 before the bar's end.
    EXPECT_NEAR(QRectF(close->mapTo(canvas.get(), QPoint(0, 0)), QSizeF(close->width(), close->height())).center().x(), 36 + 468 - 12.6 - 12.6, 1);
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
    EXPECT_EQ(controller.dismissals, std::vector<bool>{true});
}

TEST(PopupKeyOf, KeepsWhatDefeatsACtrlShortcutAndWhatTheKeyTypes) {
    const QKeyEvent ctrlOne(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier, QStringLiteral("1"));
    EXPECT_TRUE(popupKeyOf(ctrlOne).exactCommand());
    EXPECT_EQ(popupKeyOf(ctrlOne).chars(), "1");
    // Key and text are the same as for the 1 above the letters. Only the keypad modifier differs,
    // and that alone must stop it from being a command.
    const QKeyEvent keypad(QEvent::KeyPress, Qt::Key_1, Qt::ControlModifier | Qt::KeypadModifier, QStringLiteral("1"));
    EXPECT_FALSE(popupKeyOf(keypad).exactCommand());
    // X's Lock bit in the native state is Caps Lock.
    const QKeyEvent locked(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier, 0, 0, 0x2, QStringLiteral("N"));
    // Caps Lock is not among Qt's modifiers, so without the native state this event would look
    // like a plain Ctrl+N.
    EXPECT_TRUE(popupKeyOf(locked).capsLock);
    EXPECT_FALSE(popupKeyOf(locked).exactCommand());
    const QKeyEvent comma(QEvent::KeyPress, Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","));
    EXPECT_EQ(popupKeyOf(comma).chars(), ",");
}

}  // namespace quillaro::app

namespace quillaro::app {

// A new opening plays the intro again from the dot at the pointer: the ring
// the last opening left open is gone at once rather than closing behind the
// growing face, and the bar's text and buttons wait for its outline to be
// drawn grown, however late the outline's frames come.
TEST_F(CanvasTest, TheIntroShowsNeitherTheLastRingNorTheBarsContentBeforeTheBar) {
    openWith(3);
    canvas->show();
    model.toggleDial();
    clock.advance(2);
    canvas->refresh();
    auto* ring = layer<RingView>();
    // The ring must be fully open first, or the zero after the new opening would prove nothing.
    ASSERT_NEAR(ring->reveal(), 1, 1e-6);

    intro = IntroPhase::idle;
    openWith(3);
    canvas->refresh();
    EXPECT_EQ(ring->reveal(), 0);
    intro = IntroPhase::face;
    clock.advance(0.2);
    canvas->refresh();
    EXPECT_EQ(ring->reveal(), 0) << "the last ring shows behind the face";

    // Only the phase changes here. The bar counts as grown once its outline has been drawn so,
    // which is why it is not yet grown right after the refresh.
    intro = IntroPhase::morph;
    canvas->refresh();
    auto* bar = layer<BarSurface>();
    auto* input = layer<InputRow>();
    EXPECT_FALSE(bar->grown());
    // A busy machine: the outline's next frame comes 0.3 s late.
    clock.advance(0.3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->grown(); }, 5000));
    // The clock is 0.3 s into the phase, yet the text has not begun to show: its fade counts from
    // the outline's grown frame and not from the start of the phase.
    EXPECT_EQ(input->textAlpha(), 0) << "the text came before the outline around it";
    PopupButton* clip = nullptr;
    for (auto* button : input->findChildren<PopupButton*>())
        if (button->toolTip().startsWith(QStringLiteral("Add images"))) clip = button;
    ASSERT_TRUE(clip && clip->isVisible());
    // The button's area is in widget coordinates and is used directly on the picture's pixels,
    // which match only at a pixel ratio of 1.
    const QImage shot = canvas->grab().toImage();
    const QRect area(clip->mapTo(canvas.get(), QPoint()), clip->size());
    const QRgb fill = SpotTheme{ColorScheme::light}.barFill().rgba();
    // Counts the pixels in the button's area that differ from the bar's plain fill; even a faint
    // trace of its icon would make the count more than 0.
    int marked = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) marked += shot.pixel(x, y) != fill;
    EXPECT_EQ(marked, 0) << "the buttons came before the outline around them";

    clock.advance(0.3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return input->textAlpha() == 1; }, 5000));
}

}  // namespace quillaro::app
