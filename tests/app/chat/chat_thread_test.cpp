#include "app/chat/chat_thread.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "app/chat/chat_rows.h"
#include "app/chat/copy_chip.h"
#include "app/chat/message_text.h"
#include "app/shell/attachment_strip.h"
#include "app/shell/attachments.h"
#include "app/shell/thumbnails.h"
#include "support/temp_dir.h"
#include "app_support/golden.h"
#include "app_support/qt_printing.h"
#include "chat_backdrop.h"
#include "chat_fixture.h"

namespace quillaro::app {
namespace {

using namespace quillaro::app::testing;

QString rowName(const UUID& id) { return "row:" + QString::fromStdString(id.uuidString()); }

// Lets the thread's queued rebuilds run.
void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

class ChatThreadTest : public ::testing::Test {
protected:
    ChatThreadTest() {
        thread.resize(420, 600);
        thread.show();
    }
    ManualClock clock;
    ManualScheduler scheduler{clock};
    QStringList answers;
    int stops = 0;
    ChatThread thread{{[] {}, [] {}, [this] { ++stops; }, [](bool) {},
                       [this](const QString& text) {
                           answers << text;
                           return true;
                       }},
                      {nullptr, &scheduler, QStringLiteral("/home/ann"), true}};
};

TEST_F(ChatThreadTest, ATimelineOfThirtyEntriesShowsEveryRowByItsId) {
    Session s = chat(SessionStatus::working, longTimeline(30));
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    settle();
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
    auto* group = thread.findChild<QWidget*>(rowName(idOf(2)));
    ASSERT_TRUE(group);
    EXPECT_FALSE(group->findChild<QWidget*>("groupSteps"));
    QTest::mouseClick(group->findChild<QAbstractButton*>("groupHeader"), Qt::LeftButton);
    settle();
    group = thread.findChild<QWidget*>(rowName(idOf(2)));
    ASSERT_TRUE(group);
    auto* steps = group->findChild<QWidget*>("groupSteps");
    ASSERT_TRUE(steps);
    EXPECT_TRUE(thread.viewState().expanded.contains(idOf(2)));
    EXPECT_EQ(group->accessibleName(), "Ran 1 command · edited 1 file · 1 other step");
}

TEST_F(ChatThreadTest, CopyPutsTheMessageOnTheClipboard) {
    Session s = chat(SessionStatus::waitingReply, timeline({agentSays(1, "Use **make** to build.")}));
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    settle();
    auto* chip = thread.findChild<QWidget*>(rowName(idOf(1)))->findChild<CopyChip*>();
    ASSERT_TRUE(chip);
    QTest::mouseClick(chip, Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Use **make** to build.");
    EXPECT_TRUE(chip->copied());
    EXPECT_EQ(chip->text(), "Copied");
}

TEST_F(ChatThreadTest, OnlyWebLinksAreLiveAndMarkupStaysText) {
    Session s = chat(SessionStatus::waitingReply,
                     timeline({agentSays(1, "<img src=\"file:///etc/passwd\"> see [docs](https://e.org) or [x](file:///etc)")}));
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    settle();
    auto* text = thread.findChild<MessageText*>();
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->text().contains("<img"));
    EXPECT_TRUE(text->text().contains("<a href=\"https://e.org\">docs</a>"));
    EXPECT_FALSE(text->text().contains("file:///etc\""));
}

TEST_F(ChatThreadTest, StalledWorkOffersStopThroughTheConfirmPill) {
    Session s = chat(SessionStatus::working, timeline({tool(1)}));
    s.quietSeconds = 200;
    s.canStop = true;
    thread.setChat(s, std::nullopt, ContinuePlan::replyNow, false);
    settle();
    auto* warning = thread.findChild<QLabel*>("stallWarning");
    ASSERT_TRUE(warning);
    EXPECT_EQ(warning->text(), "No activity for 3m · it may have stopped");
    auto* pill = thread.findChild<QWidget*>("working")->findChild<QAbstractButton*>();
    ASSERT_TRUE(pill);
    QTest::mouseClick(pill, Qt::LeftButton);
    QTest::mouseClick(pill, Qt::LeftButton);
    EXPECT_EQ(stops, 1);
}

TEST_F(ChatThreadTest, ALongChatOpensWithItsNewestRowsAndBringsInOlderOnesAtTheTop) {
    std::vector<TimelineEvent> events;
    for (int n = 200; n >= 1; --n) events.push_back(n % 2 ? userSays(n, QStringLiteral("ask %1").arg(n))
                                                          : agentSays(n, QStringLiteral("answer %1").arg(n)));
    thread.setChat(chat(SessionStatus::finished, events), std::nullopt, ContinuePlan::replyNow, false);
    settle();
    ASSERT_EQ(thread.rows().size(), 200u);
    EXPECT_TRUE(thread.findChild<QWidget*>(rowName(idOf(200))));
    EXPECT_FALSE(thread.findChild<QWidget*>(rowName(idOf(1))));
    EXPECT_GT(thread.verticalScrollBar()->value(), 0);  // opened at the bottom
    for (int i = 0; i < 3 && !thread.findChild<QWidget*>(rowName(idOf(1))); ++i) {
        thread.verticalScrollBar()->setValue(0);
        // The rows read stay in place.
        EXPECT_TRUE(QTest::qWaitFor([&] { return thread.verticalScrollBar()->value() > 0; }, 2000));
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
    const QString kept = QString::fromStdString((attachments.folder() / "shot.png").string());
    QImage(8, 8, QImage::Format_RGB32).save(kept);
    // A reply naming a device and a picture outside the folder, as any prompt text may.
    const QString text = QStringLiteral("Look\n\nAttached files (open them with your tools):\n- %1\n- /dev/zero\n- /etc/hostname.png")
                             .arg(kept);
    ManualClock clock;
    ManualScheduler scheduler{clock};
    ChatThread thread({[] {}, [] {}, [] {}, [](bool) {}, [](const QString&) { return true; }},
                      {&thumbnails, &scheduler, QString(), true});
    thread.resize(420, 400);
    thread.setChat(chat(SessionStatus::waitingReply, timeline({userSays(1, text)})), std::nullopt,
                   ContinuePlan::replyNow, false);
    thread.show();
    settle();
    auto* strip = thread.findChild<AttachmentStrip*>();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->files(), (QStringList{kept, "/dev/zero", "/etc/hostname.png"}));
    EXPECT_EQ(thumbnails.image("/dev/zero", 40).state, Thumbnails::Lookup::State::none);
    EXPECT_EQ(thumbnails.image("/etc/hostname.png", 40).state, Thumbnails::Lookup::State::none);
    EXPECT_NE(thumbnails.image(kept, 40).state, Thumbnails::Lookup::State::none);
}

TEST(ChatThreadPicture, AFoldedLongAgentMessage) {
    QString words;
    for (int i = 0; i < 60; ++i) words += QStringLiteral("Line %1 of a long **answer** with `code` in it. ").arg(i);
    ManualClock clock;
    ManualScheduler scheduler{clock};
    auto* thread = new ChatThread({[] {}, [] {}, [] {}, [](bool) {}, [](const QString&) { return true; }},
                                  {nullptr, &scheduler, QString(), true});
    thread->setFixedSize(420, 320);
    thread->setChat(chat(SessionStatus::waitingReply, timeline({agentSays(1, words)})), std::nullopt,
                    ContinuePlan::replyNow, false);
    ChatBackdrop host(thread, 444);
    host.show();
    settle();
    EXPECT_TRUE(thread->findChild<QPushButton*>("showMore"));
    EXPECT_TRUE(matchesGoldens(host, "chat", "agent_message_folded"));
}

}  // namespace
}  // namespace quillaro::app
