#include <gtest/gtest.h>

#include <QPainter>
#include <QVBoxLayout>

#include "app/mascot/palette.h"
#include "app/settings/agent_row.h"
#include "app/settings/group_card.h"
#include "app/settings/page_title.h"
#include "app/settings/settings_page.h"
#include "app/shell/app_store.h"
#include "app_support/golden.h"

namespace quillaro::app {
namespace {

// The panel's dark surface behind a page.
class Surface : public QWidget {
public:
    explicit Surface(QWidget* page) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(page);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Palette::surface()); }
};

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
    const Date now = 1'700'000'000;
    struct RowCase {
        Agent agent;
        ConnectionState state;
        bool expanded;
    };
    for (const RowCase& c : {RowCase{Agent::claude, ConnectionState::connected, false},
                             RowCase{Agent::codex, ConnectionState::hooksDisabled, true},
                             RowCase{Agent::cursor, ConnectionState::notInstalled, false},
                             RowCase{Agent::antigravity, ConnectionState::disconnected, true}}) {
        if (c.agent != Agent::claude) card->addDivider(52);
        auto* row = new AgentRow(c.agent, {.toggleExpanded = [] {}, .commit = {}, .recheck = [] {}});
        AgentRow::Inputs inputs;
        inputs.state = c.state;
        inputs.expanded = c.expanded;
        inputs.heard = now - 120;
        if (c.state == ConnectionState::disconnected) inputs.plan = connectPreview(c.agent);
        row->setInputs(inputs, now);
        card->column()->addWidget(row);
    }
    layout->addWidget(card);
    Surface surface(page);
    surface.resize(420, surface.sizeHint().height());
    surface.resize(420, surface.heightForWidth(420) > 0 ? surface.heightForWidth(420) : surface.sizeHint().height());
    EXPECT_TRUE(matchesGoldens(surface, "settings", "agent_rows"));
}

TEST(PagesGoldenTest, SettingsPageWithoutABackEnd) {
    AppStoreOptions options;
    options.demoAllowed = false;
    options.paths = QuillaroPaths(std::filesystem::temp_directory_path() / "qv-settings-golden-unused");
    AppStore store(std::nullopt, StoreServices{}, options);
    store.settings().setQuickReplies({"Yes, go ahead", "Run the tests first", "Stop"});
    SettingsPageLinks links;
    links.versionText = "Quillaro 0.1.0";
    links.shortcut = [] { return ShortcutView{{"Ctrl", "Alt", "Space"}, false, std::nullopt, std::nullopt}; };
    Surface surface(new SettingsPage(store, links));
    surface.resize(420, 1060);
    EXPECT_TRUE(matchesGoldens(surface, "settings", "settings_page"));
}

}  // namespace
}  // namespace quillaro::app
