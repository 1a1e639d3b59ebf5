/*
 * These tests drive a real ChatThread widget with chats made by hand and look at the child widgets
 * it builds, found by object name. A manual clock and scheduler stand in for time, so an animation
 * can be read at an exact moment. The usual order is setChat, then settle to let layout and queued
 * tasks run, then checks; tests of an animation's first frame read it before settling or rely on
 * settle adding no time. Later tests call setChat again to see what an update keeps, adds or
 * removes. A few compare the drawn thread with stored pictures.
 */
#include "app/chat/chat_thread.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "app/attachments/attachments.h"
#include "app/attachments/thumbnails.h"
#include "app/chat/chat_motion.h"
#include "app/chat/chat_rows.h"
#include "app/chat/copy_chip.h"
#include "app/chat/look_effect.h"
#include "app/chat/message_text.h"
#include "app/chat/permission_card.h"
#include "app/kit/attachment_strip.h"
#include "app_support/drawn_texts.h"
#include "app_support/golden.h"
#include "app_support/qt_printing.h"
#include "chat_backdrop.h"
#include "chat_fixture.h"
#include "support/temp_dir.h"

namespace quillaro::app {
namespace {

using namespace quillaro::app::testing;

// A row's widget carries its row id in its object name. For a group that is the id of its oldest
// step, so tests look groups up by that step.
QString rowName(const UUID& id) { return "row:" + QString::fromStdString(id.uuidString()); }

// Lets the thread's layout and its next-turn tasks run.
void settle(ManualScheduler& scheduler) {
    // One round can queue work for the next, such as a layout that schedules a task, hence several
    // rounds. Advancing by 0 runs what is due without moving time, so animations stay where they
    // were.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        scheduler.advance(0);
    }
}

class ChatThreadTest : public ::testing::Test {
protected:
    // The thread needs a size and must be shown before rows can be laid out, scrolled or clicked.
    ChatThreadTest() {
        thread.resize(420, 600);
        thread.show();
    }
    void settle() { quillaro::app::settle(scheduler); }
    // The thread holds pointers to the clock, scheduler and gate, and its callbacks write to the
    // answers and the stop count. They are declared before it so that they are built first and
    // destroyed last.
    ManualClock clock;
    ManualScheduler scheduler{clock};
    TestGate gate;
    QStringList answers;
    int stops = 0;
    // The third callback counts confirmed stops, and the one taking a text records it and reports
    // success. The thumbnails pointer is null here; the attachment test builds a thread of its own
    // with real ones.
    ChatThread thread{{[] {}, [] {}, [this] { ++stops; }, [](bool) {},
                       [this](const QString& text) {
                           answers << text;
                           return true;
                       },
                       {},
                       {}},
                      {nullptr, &scheduler, QStringLiteral("/home/ann"), &gate, &clock}};
};

TEST_F(ChatThreadTest, ATimelineOfThirtyEntriesShowsEveryRowByItsId) {
    Session s = chat(SessionStatus::working, longTimeline(30));
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    settle();
    // Without this the loop below would pass on an empty thread.
    ASSERT_FALSE(thread.rows().empty());
    for (const ChatRow& row : thread.rows())
        EXPECT_TRUE(thread.findChild<QWidget*>(rowName(row.id))) << rowName(row.id).toStdString();
    EXPECT_TRUE(thread.findChild<QWidget*>("working"));
    EXPECT_FALSE(thread.findChild<QWidget*>("emptyState"));
}

TEST_F(ChatThreadTest, AClickOnAGroupHeaderOpensIt) {
    Session s = chat(SessionStatus::finished, timeline({userSays(1, "Build it"), tool(2), shell(3), edit(4),
                                                        agentSays(5, "Built.")}));
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    settle();
    // The group holds steps 2, 3 and 4, so it goes by the id of step 2.
    auto* group = thread.findChild<QWidget*>(rowName(idOf(2)));
    ASSERT_TRUE(group);
    // The steps are absent while the group is closed, not merely hidden.
    EXPECT_FALSE(group->findChild<QWidget*>("groupSteps"));
    QTest::mouseClick(group->findChild<QAbstractButton*>("groupHeader"), Qt::LeftButton);
    settle();
    // Looked up again, because opening may replace the row's widget and the old pointer could then
    // dangle.
    group = thread.findChild<QWidget*>(rowName(idOf(2)));
    ASSERT_TRUE(group);
    auto* steps = group->findChild<QWidget*>("groupSteps");
    ASSERT_TRUE(steps);
    EXPECT_TRUE(thread.viewState().expanded.contains(idOf(2)));
    // One shell, one edit and one tool step give the three parts; the same wording comes from
    // ChatRows::summary.
    EXPECT_EQ(group->accessibleName(), "Ran 1 command · edited 1 file · 1 other step");
}

TEST_F(ChatThreadTest, CopyPutsTheMessageOnTheClipboard) {
    Session s = chat(SessionStatus::waitingReply, timeline({agentSays(1, "Use **make** to build.")}));
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    settle();
    auto* chip = thread.findChild<QWidget*>(rowName(idOf(1)))->findChild<CopyChip*>();
    ASSERT_TRUE(chip);
    QTest::mouseClick(chip, Qt::LeftButton);
    // The copy is the message as written, with its Markdown asterisks, not the formatted words on
    // screen.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Use **make** to build.");
    EXPECT_TRUE(chip->copied());
    EXPECT_EQ(chip->text(), "Copied");
}

TEST_F(ChatThreadTest, OnlyWebLinksAreLiveAndMarkupStaysText) {
    // The message mixes an HTML tag, a web link and a link to a local file. The label shows rich
    // text, so the tag has to be escaped and just the web link may become an anchor.
    Session s = chat(SessionStatus::waitingReply,
                     timeline({agentSays(1, "<img src=\"file:///etc/passwd\"> see [docs](https://e.org) or [x](file:///etc)")}));
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    settle();
    auto* text = thread.findChild<QLabel*>("messageText");  // MessageText has no meta-object of its own
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->text().contains("<img"));
    EXPECT_TRUE(text->text().contains("<a href=\"https://e.org\">docs</a>"));
    EXPECT_FALSE(text->text().contains("file:///etc\""));
}

TEST_F(ChatThreadTest, StalledWorkOffersStopThroughTheConfirmPill) {
    Session s = chat(SessionStatus::working, timeline({tool(1)}));
    // 200 seconds are 3 minutes and 20 seconds, and the warning drops the rest: "3m".
    s.quietSeconds = 200;
    s.canStop = true;
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    settle();
    auto* warning = thread.findChild<QLabel*>("stallWarning");
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->text(), "No activity for 3m · it may have stopped");
    auto* pill = thread.findChild<QWidget*>("working")->findChild<QAbstractButton*>();
    ASSERT_TRUE(pill);
    // One line while the row has room for it beside the pill, at either ratio.
    for (const qreal ratio : {1.0, 2.0}) {
        const std::vector<DrawnText> drawn = drawnTexts(*warning, ratio);
        // A run equal to the whole text means that the label neither wrapped nor shortened it.
        EXPECT_TRUE(std::any_of(drawn.begin(), drawn.end(), [&](const DrawnText& d) { return d.text == warning->text(); }))
            << ratio << ": " << drawn.size() << " runs in " << warning->width() << " points";
    }
    EXPECT_LE(warning->geometry().right(), pill->geometry().left());
    // The first click arms the pill and stops nothing.
    QTest::mouseClick(pill, Qt::LeftButton);
    // A refresh of the chat between the two clicks keeps the pill armed.
    s.quietSeconds = 220;
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    settle();
    // The armed state lives in this widget, so the update must keep the same one. A rebuilt pill
    // would take the next click as its first.
    auto* same = thread.findChild<QWidget*>("working")->findChild<QAbstractButton*>();
    ASSERT_EQ(same, pill);
    QTest::mouseClick(pill, Qt::LeftButton);
    // Two clicks make exactly one stop.
    EXPECT_EQ(stops, 1);
}

TEST_F(ChatThreadTest, ALongChatOpensWithItsNewestRowsAndBringsInOlderOnesAtTheTop) {
    std::vector<TimelineEvent> events;
    // Session timelines run newest first, so this counts down. Users and agents alternate with
    // distinct texts, so no entries merge and 200 entries give 200 rows.
    for (int n = 200; n >= 1; --n) events.push_back(n % 2 ? userSays(n, QStringLiteral("ask %1").arg(n))
                                                          : agentSays(n, QStringLiteral("answer %1").arg(n)));
    thread.setChat(chat(SessionStatus::finished, events), std::nullopt, ContinuePlan::replyNow, false);
    settle();
    ASSERT_EQ(thread.rows().size(), 200u);
    EXPECT_TRUE(thread.findChild<QWidget*>(rowName(idOf(200))));
    // All 200 rows exist as data, but the oldest has no widget yet; the thread builds widgets for
    // the newest rows first.
    EXPECT_FALSE(thread.findChild<QWidget*>(rowName(idOf(1))));
    EXPECT_GT(thread.verticalScrollBar()->value(), 0);  // opened at the bottom
    // Each jump to the top brings in an older batch, and three must be enough to reach the first
    // row. The new rows go in above, so the scroll value has to grow by their height, or the
    // reader would be thrown to the start of the batch.
    for (int i = 0; i < 3 && !thread.findChild<QWidget*>(rowName(idOf(1))); ++i) {
        thread.verticalScrollBar()->setValue(0);
        settle();
        // The rows read stay in place.
        EXPECT_GT(thread.verticalScrollBar()->value(), 0);
    }
    EXPECT_TRUE(thread.findChild<QWidget*>(rowName(idOf(1))));
}

TEST_F(ChatThreadTest, AnEmptyChatShowsTheEmptyState) {
    thread.setChat(chat(SessionStatus::waitingReply), std::nullopt, ContinuePlan::replyNow, false);
    settle();
    EXPECT_TRUE(thread.findChild<QWidget*>("emptyState"));
}

TEST(ChatThreadAttachments, AUserBubbleDrawsOnlyTheAttachmentsFolderAsPictures) {
    quillaro::testing::TempDir home{"qv-chat-files"};
    const QuillaroPaths paths{home.path()};
    Attachments attachments{paths};
    Thumbnails thumbnails{attachments};
    // A real picture, written into the attachments folder, is the one path the bubble may load.
    const QString kept = QString::fromStdString((attachments.folder() / "shot.png").string());
    QImage(8, 8, QImage::Format_RGB32).save(kept);
    // A reply naming a device and a picture outside the folder, as any prompt text may.
    const QString text = QStringLiteral("Look\n\nAttached files (open them with your tools):\n- %1\n- /dev/zero\n- /etc/hostname.png")
                             .arg(kept);
    ManualClock clock;
    ManualScheduler scheduler{clock};
    TestGate gate{true};
    QStringList shown;
    ChatThread thread({[] {}, [] {}, [] {}, [](bool) {}, [](const QString&) { return true; },
                       [&shown](const QString& path) { shown << path; }, {}},
                      {&thumbnails, &scheduler, QString(), &gate, &clock});
    thread.resize(420, 400);
    thread.setChat(chat(SessionStatus::waitingReply, timeline({userSays(1, text)})), std::nullopt,
                   ContinuePlan::replyNow, false);
    thread.show();
    settle(scheduler);
    auto* strip = thread.findChild<AttachmentStrip*>();
    ASSERT_TRUE(strip);
    // The strip still lists all three files. The limit is on which ones are read as pictures, not
    // on which are named.
    EXPECT_EQ(strip->files(), (QStringList{kept, "/dev/zero", "/etc/hostname.png"}));
    // The state none shows that nothing was loaded or queued for the path. It matters most for
    // /dev/zero, which never ends when read.
    EXPECT_EQ(thumbnails.image("/dev/zero", 40).state, Thumbnails::Lookup::State::none);
    EXPECT_EQ(thumbnails.image("/etc/hostname.png", 40).state, Thumbnails::Lookup::State::none);
    EXPECT_NE(thumbnails.image(kept, 40).state, Thumbnails::Lookup::State::none);
    // A click on the picture asks for the large preview.
    const auto look = strip->lookOf(kept);
    ASSERT_TRUE(look);
    QTest::mouseClick(strip, Qt::LeftButton, Qt::NoModifier, look->rect.center().toPoint());
    EXPECT_EQ(shown, QStringList{kept});
}

TEST(ChatThreadPicture, AFoldedLongAgentMessage) {
    QString words;
    // Sixty sentences are far more than a folded bubble shows, and the bold and code spans check
    // that folding copes with formatted text.
    for (int i = 0; i < 60; ++i) words += QStringLiteral("Line %1 of a long **answer** with `code` in it. ").arg(i);
    ManualClock clock;
    ManualScheduler scheduler{clock};
    TestGate gate{true};
    auto* thread = new ChatThread({[] {}, [] {}, [] {}, [](bool) {}, [](const QString&) { return true; }, {}, {}},
                                  {nullptr, &scheduler, QString(), &gate, &clock});
    thread->setFixedSize(420, 320);
    thread->setChat(chat(SessionStatus::waitingReply, timeline({agentSays(1, words)})), std::nullopt,
                    ContinuePlan::replyNow, false);
    ChatBackdrop host(thread, 420);  // a chat window's thread
    host.show();
    settle(scheduler);
    EXPECT_TRUE(thread->findChild<QPushButton*>("showMore"));
    EXPECT_TRUE(matchesGoldens(host, "chat", "agent_message_folded"));
}

}  // namespace
}  // namespace quillaro::app

namespace quillaro::app {
namespace {

using namespace quillaro::app::testing;

// Gives null both for a null view and for a view whose graphics effect is missing or of another
// type, so the result of findChild can be passed straight in.
LookEffect* lookOf(QWidget* view) { return view ? dynamic_cast<LookEffect*>(view->graphicsEffect()) : nullptr; }

TEST_F(ChatThreadTest, AnAppendedRowFadesInWhileTheOthersStayAsTheyAre) {
    Session s = chat(SessionStatus::waitingReply, timeline({userSays(1, "one"), agentSays(2, "two")}));
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    settle();
    EXPECT_FALSE(lookOf(thread.findChild<QWidget*>(rowName(idOf(2))))) << "the first build shows at once";

    s.timeline = timeline({userSays(1, "one"), agentSays(2, "two"), userSays(3, "three")});
    // No settle follows, so the effect is read at its first frame, before any time has passed.
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    EXPECT_FALSE(lookOf(thread.findChild<QWidget*>(rowName(idOf(2)))));
    LookEffect* added = lookOf(thread.findChild<QWidget*>(rowName(idOf(3))));
    ASSERT_TRUE(added);
    EXPECT_EQ(added->look().opacity, 0);
    // Rows just fade; growing is kept for the permission card.
    EXPECT_EQ(added->look().scale, 1);
    clock.advance(0.08);
    EXPECT_NEAR(added->look().opacity, ChatMotion::appear().progress(0.08), 1e-5);
    EXPECT_GT(added->look().opacity, 0.5);
    EXPECT_LT(added->look().opacity, 1);
    // 0.08 + 0.1 gives 0.18 seconds, by which time the fade is over and the look changes nothing.
    clock.advance(0.1);
    EXPECT_TRUE(added->look().identity());
}

TEST_F(ChatThreadTest, TheFootBlocksComeInTheirOwnWays) {
    Session s = chat(SessionStatus::working, timeline({userSays(1, "go")}));
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    settle();
    EXPECT_FALSE(lookOf(thread.findChild<QWidget*>("working")));

    // The permission card grows from 0.97 about its bottom edge as it fades in.
    s.status = SessionStatus::needsPermission;
    s.command = QStringLiteral("make");
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    LookEffect* card = lookOf(thread.findChild<QWidget*>("permissionCard"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->look().opacity, 0);
    EXPECT_NEAR(card->look().scale, 0.97, 1e-5);
    // The anchor is in fractions of the view: half its width, all of its height, so the middle of
    // the bottom edge stays put.
    EXPECT_EQ(card->look().anchor, QPointF(0.5, 1));
    clock.advance(0.1);
    // The scale covers the missing 0.03 in step with the fade: 0.97 at progress 0, 0.985 halfway,
    // 1 at the end.
    EXPECT_NEAR(card->look().scale, 0.97 + 0.03 * ChatMotion::appear().progress(0.1), 1e-5);

    // The ended notice moves in from below.
    clock.advance(1);
    settle();
    s.status = SessionStatus::ended;
    s.command.reset();
    thread.setChat(s, Notice{QStringLiteral("Ended"), NoticeTone::good, std::nullopt, 0}, ContinuePlan::replyNow, false);
    LookEffect* notice = lookOf(thread.findChild<QWidget*>(QStringLiteral("endedNotice")));
    ASSERT_TRUE(notice);
    // The permission card goes the way it came, as a picture where it stood.
    EXPECT_EQ(thread.leavingCount(), 1u);
    EXPECT_FALSE(thread.findChild<QWidget*>("permissionCard"));
    EXPECT_GT(notice->look().offset.y(), 0);
    EXPECT_EQ(notice->look().opacity, 0);
    // The receipt fades in and its symbol bounces once.
    auto* receipt = thread.findChild<Receipt*>("receipt");
    ASSERT_TRUE(receipt);
    EXPECT_TRUE(lookOf(receipt));
    EXPECT_EQ(receipt->symbolScale(), 1);
    clock.advance(0.12);
    // The bounce peaks at 0.12 seconds and is back at 1 later on.
    EXPECT_NEAR(receipt->symbolScale(), ChatMotion::bounceScale, 1e-3);
    EXPECT_GT(notice->look().opacity, 0.8);
    clock.advance(0.1);
    EXPECT_TRUE(notice->look().identity());
    clock.advance(1);
    EXPECT_EQ(receipt->symbolScale(), 1);
    // Clearing the leaving picture takes real turns of the event loop, so the manual clock alone
    // is not enough.
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread.leavingCount() == 0; }));
    // A new text for the same receipt does not bounce again.
    thread.setChat(s, Notice{QStringLiteral("Ended again"), NoticeTone::good, std::nullopt, 0}, ContinuePlan::replyNow, false);
    clock.advance(0.12);
    EXPECT_EQ(thread.findChild<Receipt*>("receipt")->symbolScale(), 1);
}

TEST_F(ChatThreadTest, UnderReduceMotionRowsAndBlocksAppearAtOnceAndTheDotsStandStill) {
    Session s = chat(SessionStatus::working, timeline({userSays(1, "go")}));
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    settle();
    auto* dots = thread.findChild<QWidget*>("workingDots");
    ASSERT_TRUE(dots);
    auto* frames = dots->findChild<Animator*>();
    ASSERT_TRUE(frames);
    EXPECT_TRUE(frames->running());

    // The setting is switched while the dots run, so the thread has to react to the change and not
    // just read it when it builds the dots.
    gate.setReduceMotion(true);
    EXPECT_FALSE(frames->running());
    s.timeline = timeline({userSays(1, "go"), agentSays(2, "done")});
    s.status = SessionStatus::finished;
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    // With motion reduced the new row gets no effect at all, instead of a very short one.
    EXPECT_FALSE(lookOf(thread.findChild<QWidget*>(rowName(idOf(2)))));
}

TEST_F(ChatThreadTest, ANewRowScrollsToTheEndWithTheSpringAndAGrowingGroupDoesNot) {
    // Kept oldest first so that new entries can be appended; reverse iterators turn it into the
    // newest-first order a session needs.
    std::vector<TimelineEvent> oldestFirst;
    for (int n = 1; n <= 30; ++n)
        oldestFirst.push_back(n % 2 ? userSays(n, QStringLiteral("ask %1").arg(n)) : agentSays(n, QStringLiteral("answer %1").arg(n)));
    oldestFirst.push_back(tool(31));
    Session s = chat(SessionStatus::working, {oldestFirst.rbegin(), oldestFirst.rend()});
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    settle();
    EXPECT_FALSE(thread.scrolling());

    // One more step in the last group: the same rows, no animated scroll.
    oldestFirst.push_back(tool(32));
    s.timeline = {oldestFirst.rbegin(), oldestFirst.rend()};
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    settle();
    EXPECT_FALSE(thread.scrolling());

    // Taken after the group grew, so the scroll is measured from where the reader stands now.
    const double start = thread.verticalScrollBar()->value();
    oldestFirst.push_back(agentSays(33, "All done, and here is a longer answer that takes a few lines in the thread."));
    s.timeline = {oldestFirst.rbegin(), oldestFirst.rend()};
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    settle();  // the new row is laid out: the scroll follows the new end
    const double end = thread.verticalScrollBar()->maximum();
    ASSERT_GT(end, start);
    EXPECT_TRUE(thread.scrolling());
    EXPECT_EQ(thread.scrollTarget(), end);
    // Settling added no time, so the scroll has its target but has not moved.
    EXPECT_NEAR(thread.scrollPosition(), start, 1e-5);
    clock.advance(0.15);
    // The position is a share of the way: at progress 0.5, a scroll from 1000 to 1100 would stand
    // at 1050.
    EXPECT_NEAR(thread.scrollPosition(), start + (end - start) * Motion::move.progress(0.15), 1e-3);
    clock.advance(1);
    EXPECT_FALSE(thread.scrolling());
    // The spring is done by the manual clock, but the scroll bar gets its last value through the
    // real event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread.verticalScrollBar()->value() == end; }));
}

TEST_F(ChatThreadTest, OneMessageAtATimeReadsCopied) {
    Session s = chat(SessionStatus::waitingReply, timeline({agentSays(1, "first"), agentSays(2, "second")}));
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    settle();
    // Finds the chip anew on each call, so no pointer is held across an update.
    auto chipOf = [&](int n) { return thread.findChild<QWidget*>(rowName(idOf(n)))->findChild<CopyChip*>(); };
    QTest::mouseClick(chipOf(1), Qt::LeftButton);
    EXPECT_TRUE(chipOf(1)->copied());
    EXPECT_EQ(chipOf(1)->copiedAmount(), 0);
    // The manual clock moves 0.075 seconds here and the scheduler 0.925 below, which makes the
    // full second between the two copies.
    clock.advance(0.075);
    EXPECT_NEAR(chipOf(1)->copiedAmount(), ChatMotion::copied().progress(0.075), 1e-5);

    scheduler.advance(0.925);  // 1 s after the first copy
    QTest::mouseClick(chipOf(2), Qt::LeftButton);
    EXPECT_FALSE(chipOf(1)->copied());
    EXPECT_TRUE(chipOf(2)->copied());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "second");
    // Now 1.5 seconds after the first copy and 0.5 after the second. A clearing that did not check
    // whose mark it clears would wipe the second one here.
    scheduler.advance(0.5);  // the first copy's clearing leaves the second alone
    EXPECT_TRUE(chipOf(2)->copied());
    // 1.4 seconds after the second copy its own clearing has run, and the shared marker is empty.
    scheduler.advance(0.9);
    EXPECT_FALSE(chipOf(2)->copied());
    EXPECT_FALSE(thread.copyMarker().current());
}

TEST_F(ChatThreadTest, AMessagesContextMenuCopiesIt) {
    Session s = chat(SessionStatus::waitingReply, timeline({userSays(1, "deploy **now**"), agentSays(2, "Done.")}));
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    settle();
    // A known text beforehand, so that words left by another test cannot pass for the copy.
    QGuiApplication::clipboard()->setText("before");
    QLabel* text = nullptr;  // the message's words (MessageText has no meta-object of its own)
    for (auto* label : thread.findChild<QWidget*>(rowName(idOf(1)))->findChildren<QLabel*>())
        if (label->accessibleName() == "deploy **now**") text = label;
    ASSERT_TRUE(text);
    // The signal is sent directly, which opens the menu without depending on how the platform
    // reports a right click.
    emit text->customContextMenuRequested(QPoint(4, 4));
    auto* menu = text->findChild<QMenu*>("messageMenu");
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions()[0]->text(), "Copy message");
    menu->actions()[0]->trigger();
    menu->close();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "deploy **now**");
    // The menu and the chip share one mark, so copying by either way makes the chip read "Copied".
    EXPECT_TRUE(thread.findChild<QWidget*>(rowName(idOf(1)))->findChild<CopyChip*>()->copied());
}

TEST_F(ChatThreadTest, AGroupsChevronTurnsAsItOpens) {
    Session s = chat(SessionStatus::finished, timeline({tool(1), shell(2), agentSays(3, "ok")}));
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    settle();
    QTest::mouseClick(thread.findChild<QWidget*>(rowName(idOf(1)))->findChild<QAbstractButton*>("groupHeader"), Qt::LeftButton);
    settle();
    // Fetched after the click has settled, as opening may rebuild the row.
    auto* group = thread.findChild<QWidget*>(rowName(idOf(1)));
    LookEffect* steps = lookOf(group->findChild<QWidget*>("groupSteps"));
    ASSERT_TRUE(steps);
    EXPECT_EQ(steps->look().opacity, 0);
    clock.advance(0.1);
    // The steps follow the Motion::move curve, not the ChatMotion::appear curve used for new rows.
    EXPECT_NEAR(steps->look().opacity, Motion::move.progress(0.1), 1e-5);
}

}  // namespace
}  // namespace quillaro::app

namespace quillaro::app {
namespace {

using namespace quillaro::app::testing;

// The words of a row's message (MessageText has no meta-object of its own).
QLabel* wordsOf(QWidget* row) {
    // Returns the first label with that name, or null if the row has none, so callers check the
    // result before using it.
    for (auto* label : row->findChildren<QLabel*>())
        if (label->objectName() == "messageText") return label;
    return nullptr;
}

TEST_F(ChatThreadTest, AnUpdateLeavesTheRowsItDidNotChangeAsTheyAre) {
    std::vector<TimelineEvent> oldestFirst{userSays(1, "Build it"), agentSays(2, "Building now, then the tests."),
                                           tool(3)};
    Session s = chat(SessionStatus::working, {oldestFirst.rbegin(), oldestFirst.rend()});
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    settle();
    // A QPointer turns null when its widget is destroyed. A row that was rebuilt is thus caught
    // below, even if the new widget has the same name.
    QPointer<QWidget> user = thread.findChild<QWidget*>(rowName(idOf(1)));
    QPointer<QWidget> agent = thread.findChild<QWidget*>(rowName(idOf(2)));
    QPointer<QWidget> group = thread.findChild<QWidget*>(rowName(idOf(3)));
    ASSERT_TRUE(user && agent && group);
    QPointer<QLabel> words = wordsOf(agent);
    ASSERT_TRUE(words);
    // The user selects words of the answer and opens the menu of their own message.
    words->setSelection(0, 8);
    ASSERT_EQ(words->selectedText(), "Building");
    emit wordsOf(user)->customContextMenuRequested(QPoint(4, 4));
    QPointer<QMenu> menu = wordsOf(user)->findChild<QMenu*>("messageMenu");
    ASSERT_TRUE(menu && menu->isVisible());

    // The agent takes another step, then another: the group grows in place.
    for (int n = 4; n <= 5; ++n) {
        oldestFirst.push_back(tool(n));
        s.timeline = {oldestFirst.rbegin(), oldestFirst.rend()};
        // The quiet time changes along with the steps, so each update differs in more than its
        // timeline.
        s.quietSeconds = n;
        thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
        settle();
    }
    EXPECT_EQ(thread.findChild<QWidget*>(rowName(idOf(1))), user.data());
    EXPECT_EQ(thread.findChild<QWidget*>(rowName(idOf(2))), agent.data());
    // Checked before use: the label must have outlived both updates for its selection to mean
    // anything.
    ASSERT_TRUE(words);
    EXPECT_EQ(words->selectedText(), "Building");
    EXPECT_TRUE(menu && menu->isVisible());
    ASSERT_TRUE(thread.findChild<QWidget*>(rowName(idOf(3))));
    // Steps 3, 4 and 5, still under the id of step 3.
    EXPECT_EQ(thread.findChild<QWidget*>(rowName(idOf(3)))->accessibleName(), "3 steps");
    if (menu) menu->close();
}

}  // namespace
}  // namespace quillaro::app

namespace quillaro::app {
namespace {

using namespace quillaro::app::testing;

// A chat whose commands hold Hebrew and Arabic: the permission rows ("Asked:",
// "You allowed:", "Answered in …") keep each shell word where it runs, also
// on their second line, and a row in Hebrew reads from the right on both.
TEST(ChatThreadRows, RightToLeftCommandRowsGolden) {
    ManualClock clock;
    ManualScheduler scheduler{clock};
    TestGate gate{true};
    auto* thread = new ChatThread({[] {}, [] {}, [] {}, [](bool) {}, [](const QString&) { return true; }, {}, {}},
                                  {nullptr, &scheduler, QString(), &gate, &clock});
    thread->setFixedSize(440, 420);
    // In a raw string the \n stays as two characters, as it would stand in a shell command, and
    // does not break the line.
    const QString hebrew = QStringLiteral(R"(printf "%s\n" "שורה ראשונה 1" "שורה שנייה 2" "שורה שלישית 3")");
    const QString arabic = QStringLiteral(R"(printf "%s\n" "السطر الأول 1" "السطر الثاني 2")");
    // The first and third entries carry the command again as detail, the second has none, and the
    // last is a sentence wholly in Hebrew. Together they cover rows that start in Latin letters
    // and one that reads from the right throughout.
    thread->setChat(chat(SessionStatus::working,
                         timeline({event(1, Kind::permission, "Asked: Run " + hebrew, hebrew),
                                   event(2, Kind::permission, "You allowed: Run " + hebrew),
                                   event(3, Kind::permission, "Asked: Run " + arabic, arabic),
                                   event(4, Kind::tool, QString::fromUtf8("Answered in Claude Code — Run ") + arabic,
                                         "Run " + arabic, "notice"),
                                   event(5, Kind::tool, QStringLiteral("הסוכן עצר כדי לחכות לתשובה שלך לפני שימשיך בעבודה"),
                                         std::nullopt, "notice")})),
                    std::nullopt, ContinuePlan::replyNow, false);
    ChatBackdrop host(thread, 440);
    settle(scheduler);
    EXPECT_TRUE(matchesGoldens(host, "chat", "thread_right_to_left"));
}

TEST(ChatThreadRows, EachRowKeepsThePartsLook) {
    ManualClock clock;
    ManualScheduler scheduler{clock};
    TestGate gate{true};
    auto* thread = new ChatThread({[] {}, [] {}, [] {}, [](bool) {}, [](const QString&) { return true; }, {}, {}},
                                  {nullptr, &scheduler, QString(), &gate, &clock});
    thread->setFixedSize(440, 640);  // the panel's page
    // It has id 3 but is placed after step 4 in the timeline. Order comes from the position in the
    // list, so the group begins with step 4 and takes that id.
    TimelineEvent read = event(3, Kind::tool,
                               "Read every file of the chat folder, then the kit's buttons, then the tests that use them, "
                               "and then the notes on the panel",
                               QStringLiteral("/home/ann/src/quillaro/app/chat/views/rows/chat_thread.cpp"), "tool");
    // The headline is matched by the title further down, so it is given the full long text.
    read.title = read.text;
    thread->setChat(chat(SessionStatus::working,
                         timeline({userSays(1, "Tidy the thread"), agentSays(2, "Done."),
                                   event(7, Kind::permission, "You allowed make"), tool(4), read, shell(5, "make -j3"), edit(6)})),
                    std::nullopt, ContinuePlan::replyNow, false);
    ChatBackdrop host(thread, 440);
    settle(scheduler);

    // A short answer makes a narrow bubble beside its face.
    auto* agent = thread->findChild<QWidget*>(rowName(idOf(2)));
    ASSERT_TRUE(agent);
    auto* bubble = agent->findChild<QWidget*>("agentBubble");
    ASSERT_TRUE(bubble);
    // The bubble starts 36 points in, which leaves room for the face on its left.
    EXPECT_EQ(bubble->x(), 36);
    EXPECT_LT(bubble->width(), 100);

    // The last group of a working chat is open; its kinds sit in circles.
    auto* group = thread->findChild<QWidget*>(rowName(idOf(4)));
    ASSERT_TRUE(group);
    int circles = 0;
    // The circles are recognised by their size of 18 by 18. Four steps give three of them, since
    // the read step was made with "tool" and shares a kind with step 4; the shell and the edit add
    // one each.
    for (auto* icon : group->findChild<QWidget*>("groupHeader")->findChildren<QWidget*>())
        if (icon->size() == QSize(18, 18)) ++circles;
    EXPECT_EQ(circles, 3);
    EXPECT_EQ(group->findChild<QWidget*>("groupHeader")->height(), 30);
    // The long headline takes two lines at most; the detail keeps its end.
    QLabel* headline = nullptr;
    QLabel* detail = nullptr;
    for (auto* label : group->findChildren<QLabel*>()) {
        // The label's text is shortened to fit, so the full words are matched through the
        // accessible name.
        if (label->objectName() == "stepHeadline" && label->accessibleName() == read.title) headline = label;
        if (label->objectName() == "stepDetail") detail = label;
    }
    ASSERT_TRUE(headline && detail);
    // One separator means two lines. A line separator breaks the line without starting a new
    // paragraph.
    EXPECT_EQ(headline->text().count(QChar::LineSeparator), 1) << "one paragraph on two lines";
    EXPECT_TRUE(headline->text().endsWith(QStringLiteral("…"))) << headline->text().toStdString();
    // A path is cut at its start, because the file name at the end is what tells it apart.
    EXPECT_TRUE(detail->text().startsWith(QStringLiteral("…"))) << detail->text().toStdString();
    EXPECT_TRUE(detail->text().endsWith("chat_thread.cpp"));
    EXPECT_TRUE(QFontInfo(detail->font()).fixedPitch());

    // The note is a capsule in the middle of the thread.
    auto* note = thread->findChild<QWidget*>(rowName(idOf(7)));
    ASSERT_TRUE(note);
    auto* capsule = note->findChild<QWidget*>("noteCapsule");
    ASSERT_TRUE(capsule);
    EXPECT_LT(capsule->width(), note->width() - 100);
    EXPECT_NEAR(capsule->geometry().center().x(), note->width() / 2.0, 1.0);
    QLabel* words = nullptr;
    for (auto* label : capsule->findChildren<QLabel*>())
        if (label->accessibleName() == "You allowed make") words = label;
    ASSERT_TRUE(words);
    EXPECT_EQ(words->text(), "You allowed make");
    // At least as wide as its size hint, so the words are not squeezed or cut inside the capsule.
    EXPECT_GE(words->width(), words->sizeHint().width());
    EXPECT_TRUE(matchesGoldens(host, "chat", "thread_rows"));
}

}  // namespace
}  // namespace quillaro::app
