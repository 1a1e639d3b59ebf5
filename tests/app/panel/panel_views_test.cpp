#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

#include "app/kit/reply_field.h"
#include "app/look/motion_gate.h"
#include "app/look/palette.h"
#include "app/mascot/mascot.h"
#include "app/panel/animated_column.h"
#include "app/panel/panel_card.h"
#include "app/panel/panel_header.h"
#include "app/panel/scale_fade_effect.h"
#include "app/panel/session_row.h"
#include "app/panel/sessions_controls.h"
#include "app/panel/sessions_list.h"
#include "app/panel/sessions_page.h"
#include "app/platform/screen_space.h"
#include "app/store/listed_chats.h"
#include "app/windows/alert_chip_view.h"
#include "app/windows/cursor_panel.h"
#include "app/windows/window_placement.h"
#include "app_support/drawn_texts.h"
#include "app/platform/fake/fake_window_system.h"
#include "app/windows/window_shape.h"
#include "app_support/cut_look.h"
#include "app_support/golden.h"
#include "panel_fixture.h"

namespace quillaro::app {
namespace {

// The rows the view shows: those that went stay hidden children until deleted.
std::vector<SessionRow*> rowsIn(QWidget& view) {
    std::vector<SessionRow*> rows;
    // SessionRow has no meta-object of its own: find it by its C++ type.
    for (auto* button : view.findChildren<QAbstractButton*>())
        if (auto* row = dynamic_cast<SessionRow*>(button); row && !row->isHidden()) rows.push_back(row);
    return rows;
}

std::vector<Agent> agentsOf(QWidget& view, AppStore& store) {
    std::vector<Agent> agents;
    for (auto* row : rowsIn(view)) {
        for (const auto& chat : store.sessions())
            if (chat.id == row->chat()) agents.push_back(chat.agent);
    }
    return agents;
}

class Backdrop : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Palette::surface()); }
};

class PanelViews : public PanelTest {
protected:
    // The fixture's clock for the "ago" texts and the animations alike.
    SessionsPage::Calendar calendar() {
        return {&clock, [] { return QTimeZone("Europe/London"); },
                [] { return QLocale(QLocale::English, QLocale::UnitedStates); }, &clock, nullptr};
    }
    // The panel card's surface under a view, with the desktop's light or dark
    // palette: the panel keeps its own colours under either.
    std::unique_ptr<QWidget> onCard(QWidget* view, bool dark, QSize size) {
        auto card = std::make_unique<Backdrop>();
        card->setPalette(dark ? QPalette(QColor(30, 30, 30)) : QPalette(QColor(240, 240, 240)));
        auto* layout = new QVBoxLayout(card.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(view);
        card->resize(size);
        card->show();
        return card;
    }
};

TEST_F(PanelViews, TypingCodexShowsOnlyTheCodexRows) {
    fill();
    SessionsPage page(*store, navigator, calendar());
    page.resize(440, 490);
    EXPECT_EQ(rowsIn(page).size(), store->sessions().size());
    QTest::keyClicks(&page.searchField(), "CODEX");
    const auto agents = agentsOf(page, *store);
    EXPECT_EQ(agents, (std::vector<Agent>{Agent::codex, Agent::codex}));
    // Return in the search opens the first match; a click opens any, through the controller.
    page.show();
    QCoreApplication::processEvents();
    auto rows = rowsIn(page);
    std::sort(rows.begin(), rows.end(),
              [&](SessionRow* a, SessionRow* b) { return a->mapTo(&page, QPoint()).y() < b->mapTo(&page, QPoint()).y(); });
    QTest::keyClick(&page.searchField(), Qt::Key_Return);
    ASSERT_EQ(navigator.opened.size(), 1u);
    EXPECT_EQ(navigator.opened.front(), rows.front()->chat()) << "the top row";
    auto* row = rows.back();
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
    ASSERT_EQ(navigator.opened.size(), 2u);
    EXPECT_EQ(navigator.opened.back(), row->chat());
    // With no match Return opens nothing.
    QTest::keyClicks(&page.searchField(), "zzz");
    ASSERT_TRUE(rowsIn(page).empty());
    QTest::keyClick(&page.searchField(), Qt::Key_Return);
    EXPECT_EQ(navigator.opened.size(), 2u);
}

TEST_F(PanelViews, TheListNumbersRowsInTheOrderOfTheDigitKeys) {
    fill();
    SessionsList list(*store, navigator, false);
    list.resize(440, 490);
    const auto rows = rowsIn(list);
    const auto listed = listedChats(store->sessions());
    ASSERT_EQ(rows.size(), listed.size());
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->chat(), listed[i]->id) << i;
    EXPECT_TRUE(needsYou(listed.front()->status));
}

TEST_F(PanelViews, TheListsKeepTheRowsOfChatsThatOnlyAgedAndRemakeTheOthers) {
    StillMotion still;
    fill();
    SessionsPage page(*store, navigator, calendar());
    page.resize(440, 490);
    SessionsList list(*store, navigator, true);
    list.resize(272, 490);
    const auto rowsOf = [](QWidget& view) {
        std::map<UUID, SessionRow*> rows;
        for (auto* row : rowsIn(view)) rows[row->chat()] = row;
        return rows;
    };
    const auto pageRows = rowsOf(page), listRows = rowsOf(list);
    const SessionKey quiet{AgentKind::cursor, "w2"}, asks{AgentKind::codex, "w1"};
    SessionRow* kept = pageRows.at(listed(quiet)->id);
    const QImage quietBefore = kept->grab().toImage();

    // A minute and a half on, every "ago" text moves and nothing else: every row stays.
    clock.advance(90);
    store->refresh();
    EXPECT_EQ(rowsOf(page), pageRows);
    EXPECT_EQ(rowsOf(list), listRows);
    // The kept row shows its new time, as a row made now would.
    SessionRow fresh(*listed(quiet), {});
    fresh.resize(kept->size());
    const QImage quietAfter = kept->grab().toImage();
    EXPECT_NE(quietAfter, quietBefore);
    EXPECT_EQ(quietAfter, fresh.grab().toImage());

    // A chat that asks for permission shows a new row; the others stay.
    hold(asks, PendingKind::permission, "Run make");
    store->refresh();
    const auto after = rowsOf(page);
    ASSERT_EQ(after.size(), pageRows.size());
    for (const auto& [id, row] : after)
        EXPECT_EQ(row == pageRows.at(id), id != listed(asks)->id) << "kept or made again wrongly";
}

TEST_F(PanelViews, SessionListGoldens) {
    StillMotion still;
    fill();
    for (bool dark : {false, true}) {
        const QString theme = dark ? "dark" : "light";
        auto live = onCard(new SessionsPage(*store, navigator, calendar()), dark, {440, 490});
        EXPECT_TRUE(matchesGoldens(*live, "panel", "sessions_live_" + theme));
        auto* historyPage = new SessionsPage(*store, navigator, calendar());
        historyPage->setTab(SessionsTab::history);
        clock.advance(1);  // past the tap's spring
        auto history = onCard(historyPage, dark, {440, 490});
        EXPECT_TRUE(matchesGoldens(*history, "panel", "sessions_history_" + theme));
    }
    auto* list = new SessionsList(*store, navigator, true);
    list->setSelected(listedChats(store->sessions())[1]->id);
    auto compact = onCard(list, true, {272, 490});  // the expanded card's left column
    EXPECT_TRUE(matchesGoldens(*compact, "panel", "sessions_list_compact"));
}

// What a widget shows, its drawn runs joined by spaces.
QString shownText(QWidget& widget) {
    QStringList runs;
    for (const DrawnText& run : drawnTexts(widget, 1)) runs << run.text;
    return runs.join(u' ');
}

// A chat that ended a moment ago is still listed (the popup and the digit
// keys reach it), but the Live tab, its count and its chips leave it to History.
TEST_F(PanelViews, TheLiveTabLeavesAnEndedChatToHistory) {
    add("x1", AgentKind::antigravity, EventKind::sessionEnded, 100, "old");
    fill();
    const Session* ended = listed({AgentKind::antigravity, "x1"});
    ASSERT_TRUE(ended);
    ASSERT_EQ(ended->status, SessionStatus::ended);
    SessionsPage page(*store, navigator, calendar());
    page.resize(440, 490);
    page.show();
    const auto shown = [&] {
        const auto rows = rowsIn(page);
        return std::any_of(rows.begin(), rows.end(), [&](SessionRow* row) { return row->chat() == ended->id; });
    };
    std::map<QString, QAbstractButton*> tabs;
    for (auto* button : page.findChildren<QAbstractButton*>())
        if (dynamic_cast<TabButton*>(button)) tabs[shownText(*button).section(u' ', 0, 0)] = button;
    ASSERT_EQ(tabs.size(), 2u);

    EXPECT_FALSE(shown());
    const int live = int(store->sessions().size()) - 1;
    EXPECT_EQ(int(rowsIn(page).size()), live);
    EXPECT_EQ(shownText(*tabs.at("Live")), "Live " + QString::number(live));
    EXPECT_TRUE(shownText(page).contains("AG 0")) << shownText(page).toStdString();

    QTest::mouseClick(tabs.at("History"), Qt::LeftButton);
    clock.advance(1);
    EXPECT_TRUE(QTest::qWaitFor(shown, 5000));
}

// The key the lists give a chat's row.
QString rowKey(const Session& chat) { return "chat:" + QString::fromStdString(chat.id.uuidString()); }

TEST_F(PanelViews, AChipTapMovesTheRowsAndTheLooksWithTheirSprings) {
    fill();
    MotionGate gate([](const QWidget&) { return false; }, 200);
    auto setup = calendar();
    setup.gate = &gate;
    auto* page = new SessionsPage(*store, navigator, setup);
    auto card = onCard(page, true, {440, 490});
    AnimatedColumn& column = page->column();
    const auto listed = listedChats(store->sessions());
    const Session* codex = nullptr;  // the last Codex chat of the list: it moves up when the others go
    for (const Session* chat : listed)
        if (chat->agent == Agent::codex) codex = chat;
    ASSERT_NE(codex, nullptr);
    const double before = *column.top(rowKey(*codex), clock.now());
    AgentChip* cx = nullptr;
    for (auto* chip : page->findChildren<AgentChip*>())
        if (chip->accessibleName() == "Cx") cx = chip;
    ASSERT_NE(cx, nullptr);
    EXPECT_EQ(cx->selection(clock.now()), 0);

    page->setAgent(Agent::codex);
    const double start = clock.now();
    const double after = *column.top(rowKey(*codex), start + 5);
    EXPECT_LT(after, before);
    // The filtered live list changed: the rows move with the list's spring, the chip's look with the tap's.
    for (double t : {0.0, 0.1, 0.25}) {
        EXPECT_NEAR(*column.top(rowKey(*codex), start + t), before + (after - before) * Motion::move.progress(t), 1e-3);
        EXPECT_NEAR(cx->selection(start + t), Motion::snappy.progress(t), 1e-6);
    }
    // The other chats' rows and the emptied "Needs you" heading shrink and fade where they were.
    const size_t gone = listed.size() - 2 + 1;
    EXPECT_EQ(column.leaving(start + 0.1), gone);
    EXPECT_EQ(column.leaving(start + Motion::move.duration()), 0u);
    // Midway: the leaving rows shrink and fade where they stood while the Codex rows move up past them.
    clock.advance(0.12);
    column.place();
    EXPECT_TRUE(matchesGoldens(*card, "panel", "sessions_filter_midway"));

    // Back to all: the rows that return grow from 0.98 while they fade in.
    clock.advance(4.88);
    page->setAgent(std::nullopt);
    const Session* other = listed.front();
    clock.advance(0.1);
    column.place();
    const double shown = Motion::move.progress(0.1);
    EXPECT_NEAR(*column.appearance(rowKey(*other), clock.now()), shown, 1e-6);
    auto* effect = dynamic_cast<ScaleFadeEffect*>(column.view(rowKey(*other))->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_NEAR(effect->scale(), 0.98 + 0.02 * shown, 1e-6);
    EXPECT_NEAR(effect->opacity(), shown, 1e-6);
    clock.advance(2);
    column.place();
    EXPECT_EQ(column.view(rowKey(*other))->graphicsEffect(), nullptr);  // at rest, drawn directly

    // Under reduce motion the rows only fade, over 0.15 s.
    gate.setReduceMotion(true);
    page->setAgent(Agent::codex);
    page->setAgent(std::nullopt);
    clock.advance(0.05);
    column.place();
    effect = dynamic_cast<ScaleFadeEffect*>(column.view(rowKey(*other))->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->scale(), 1);
    EXPECT_NEAR(effect->opacity(), Animation::easeOut(0.15).progress(0.05), 1e-6);
}

ChipItem chipItem(Agent agent, SessionStatus status, bool finished = false, const QString& title = {}) {
    return {*UUID::parse("00000000-0000-4000-8000-000000000001"), agent, agentTint(agent), MascotMood::permission,
            status, "quillaro", std::nullopt, finished, title};
}

const QString kHebrewTitle = QStringLiteral("תקן את מסך הכניסה ואת בדיקות ההרשמה של המשתמשים החדשים");
const QString kArabicTitle = QStringLiteral("أصلح شاشة الدخول واختبارات التسجيل للمستخدمين الجدد");
// A title that starts in English and is cut in its Hebrew.
const QString kMixedTitle = QStringLiteral("Login: ") + kHebrewTitle;

// Whether the line that shows `start` is cut with "…" left of all its
// right-to-left letters: at the end of text that reads from the right.
::testing::AssertionResult cutAtItsEnd(const std::vector<DrawnText>& texts, const QString& start) {
    auto rightToLeft = [](const QString& text) {
        return std::any_of(text.begin(), text.end(), [](QChar c) {
            return c.isLetter() && (c.direction() == QChar::DirR || c.direction() == QChar::DirAL);
        });
    };
    const auto line = std::find_if(texts.begin(), texts.end(), [&](const DrawnText& t) { return t.text.contains(start); });
    if (line == texts.end()) {
        QString drawn;
        for (const DrawnText& t : texts) drawn += QStringLiteral("[%1] ").arg(t.text);
        return ::testing::AssertionFailure() << "the start is not shown: " << drawn.toStdString();
    }
    std::optional<double> ellipsisRight;
    double letters = 1e9;
    QString drawn;
    for (const DrawnText& t : texts) {
        if (std::abs(t.baseline - line->baseline) > 2) continue;
        drawn += QStringLiteral("[%1 @%2] ").arg(t.text).arg(t.box.x());
        if (t.text.contains(QChar(0x2026))) ellipsisRight = t.box.right();
        if (rightToLeft(t.text)) letters = std::min(letters, t.box.left());
    }
    if (ellipsisRight && *ellipsisRight <= letters + 0.5) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "drawn: " << drawn.toStdString();
}

// The chip's window is made as wide as its headline needs beside the key
// caps' words; in that window, in whole pixels, the headline shows whole.
TEST_F(PanelViews, ChipHeadlinesShowWholeInTheWindowMadeForThem) {
    const QStringList caps = {"Ctrl", "Alt", "Space"};
    for (const Agent agent : {Agent::claude, Agent::codex, Agent::cursor, Agent::antigravity})
        for (const bool finished : {false, true}) {
            const std::vector<ChipItem> items = {chipItem(agent, SessionStatus::needsPermission, finished)};
            AlertChipView chip({.scheduler = &scheduler, .clock = &clock});
            chip.setItems(items);
            chip.setKeycaps(caps);
            const QRectF frame = quillaro::app::WindowPlacement::chipFrame({100, 100}, 1, {0, 0, 2000, 2000},
                                                                           AlertChipView::widthFor(items, caps));
            chip.resize(CursorPanel::geometryFor(frame, ScreenSpace(2000)).size());
            chip.show();
            scheduler.advance(3);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !chip.graphicsEffect(); }, 2000));
            for (const qreal ratio : {1.0, 2.0}) EXPECT_TRUE(showsWhole(chip, ratio, chipHeadline(items)));
        }
}

TEST_F(PanelViews, ChipGoldens) {
    const std::vector<std::pair<QString, std::vector<ChipItem>>> cases = {
        {"one_permission", {chipItem(Agent::claude, SessionStatus::needsPermission)}},
        // Titles in Hebrew and Arabic, cut at their ends (on their left).
        {"right_to_left", {chipItem(Agent::claude, SessionStatus::needsPermission, false, kHebrewTitle)}},
        {"two_right_to_left",
         {chipItem(Agent::codex, SessionStatus::waitingReply, false, kArabicTitle),
          chipItem(Agent::claude, SessionStatus::needsPermission, false, kHebrewTitle)}},
        // Five chats of one folder, told apart by their titles.
        {"five_mixed",
         {chipItem(Agent::claude, SessionStatus::needsPermission, false, "Fix the login"),
          chipItem(Agent::codex, SessionStatus::waitingReply, false, "Dark mode"),
          chipItem(Agent::cursor, SessionStatus::waitingReply, true, "Docs"),
          chipItem(Agent::antigravity, SessionStatus::waitingReply, false, "Store refactor"),
          chipItem(Agent::claude, SessionStatus::waitingReply, false, "Flaky test")}},
    };
    for (const auto& [name, items] : cases)
        for (bool dark : {false, true}) {
            AlertChipView chip({.scheduler = &scheduler, .clock = &clock});
            chip.setPalette(dark ? QPalette(QColor(30, 30, 30)) : QPalette(QColor(240, 240, 240)));
            chip.setItems(items);
            chip.setKeycaps({"Ctrl", "Alt", "Space"});
            const QRectF frame = quillaro::app::WindowPlacement::chipFrame(
                {100, 100}, int(items.size()), {0, 0, 2000, 2000}, AlertChipView::widthFor(items, {"Ctrl", "Alt", "Space"}));
            chip.resize(int(std::ceil(frame.width())), int(frame.height()));
            chip.show();
            scheduler.advance(3);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !chip.graphicsEffect(); }, 2000));
            for (Mascot* face : chip.faces()) face->setStill(true);
            // Where a title is cut, not a pixel of the subline may move.
            std::vector<QRectF> probes;
            if (name.contains("right_to_left")) probes = {QRectF(70, chip.height() / 2.0 + 2, 130, 12)};
            EXPECT_TRUE(matchesGoldens(chip, "panel", "chip_" + name + (dark ? "_dark" : "_light"),
                                       {.channel = 40, .fraction = 0.03, .probes = probes}));
        }
}

// Without a compositor the chip's window is cut to whole pixels: its pill
// whole, its faces, texts and keycaps on it, and nothing black around it; a
// left-to-right and a right-to-left chip, over a light desktop.
TEST_F(PanelViews, ChipGoldensInACutWindow) {
    const std::vector<std::pair<QString, std::vector<ChipItem>>> cases = {
        {"one_permission", {chipItem(Agent::claude, SessionStatus::needsPermission)}},
        {"two_right_to_left",
         {chipItem(Agent::codex, SessionStatus::waitingReply, false, kArabicTitle),
          chipItem(Agent::claude, SessionStatus::needsPermission, false, kHebrewTitle)}},
    };
    for (const auto& [name, items] : cases) {
        FakeWindowSystem windows;
        windows.composited = false;
        AlertChipView chip({.scheduler = &scheduler, .clock = &clock});
        chip.setPalette(QPalette(QColor(30, 30, 30)));
        chip.setItems(items);
        chip.setKeycaps({"Ctrl", "Alt", "Space"});
        const QRectF frame = quillaro::app::WindowPlacement::chipFrame(
            {100, 100}, int(items.size()), {0, 0, 2000, 2000}, AlertChipView::widthFor(items, {"Ctrl", "Alt", "Space"}));
        chip.resize(int(std::ceil(frame.width())), int(frame.height()));
        WindowShape::follow(chip, windows);
        chip.show();
        scheduler.advance(3);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chip.graphicsEffect(); }, 2000));
        for (Mascot* face : chip.faces()) face->setStill(true);
        for (const qreal ratio : {1.0, 2.0})
            EXPECT_TRUE(matchesGolden(quillaro::testing::shownCut(chip, ratio, QColor(0xdd, 0xe4, 0xea)), "panel",
                                      "chip_cut_" + name + (ratio == 2 ? "@2x" : ""),
                                      {.channel = 40, .fraction = 0.03}));
    }
}

// A chat titled in Hebrew or Arabic: the chip's subline and the list's row
// cut it at its end, which for these scripts is on the left, with the "…"
// there; in a title that starts in English, beside the Hebrew it cuts.
TEST_F(PanelViews, RightToLeftTitlesAreCutAtTheirEndWithTheEllipsisThere) {
    StillMotion still;
    fill();
    for (const QString& title : {kHebrewTitle, kArabicTitle, kMixedTitle}) {
        const QString start = title.section(' ', 0, 0);
        const std::vector<std::vector<ChipItem>> chips = {
            {chipItem(Agent::claude, SessionStatus::needsPermission, false, title)},
            {chipItem(Agent::claude, SessionStatus::needsPermission, false, title),
             chipItem(Agent::codex, SessionStatus::waitingReply, false, "Docs")}};
        for (const auto& items : chips) {
            AlertChipView chip({.scheduler = &scheduler, .clock = &clock});
            chip.setItems(items);
            chip.setKeycaps({"Ctrl", "Alt", "Space"});
            chip.resize(int(AlertChipView::widthFor(items, {"Ctrl", "Alt", "Space"})), 60);
            chip.show();
            scheduler.advance(3);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !chip.graphicsEffect(); }, 2000));
            for (const qreal ratio : {1.0, 2.0}) EXPECT_TRUE(cutAtItsEnd(drawnTexts(chip, ratio), start)) << "the chip";
        }
        Session chat = *listedChats(store->sessions())[0];
        chat.title = title;
        for (const bool compact : {false, true}) {
            auto card = onCard(new SessionRow(chat, {.number = {}, .selected = false, .compact = compact, .timeText = {}}), true, {compact ? 272 : 440, 60});
            for (const qreal ratio : {1.0, 2.0})
                EXPECT_TRUE(cutAtItsEnd(drawnTexts(*card, ratio), start)) << "the list's row";
        }
    }
}

TEST_F(PanelViews, RightToLeftRowGoldens) {
    StillMotion still;
    fill();
    auto* rows = new QWidget;
    auto* column = new QVBoxLayout(rows);
    column->setContentsMargins(8, 8, 8, 8);
    int n = 0;
    for (const QString& title : {kHebrewTitle, kArabicTitle, kMixedTitle, QStringLiteral("שלום"), QStringLiteral("مرحبا")}) {
        Session chat = *listedChats(store->sessions())[n++];
        chat.title = title;
        column->addWidget(new SessionRow(chat, {.number = n, .selected = false, .compact = false, .timeText = {}}));
    }
    auto card = onCard(rows, true, {440, 320});
    // Not a pixel of the titles may move.
    EXPECT_TRUE(matchesGoldens(*card, "panel", "session_rows_right_to_left", {.probes = {QRectF(50, 0, 250, 320)}}));
}

TEST_F(PanelViews, ChipEntersOnceAndSettlesItsFacesAndReportsClicks) {
    MotionGate gate([](const QWidget&) { return false; }, 200);
    AlertChipView chip({.scheduler = &scheduler, .gate = &gate, .clock = &clock});
    chip.setItems({chipItem(Agent::codex, SessionStatus::waitingReply)});
    int opened = 0;
    chip.onOpen = [&] { ++opened; };
    chip.resize(320, 48);
    chip.show();
    EXPECT_TRUE(chip.entering());
    EXPECT_EQ(chip.faces().front()->x(), 3);  // at 0.92 of its place (10), 6 points to the left
    scheduler.advance(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !chip.entering() && !chip.graphicsEffect(); }, 2000));
    EXPECT_EQ(chip.faces().front()->pos(), QPoint(10, 11));
    EXPECT_FALSE(chip.settled());
    scheduler.advance(1.5);
    EXPECT_TRUE(chip.settled());
    EXPECT_FALSE(chip.faces().front()->isAnimating());
    QTest::mouseClick(&chip, Qt::LeftButton, {}, QPoint(160, 24));
    EXPECT_EQ(opened, 1);

    // Two more chats arrive: the texts make room for the faces with Motion.land.
    const double one = chip.textLeftAt(clock.now());
    chip.setItems({chipItem(Agent::codex, SessionStatus::waitingReply),
                   chipItem(Agent::claude, SessionStatus::needsPermission),
                   chipItem(Agent::cursor, SessionStatus::working)});
    const double three = one + chipFacesWidth(3) - chipFacesWidth(1);
    EXPECT_NEAR(chip.textLeftAt(clock.now()), one, 1e-6);
    EXPECT_NEAR(chip.textLeftAt(clock.now() + 0.1), one + (three - one) * Motion::land.progress(0.1), 1e-4);
    EXPECT_NEAR(chip.textLeftAt(clock.now() + 2), three, 1e-6);
    // Each face over another wears a halo around its outline; the first has none.
    ASSERT_EQ(chip.faces().size(), 3u);
    EXPECT_EQ(chip.faces()[0]->shadowMargin(), 0);
    for (size_t i : {1u, 2u}) {
        const Mascot& face = *chip.faces()[i];
        EXPECT_GT(face.shadowMargin(), 0);
        EXPECT_EQ(face.width(), int(kChipFaceSize) + 2 * face.shadowMargin()) << "the figure keeps its 26 points";
    }

    // Under reduce motion it fades in place within 0.15 s.
    gate.setReduceMotion(true);
    AlertChipView still({.scheduler = &scheduler, .gate = &gate, .clock = &clock});
    still.setItems({chipItem(Agent::codex, SessionStatus::waitingReply)});
    still.resize(320, 48);
    still.show();
    EXPECT_EQ(still.faces().front()->x(), 9);
    clock.advance(0.151);
    EXPECT_FALSE(still.entering());
}

TEST_F(PanelViews, TheCardOpensPagesOverTheDashboardAndTheExpandedListBesideAChat) {
    fill();
    PanelCard card(*store, navigator, {}, {.scheduler = &scheduler, .clock = &clock});
    navigator.onChange = [&] { card.stateChanged(); };
    card.resize(440, 540);
    card.show();
    EXPECT_EQ(card.page(), nullptr);
    navigator.navigate(Route::sessions(), true);
    scheduler.advance(0);
    ASSERT_NE(card.page(), nullptr);
    EXPECT_NE(dynamic_cast<SessionsPage*>(card.page()), nullptr);
    scheduler.advance(2);
    EXPECT_EQ(card.reveal().reveal(), 1);

    navigator.toggleExpanded();
    EXPECT_EQ(card.page(), nullptr);
    ASSERT_NE(card.expandedList(), nullptr);
    navigator.open(store->sessions().front().id);
    EXPECT_EQ(card.page(), nullptr);  // picking a row never mounts a page
    EXPECT_EQ(navigator.selected_, store->sessions().front().id);
    navigator.toggleExpanded();
    navigator.goHome();
    scheduler.advance(0.61);
    EXPECT_EQ(card.page(), nullptr);
}

}  // namespace
}  // namespace quillaro::app
