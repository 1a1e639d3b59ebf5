// The popup's gallery: named states of the whole canvas rendered offscreen at
// ratios 1 and 2, light and dark, compared with the checked-in pictures
// (QV_UPDATE_GOLDENS=1 writes them).
#include <gtest/gtest.h>

#include <QTest>
#include <QUrl>

#include <optional>

#include "app/attachments/thumbnails.h"
#include "app/popup/input_row.h"
#include "app/popup/popup_canvas.h"
#include "app/popup/popup_fixture.h"
#include "app/popup/popup_layer_rules.h"
#include "app/popup/popup_layers.h"
#include "app/popup/spotlight_layout.h"
#include "app_support/drawn_texts.h"
#include "app_support/golden.h"

namespace quillaro::app {

using namespace quillaro::app::popup_test;

namespace {

const QString kFolder = QStringLiteral("popup/window");

struct GalleryState {
    const char* name;
    std::function<void(PopupFixture&, PopupModel&, std::vector<Session>&)> build;
    // A picture this far into the animation; none: once everything rests.
    std::optional<double> at = std::nullopt;
};

std::vector<Session> chats(int count, Agent agent, int firstNumber = 0) {
    std::vector<Session> out;
    for (int i = 0; i < count; ++i)
        out.push_back(chat(agent, i % 3 == 0 ? SessionStatus::working : SessionStatus::idle,
                           QStringLiteral("Chat %1").arg(firstNumber + i), QStringLiteral("project-%1").arg(i)));
    return out;
}

class GalleryTest : public PopupFixture, public ::testing::WithParamInterface<ColorScheme> {
protected:
    std::unique_ptr<PopupCanvas> canvasFor(ColorScheme scheme) {
        PopupScene scene{model};
        scene.clock = &clock;
        scene.faces.clock = &clock;
        scene.scheme = [scheme] { return scheme; };
        scene.thumbnails = &thumbnails;
        auto canvas = std::make_unique<PopupCanvas>(std::move(scene));
        addPopupLayers(*canvas);
        // Pictures of the popup as it shows, laid out at the size it is shown.
        canvas->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(canvas.get()));
        return canvas;
    }
    void check(const GalleryState& state) {
        std::vector<Session> list;
        auto canvas = canvasFor(GetParam());
        shown_ = canvas.get();
        state.build(*this, model, list);
        // Scheduled steps run too, so the picture is of the popup once it has
        // settled: the clock moves on until nothing moves any more.
        if (state.at)
            scheduler.advance(*state.at);
        else
            ASSERT_TRUE(settlesOnClock(*canvas, [this](double seconds) { scheduler.advance(seconds); })) << state.name;
        canvas->refresh();
        // The faces draw on their own timer's beat: one beat after the clock's
        // move each shows its frame of the new moment, however busy the machine.
        QTest::qWait(100);
        // The field takes the bar's room between the handle and the buttons after it.
        auto* row = canvas->findChild<InputRow*>();
        ASSERT_NE(row, nullptr);
        if (std::string(state.name) == "collapsed_empty") {
            int right = row->width();
            for (QWidget* item : row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (item->isVisible() && item != &row->field() && item->x() > row->field().x())
                    right = std::min(right, item->x());
            EXPECT_NEAR(row->field().geometry().right() + 1, right - 10.8, 1.5) << state.name;
        }
        // Whatever the buttons and hints beside it leave, the placeholder reads
        // whole (a row concealed behind a request shows none).
        if (model.query().isEmpty() && row->textAlpha() > 0) {
            const QString placeholder = model.pasted() ? QStringLiteral("Add a note…") : model.placeholder();
            for (const qreal ratio : {1.0, 2.0})
                EXPECT_TRUE(showsWhole(row->field(), ratio, placeholder)) << state.name << " at " << ratio;
            // Squeezed by chips, on one line.
            if (model.pasted() || !model.attachments().isEmpty()) {
                EXPECT_FALSE(row->field().shownPlaceholder().contains(u'\n')) << state.name;
            }
        }
        const QString name = QStringLiteral("popup_%1_%2")
                                 .arg(QLatin1String(state.name))
                                 .arg(GetParam() == ColorScheme::dark ? QStringLiteral("dark") : QStringLiteral("light"));
        EXPECT_TRUE(matchesGoldens(*canvas, kFolder, name)) << state.name;
    }
    // Pictured on the clock of the opening: the faces and the caret move with it.
    void show(std::vector<Session> list) { openNow(std::move(list)); }
    // Keys as the user types them: to the field, through the popup's key path.
    void typeKeys(const QString& text) { QTest::keyClicks(&shown_->findChild<InputRow*>()->field(), text); }
    void pressKey(Qt::Key key) { QTest::keyClick(&shown_->findChild<InputRow*>()->field(), key); }
    Thumbnails thumbnails{attachments};
    PopupCanvas* shown_ = nullptr;
    // Two chats wait for a reply; a file and a long paste go onto the first.
    void chipsOnTheFirstOfTwo() {
        show({replyChat(Agent::claude, QStringLiteral("The tests pass now. Shall I open the pull request?")),
              replyChat(Agent::codex, QStringLiteral("The migration ran. Shall I drop the old table too?"))});
        clipboard.files = {QUrl::fromLocalFile(file(QStringLiteral("failing-test.log")))};
        model.pasteKey();
        clipboard.files.clear();
        clipboard.copiedText = QStringLiteral("at parse (src/query.ts:41)\nat run (src/index.ts:12)");
        model.pasteKey();
    }
};

}  // namespace

TEST_P(GalleryTest, NamedStates) {
    const std::vector<GalleryState> states{
        {"collapsed_empty", [](PopupFixture&, PopupModel&, std::vector<Session>&) {}},
        {"search_matches",
         [this](PopupFixture&, PopupModel& m, std::vector<Session>&) {
             auto list = chats(2, Agent::claude);
             list.push_back(chat(Agent::codex, SessionStatus::working, QStringLiteral("Fix the api client")));
             list.push_back(chat(Agent::cursor, SessionStatus::idle, QStringLiteral("Api docs")));
             show(list);
             m.setQuery(QStringLiteral("api"));
         }},
        {"no_matches",
         [this](PopupFixture&, PopupModel& m, std::vector<Session>&) {
             show(chats(3, Agent::claude));
             m.setQuery(QStringLiteral("zebra"));
         }},
        {"all_level_four_agents",
         [this](PopupFixture&, PopupModel& m, std::vector<Session>&) {
             std::vector<Session> list;
             int n = 0;
             for (Agent agent : {Agent::claude, Agent::codex, Agent::cursor, Agent::antigravity})
                 for (const auto& c : chats(2, agent, n += 2)) list.push_back(c);
             list.push_back(permissionChat(Agent::codex, QStringLiteral("npm test")));
             show(list);
             if (!m.expanded()) m.toggleDial();
             m.go(1);
         }},
        {"agent_level_thirteen_chats",
         [this](PopupFixture&, PopupModel& m, std::vector<Session>&) {
             show(chats(13, Agent::claude));
             if (!m.expanded()) m.toggleDial();
             m.drill(Agent::claude);
         }},
        {"half_open_ring",
         [this](PopupFixture&, PopupModel& m, std::vector<Session>&) {
             show(chats(4, Agent::codex));
             clock.advance(2);
             m.toggleDial();
         },
         0.09},
        {"drop_target",
         [this](PopupFixture&, PopupModel& m, std::vector<Session>&) {
             show(chats(2, Agent::claude));
             m.setDropTargeted(true);
         }},
        {"permission_risky_armed",
         [this](PopupFixture&, PopupModel& m, std::vector<Session>&) {
             show({permissionChat(Agent::claude, QStringLiteral("rm -rf build/")), chats(1, Agent::codex)[0]});
             m.allowPressed();
             scheduler.advance(0.3);
         }},
        // A longer command takes more lines across a taller bar, the
        // buttons below, the agent's words after the project.
        {"permission_two_lines",
         [this](PopupFixture&, PopupModel&, std::vector<Session>&) {
             Session ask = permissionChat(Agent::claude, QStringLiteral(
                 "pnpm --filter @acme/web exec vitest run src/components/Button.test.tsx"));
             ask.commandDescription = QStringLiteral("Run the Button component tests");
             show({ask, chats(1, Agent::codex)[0]});
         }},
        {"permission_three_lines",
         [this](PopupFixture&, PopupModel&, std::vector<Session>&) {
             Session ask = permissionChat(Agent::codex, QStringLiteral(
                 "docker run --rm -v /home/ada/shop:/work -w /work -e CI=1 node:20-bookworm bash -lc 'npm ci && npm run "
                 "lint && npm run test -- --runInBand --silent -w2 --ci'"));
             ask.commandDescription = QStringLiteral("Run the lint and the tests in a clean Node 20 container");
             show({ask});
         }},
        {"reply_card",
         [this](PopupFixture&, PopupModel&, std::vector<Session>&) {
             store.replies = {"Yes, go ahead", "Run the tests first", "Not now"};
             show({replyChat(Agent::codex, QStringLiteral("The migration ran. Shall I drop the old table too?"))});
         }},
        {"continue_card",
         [this](PopupFixture&, PopupModel& m, std::vector<Session>&) {
             controller.plan = ContinuePlan::openOnly;
             show({chat(Agent::cursor, SessionStatus::ended, QStringLiteral("Docs"))});
             if (!m.expanded()) m.toggleDial();
         }},
        {"new_chat_sign_in",
         [this](PopupFixture&, PopupModel& m, std::vector<Session>&) {
             controller.plan = ContinuePlan::replyNow;
             store.signIns[Agent::codex] = false;
             Session shop = chat(Agent::codex, SessionStatus::working, QStringLiteral("Shop"));
             shop.projectPath = QStringLiteral("/srv/shop");
             show({shop});
             m.toggleNewChat();
             m.chooseAgent(Agent::codex);
         }},
        {"chips_on_their_chat", [this](PopupFixture&, PopupModel&, std::vector<Session>&) { chipsOnTheFirstOfTwo(); }},
        {"chips_left_on_another_chat",
         [this](PopupFixture&, PopupModel& m, std::vector<Session>&) {
             chipsOnTheFirstOfTwo();
             m.go(1);
         }},
        {"continue_card_let_go",
         [this](PopupFixture&, PopupModel& m, std::vector<Session>&) {
             controller.plan = ContinuePlan::needsSignIn;
             Session letGo = chat(Agent::claude, SessionStatus::finished, QStringLiteral("Shop"));
             letGo.letGoNotice = QStringLiteral("Quillaro quit \u2014 Claude Code was let go");
             show({letGo});
             if (!m.expanded()) m.toggleDial();
             m.setQuery(QStringLiteral("Go on"));
         }},
        // Typed over, the request stays in sight under the text.
        {"permission_typed_over",
         [this](PopupFixture&, PopupModel&, std::vector<Session>&) {
             show({permissionChat(Agent::claude, QStringLiteral("npm run lint -- --fix src/components")),
                   chats(1, Agent::codex)[0]});
             typeKeys(QStringLiteral("also run the tests"));
         }},
        // From a search to the rail's agents and back to all of them, then
        // Left: the search comes back with its match in front.
        {"search_back_from_all_level",
         [this](PopupFixture&, PopupModel&, std::vector<Session>&) {
             auto list = chats(3, Agent::claude);
             list.push_back(chat(Agent::codex, SessionStatus::working, QStringLiteral("Fix the api client")));
             show(list);
             typeKeys(QStringLiteral("codex"));
             for (Qt::Key key : {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down,
                                 Qt::Key_Left})
                 pressKey(key);
         }},
        // Last, as what it does stays with the popup: two sub-agents of one
        // chat ask at once, and Return came before the request had shown; the
        // bar says which of the two and what to press.
        {"permission_first_of_two_key_held",
         [this](PopupFixture&, PopupModel& m, std::vector<Session>&) {
             Session twins = permissionChat(Agent::claude, QStringLiteral("npm run build -- --watch=false"));
             twins.commandDescription = QStringLiteral("Build the web app once");
             twins.heldPermissions = 2;
             show({twins, chats(1, Agent::codex)[0]});
             m.keyPressed(key(Qt::Key_Return));
         }},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        check(state);
        model.setDropTargeted(false);
        model.setQuery({});
    }
}

TEST_P(GalleryTest, TheMascotOnTheBarStandsOutFromIt) {
    auto canvas = canvasFor(GetParam());
    open({});
    clock.advance(2);
    canvas->refresh();
    const QImage image = renderAt(*canvas, 1);
    const double bar = SpotTheme{GetParam()}.barFill().lightnessF();
    int standing = 0, total = 0;
    const QRect slot = SpotlightLayout::avatar.toAlignedRect();
    for (int y = slot.top(); y <= slot.bottom(); ++y)
        for (int x = slot.left(); x <= slot.right(); ++x) {
            ++total;
            if (std::abs(image.pixelColor(x, y).lightnessF() - bar) > 0.2) ++standing;
        }
    // More than its eyes: the body reads against the bar in either scheme.
    EXPECT_GT(standing, total / 7) << standing << " of " << total;
}

// Where the grip and the mascot show in a bar, and how much of the bar's
// fill shows between the grip's outer dots and the outline beside them, in
// points, read from the picture.
struct BarMarks {
    double gripMiddle = 0;    // of the dots' ink, from the bar's middle
    double mascotMiddle = 0;  // of the mascot's ink, from the bar's middle
    double gripClearance = 1e9;
    int gripRows = 0;  // pixel rows with a dot in them
};

BarMarks marksIn(const QImage& image, qreal ratio, const QRectF& bar, const SpotTheme& theme) {
    const QColor fill = theme.barFill();
    auto far = [](QColor a, QColor b) {
        return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
    };
    // Grey, where the outline's edge has the accent's colour.
    auto dot = [&](QColor c) {
        return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) < 8 && far(c, fill) > 24;
    };
    auto px = [&](double points) { return int(std::lround(points * ratio)); };
    BarMarks marks;
    const int middle = px(bar.center().y());
    // The dots: grey ink near the bar's end; a scan left from each row's
    // first dot pixel crosses the fill up to the outline's ink.
    int top = image.height(), bottom = -1;
    for (int y = middle - px(12); y <= middle + px(12); ++y) {
        int first = -1;
        for (int x = px(bar.left() + 2); x <= px(bar.left() + 13) && first < 0; ++x)
            if (dot(image.pixelColor(x, y))) first = x;
        if (first < 0) continue;
        ++marks.gripRows;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        int clear = 0;
        for (int x = first - 1; x > px(bar.left() - 3) && far(image.pixelColor(x, y), fill) <= 24; --x) ++clear;
        marks.gripClearance = std::min(marks.gripClearance, clear / ratio);
    }
    marks.gripMiddle = ((top + bottom + 1) / 2.0 - bar.center().y() * ratio) / ratio;
    // The mascot: any ink in its slot's column, within a slot's height of the middle.
    const QRectF slot = SpotlightLayout::avatar;
    top = image.height(), bottom = -1;
    for (int y = middle - px(18); y <= middle + px(18); ++y)
        for (int x = px(slot.left() + 2); x <= px(slot.right() - 2); ++x)
            if (far(image.pixelColor(x, y), fill) > 60) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    marks.mascotMiddle = ((top + bottom + 1) / 2.0 - bar.center().y() * ratio) / ratio;
    return marks;
}

// A command on three lines makes the bar taller: the grip and the mascot
// stand in its middle as they do in the one-line bar, and the grip's dots
// keep clear of the amber outline, at every ratio a screen may have.
TEST_P(GalleryTest, TheGripAndMascotStandInTheMiddleOfATallerBar) {
    auto canvas = canvasFor(GetParam());
    const SpotTheme theme{GetParam()};
    auto marksOf = [&](const QString& command, qreal ratio) {
        open({permissionChat(Agent::codex, command)});
        scheduler.advance(2);
        canvas->refresh();
        QTest::qWait(100);
        return std::pair(marksIn(renderAt(*canvas, ratio), ratio, PopupLayerRules::barRect(model), theme),
                         PopupLayerRules::barRect(model).height());
    };
    const QString longCommand = QStringLiteral(
        "docker run --rm -v /home/ada/shop:/work -w /work -e CI=1 node:20-bookworm bash -lc 'npm ci && npm run "
        "lint && npm run test -- --runInBand --silent -w2 --ci'");
    for (const qreal ratio : {1.0, 1.5, 2.0}) {
        SCOPED_TRACE(ratio);
        const auto [oneLine, shortHeight] = marksOf(QStringLiteral("npm test"), ratio);
        const auto [threeLines, tallHeight] = marksOf(longCommand, ratio);
        ASSERT_GT(tallHeight, shortHeight + 20);
        EXPECT_NEAR(threeLines.gripMiddle, oneLine.gripMiddle, 0.75);
        EXPECT_NEAR(threeLines.mascotMiddle, oneLine.mascotMiddle, 1.0);
        for (const BarMarks& marks : {oneLine, threeLines}) {
            EXPECT_GT(marks.gripRows, 0);
            EXPECT_GE(marks.gripClearance, 1.0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, GalleryTest, ::testing::Values(ColorScheme::light, ColorScheme::dark),
                         [](const auto& scheme) { return scheme.param == ColorScheme::dark ? "dark" : "light"; });

}  // namespace quillaro::app
