/*
 * Draws settings pages and single agent rows and compares the result with stored pictures. Each
 * test sets its content on a Surface of fixed width, lets the layout settle where rows unfold, and
 * hands the Surface to matchesGoldens. Times are fixed numbers or come from a ManualClock, so a
 * picture does not depend on when the test runs. The row tests also check geometry in numbers,
 * which tells a clipped button or a wrong height apart from a mere change of looks.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

#include "app/delivery/shortcut.h"
#include "app/look/palette.h"
#include "app/platform/key_map.h"
#include "app/settings/agent_row.h"
#include "app/settings/group_card.h"
#include "app/settings/page_title.h"
#include "app/settings/reveal.h"
#include "app/settings/settings_page.h"
#include "app/store/app_store.h"
#include "app_support/golden.h"

namespace quillaro::app {
namespace {

// The panel's dark surface behind a page.
class Surface : public QWidget {
public:
    // Adding the page to the layout makes this widget its parent, so a page made with new is
    // deleted along with its Surface.
    explicit Surface(QWidget* page) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
    }

protected:
    // Qt paints a parent before its children, so the page draws over this fill.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Palette::surface()); }
};

// The title is fixed while the lines follow the agent, so the two agree only for
// Agent::antigravity.
HookChangePreview connectPreview(Agent agent) {
    HookChangePreview preview;
    preview.title = "Adds 4 hooks to ~/.gemini/config/hooks.json";
    for (const QString& event : hookEvents(agent)) preview.lines.push_back({"+ " + event + "  \u2192  quillaro-hook", true});
    return preview;
}

TEST(PagesGoldenTest, AgentRowsInEveryState) {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addWidget(new PageTitle("Agents", QString("Quillaro adds hooks to each agent's settings. It never signs in "
                                                      "and never calls a model.")));
    auto* card = new GroupCard;
    // A fixed time; each row is last heard from at now - 120, two minutes earlier, on any day the
    // test runs.
    const Date now = 1'700'000'000;
    struct RowCase {
        Agent agent;
        quillaro::ConnectionState state;
        bool expanded;
    };
    using Core = quillaro::ConnectionState;
    // Codex comes twice because hooks turned off and hooks that can't be told are separate states
    // with their own reasons. Only the first also passes the text of a setting.
    const RowCase cases[] = {
        {Agent::claude, Core::connected(), false},
        {Agent::codex,
         Core::hooksDisabled("Hooks are turned off in ~/.codex/config.toml ([features] codex_hooks = false). Set it to true.",
                             "[features]\ncodex_hooks = true"),
         true},
        {Agent::cursor, Core::notInstalled(), false},
        {Agent::antigravity, Core::disconnected(), true},
        {Agent::codex,
         Core::cannotTell("Quillaro can't read ~/.codex/config.toml (line 3: the table [features] is defined twice), so "
                          "it can't tell whether Codex runs its hooks. If Codex starts, they are on."),
         true},
    };
    std::vector<AgentRow*> rows;
    for (const RowCase& c : cases) {
        // Compares addresses to skip the first row, so five rows get four dividers. It works only
        // because the loop binds c by reference; a copy would never have the array's address.
        if (&c != cases) card->addDivider(52);
        auto* row = rows.emplace_back(new AgentRow(c.agent, {.toggleExpanded = [] {}, .commit = {}, .recheck = [] {}}));
        // Splits the core's state into the app's own state, reason and setting. Inside this
        // namespace a bare ConnectionState is the app's type, which is why the core's goes by the
        // alias Core.
        const AgentConnection connection = connectionOf(c.state);
        AgentRow::Inputs inputs;
        inputs.state = connection.state;
        inputs.reason = connection.reason;
        inputs.setting = connection.setting;
        inputs.expanded = c.expanded;
        inputs.heard = now - 120;
        // Only a row that can be connected gets a plan to preview.
        if (connection.state == ConnectionState::disconnected) inputs.plan = connectPreview(c.agent);
        row->setInputs(inputs, now);
        card->column()->addWidget(row);
    }
    layout->addWidget(card);
    // Shown and laid out as the page settles, each open part at its row's width.
    Surface surface(page);
    surface.resize(420, surface.heightForWidth(420));
    surface.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
    QCoreApplication::processEvents();
    // Asked a second time because showing the rows and handling their events can change the height
    // they need at this width.
    surface.resize(420, surface.heightForWidth(420));
    QCoreApplication::processEvents();
    // Every open row's buttons show whole, inside the part that unfolded.
    for (AgentRow* row : rows) {
        Reveal* open = row->detailReveal();
        for (auto* pill : open->findChildren<QAbstractButton*>()) {
            // The button's corner is mapped into the Reveal's coordinates through whatever widgets
            // lie between, and contains() accepts it only if the whole rectangle fits.
            const QRect drawn(pill->mapTo(open, QPoint()), pill->size());
            EXPECT_TRUE(open->rect().contains(drawn)) << pill->text().toStdString();
        }
    }
    EXPECT_TRUE(matchesGoldens(surface, "settings", "agent_rows"));
}

// Halfway through opening: the preview slides down into the growing row as it fades in.
TEST(PagesGoldenTest, ARowUnfoldingItsPreview) {
    ManualClock clock;
    auto* card = new GroupCard;
    auto* row = new AgentRow(Agent::antigravity, {.toggleExpanded = [] {}, .commit = {}, .recheck = [] {}}, &clock);
    card->column()->addWidget(row);
    AgentRow::Inputs inputs;
    inputs.state = ConnectionState::disconnected;
    inputs.plan = connectPreview(Agent::antigravity);
    // The row is first set closed and shown, so the later change to expanded is a change to
    // animate and not its starting state.
    row->setInputs(inputs, 0);
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->addWidget(card);
    layout->addStretch(1);
    Surface surface(page);
    surface.resize(420, 320);
    surface.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));

    const int closedHeight = row->height();
    inputs.expanded = true;
    row->setInputs(inputs, 0);
    clock.advance(0.12);
    // The expected value is the curve's progress at the same 0.12 seconds the clock was moved, not
    // the plain share of time gone by.
    const double shown = Motion::move.progress(0.12);
    Reveal* reveal = row->detailReveal();
    // The clock stands still here, but the values reach the widgets with a later frame, so the
    // event loop has to run until the opacity matches.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto* fade = static_cast<QGraphicsOpacityEffect*>(reveal->content()->graphicsEffect());
        return std::abs(fade->opacity() - shown) < 1e-6;
    }));
    // Strictly between closed and full height: a row that jumped to either end would fail here.
    EXPECT_GT(reveal->height(), 0);
    EXPECT_LT(reveal->height(), reveal->content()->height());
    // The column has taken the new height before the picture is taken.
    ASSERT_TRUE(QTest::qWaitFor([&] { return row->height() == closedHeight + reveal->height(); }));
    EXPECT_TRUE(matchesGoldens(surface, "settings", "agent_row_unfolding"));
}

// A build without an updater shows its automatic checks off. A shortcut an
// earlier build stored with the Return key's symbol reads "Return".
TEST(PagesGoldenTest, SettingsPageWithoutABackEnd) {
    AppStoreOptions options;
    options.demoAllowed = false;
    options.paths = QuillaroPaths(std::filesystem::temp_directory_path() / "qv-settings-golden-unused");
    // The store gets no back end and default services, yet its settings still take the quick
    // replies, so the page has chips to draw.
    AppStore store(std::nullopt, StoreServices{}, options);
    store.settings().setQuickReplies({"Yes, go ahead", "Run the tests first", "Stop"});
    SettingsPageLinks links;
    links.versionText = "Quillaro 0.1.0";
    links.shortcut = [] {
        QStringList caps;
        for (const std::string& cap : Shortcut{KeyMap::kReturn, KeyMap::kControl | KeyMap::kOption, "\u21a9"}.keycaps())
            caps << QString::fromStdString(cap);
        // The shortcut is not being recorded and has neither an error nor a notice, so just its
        // keys are drawn.
        return ShortcutView{caps, false, std::nullopt, std::nullopt};
    };
    // Declared after the store, the Surface and the page it owns are destroyed before the store
    // the page was built on.
    Surface surface(new SettingsPage(store, links));
    surface.resize(420, 1060);
    EXPECT_TRUE(matchesGoldens(surface, "settings", "settings_page"));
}

}  // namespace
}  // namespace quillaro::app
