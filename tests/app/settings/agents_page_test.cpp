#include "app/settings/agents_page.h"

#include <gtest/gtest.h>

#include <fstream>

#include <QLabel>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "app/delivery/backend.h"
#include "app/kit/command_block.h"
#include "app/kit/pill_button.h"
#include "app/kit/qv_switch.h"
#include "app/platform/fake/fake_login_item.h"
#include "app/platform/fake/fake_notifications.h"
#include "app/platform/fake/fake_workspace.h"
#include "app/settings/change_preview.h"
#include "app/settings/page_label.h"
#include "app/store/app_store.h"
#include "app_support/qt_printing.h"
#include "core/connections/hook_catalog.h"
#include "support/temp_dir.h"

namespace quillaro::app {
namespace {

using testing::readTextFile;
using testing::TempDir;
using testing::writeTextFile;

bool eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 20000); }

int countOf(const std::string& text, std::string_view part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The page over the real back end (session service, connection manager,
// hook socket) in a home folder of the test's own.
class AgentsPageTest : public ::testing::Test {
protected:
    AgentsPageTest() {
        std::filesystem::create_directories(home / ".claude");
        backend.start();
        AppStoreOptions options;
        options.paths = paths;
        options.demoAllowed = false;
        store = std::make_unique<AppStore>(backend.storeBackend(), StoreServices{}, options);
        page = std::make_unique<AgentsPage>(*store);
        page->resize(420, 640);
        page->show();
        reread();
    }
    ~AgentsPageTest() override {
        page.reset();
        store.reset();
        backend.service().stop();
    }

    AgentRow& claude() { return *page->row(Agent::claude); }
    // Reads the agents' states again and waits until the rows show them.
    void reread() {
        bool read = false;
        store->agents().refreshConnections([&] { read = true; });
        EXPECT_TRUE(eventually([&] { return read; }));
    }
    ChangePreview* openPreview() {
        claude().toggle()->click();
        EXPECT_TRUE(eventually([&] { return claude().preview() != nullptr; })) << claude().detailText().toStdString();
        return claude().preview();
    }
    // Runs the helper the settings file names, as Claude Code would.
    void runHelper(const std::string& event, const std::string& payload) {
        QProcess helper;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("HOME", QString::fromStdString(home.path().string()));
        environment.insert("QUILLARO_HOME", QString::fromStdString(home.path().string()));
        helper.setProcessEnvironment(environment);
        helper.start(QString::fromStdString(paths.helperPath().string()),
                     {"--agent", "claude", "--event", QString::fromStdString(event)});
        ASSERT_TRUE(helper.waitForStarted());
        helper.write(QByteArray::fromStdString(payload));
        helper.closeWriteChannel();
        ASSERT_TRUE(helper.waitForFinished(20000));
        EXPECT_EQ(helper.exitCode(), 0) << helper.readAllStandardError().toStdString();
    }

    TempDir home{"qv-agents-page"};
    QuillaroPaths paths{home.path()};
    FakeWorkspace workspace;
    FakeLoginItem loginItem;
    FakeNotifications notifications;
    Backend backend{paths, {workspace, loginItem, notifications}};
    std::unique_ptr<AppStore> store;
    std::unique_ptr<AgentsPage> page;
};

TEST_F(AgentsPageTest, ConnectsAfterThePreviewHearsTheHelperAndDisconnects) {
    writeTextFile(home / ".claude/settings.json", R"({"theme": "dark"})");
    EXPECT_EQ(claude().statusText(), "Not connected");
    EXPECT_EQ(claude().heardText(), "");
    EXPECT_EQ(page->row(Agent::codex)->statusText(), "Install Codex to connect it");

    ChangePreview* preview = openPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(pageText(preview->title()), "Adds 10 hooks and the status line to ~/.claude/settings.json");
    // The hooks and Claude Code's status line.
    ASSERT_EQ(preview->lineTexts().size(), 11);
    for (const QString& line : preview->lineTexts()) EXPECT_TRUE(line.startsWith("+ ")) << line.toStdString();
    EXPECT_FALSE(claude().toggle()->isChecked());  // off until connected: the row says "Not connected"

    preview->confirmButton()->click();
    EXPECT_TRUE(claude().working());
    ASSERT_TRUE(eventually([&] { return claude().statusText() == "Connected \u00b7 10 hooks"; }));
    EXPECT_FALSE(page->expanded());
    EXPECT_EQ(claude().failureText(), "");
    const std::string settings = readTextFile(home / ".claude/settings.json");
    auto written = JSONValue::parse(settings);
    ASSERT_TRUE(written.ok() && written->get("hooks"));
    for (const QString& event : hookEvents(Agent::claude)) {
        const JSONValue* entry = written->get("hooks")->get(event.toStdString());
        EXPECT_TRUE(entry && entry->compact().find("quillaro-hook' --agent claude --event " + event.toStdString()) !=
                                 std::string::npos)
            << event.toStdString();
    }
    EXPECT_EQ(written->get("theme")->compact(), "\"dark\"");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(paths.backupsDirectory()), {}), 1);
    EXPECT_EQ(claude().heardText(), "Nothing heard yet \u00b7 start a chat in Claude Code");

    runHelper("SessionStart", R"({"session_id":"page-1","hook_event_name":"SessionStart","cwd":"/tmp"})");
    EXPECT_TRUE(eventually([&] { return claude().heardText() == "Heard just now"; })) << claude().heardText().toStdString();

    preview = openPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(pageText(preview->title()), "Removes Quillaro's 10 hooks and the status line from ~/.claude/settings.json");
    EXPECT_EQ(preview->confirmButton()->text(), "Disconnect");
    preview->confirmButton()->click();
    ASSERT_TRUE(eventually([&] { return claude().statusText() == "Not connected"; }));
    EXPECT_EQ(countOf(readTextFile(home / ".claude/settings.json"), HookCatalog::marker), 0);
}

// On a page as short as a laptop's screen at 150 % leaves it (and the
// panel's own), a row opened by a click on its switch scrolls into view as
// it unfolds: Codex's preview, under Claude Code's row, shows its Cancel and
// Connect whole above the page's foot.
TEST_F(AgentsPageTest, AnOpenRowsButtonsShowWholeOnAShortPage) {
    std::filesystem::create_directories(home / ".codex");
    reread();
    AgentRow& codex = *page->row(Agent::codex);
    ASSERT_EQ(codex.statusText(), "Not connected");
    auto* scroll = page->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const auto wholeInView = [&](QWidget* button) {
        const QRect shown(button->mapTo(scroll->viewport(), QPoint()), button->size());
        return scroll->viewport()->rect().contains(shown);
    };
    const int closed = codex.height();
    for (const int height : {388, 446}) {
        SCOPED_TRACE(height);
        page->resize(440, height);
        ASSERT_TRUE(eventually([&] { return codex.height() == closed; })) << "folded away";
        scroll->verticalScrollBar()->setValue(0);
        QTest::mouseClick(codex.toggle(), Qt::LeftButton);
        ASSERT_TRUE(eventually([&] { return codex.preview() != nullptr; }));
        ChangePreview* preview = codex.preview();
        EXPECT_TRUE(eventually([&] { return wholeInView(preview->cancelButton()) && wholeInView(preview->confirmButton()); }))
            << "the page shows " << scroll->verticalScrollBar()->value() << " down of " << scroll->verticalScrollBar()->maximum();
        QTest::mouseClick(preview->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(eventually([&] { return codex.preview() == nullptr; }));
    }
}

TEST_F(AgentsPageTest, AFileThatBecameUnreadableIsLeftAsItWasAndTheRowSaysSo) {
    writeTextFile(home / ".claude/settings.json", R"({"env": {"API_KEY": "s3cret"}})");
    ChangePreview* preview = openPreview();
    ASSERT_TRUE(preview);
    const std::string broken = "{\"env\": {\"API_KEY\": \"s3cret\"}";
    writeTextFile(home / ".claude/settings.json", broken);

    preview->confirmButton()->click();
    ASSERT_TRUE(eventually([&] { return !claude().failureText().isEmpty(); }));
    EXPECT_EQ(claude().failureText(), "Couldn't change Claude Code's hooks. Your settings were left as they were.");
    EXPECT_EQ(readTextFile(home / ".claude/settings.json"), broken);
    EXPECT_EQ(claude().statusText(), "Can't tell if Claude Code runs its hooks");
    // The row stays open and shows why a fresh plan can't be made; never the file's text.
    EXPECT_EQ(page->expanded(), Agent::claude);
    ASSERT_TRUE(eventually([&] { return claude().detailText().contains("settings.json"); }));
    EXPECT_FALSE(claude().detailText().contains("s3cret"));
    EXPECT_FALSE(claude().preview());
}

// Claude Code rewrites its own settings (on /model), by rename or in place,
// while the connect preview is open, and the user connects at once: nothing
// is written over the new file, no failure shows, and the preview, read
// again, says the file changed. Connect then applies the change to the file
// as it is now.
class AgentsPageRewritten : public AgentsPageTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AgentsPageRewritten, AFileRewrittenUnderAnOpenPreviewIsReadAgainAndSaysSo) {
    const auto settings = home / ".claude/settings.json";
    const std::string rewritten = "{\n  \"hooks\": {},\n  \"theme\": \"dark\",\n  \"model\": \"sonnet\"\n}\n";
    writeTextFile(settings, R"({"theme": "dark"})");
    ChangePreview* preview = openPreview();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->changedText(), "");
    if (GetParam()) {
        writeTextFile(home / ".claude/settings.json.tmp", rewritten);
        std::filesystem::rename(home / ".claude/settings.json.tmp", settings);
    } else {
        std::ofstream(settings, std::ios::trunc) << rewritten;
    }
    // A Connect that meets the file as `now` leaves it so and shows the preview read again.
    const auto connectMeeting = [&](const std::string& now) -> std::string {
        QTest::mouseClick(claude().preview()->confirmButton(), Qt::LeftButton);
        EXPECT_TRUE(eventually([&] { return !claude().working(); }));
        EXPECT_EQ(claude().failureText(), "");
        EXPECT_EQ(readTextFile(settings), now);
        return claude().preview() ? claude().preview()->changedText().toStdString() : "no preview";
    };
    EXPECT_EQ(connectMeeting(rewritten),
              "~/.claude/settings.json changed while this was open. Nothing was written; this is the change as it "
              "stands now.");

    // Rewritten once more before the next Connect: the notice says so anew,
    // rather than look the same as though the press did nothing.
    const std::string again = "{\n  \"hooks\": {},\n  \"theme\": \"dark\",\n  \"model\": \"opus\"\n}\n";
    std::ofstream(settings, std::ios::trunc) << again;
    EXPECT_EQ(connectMeeting(again),
              "~/.claude/settings.json changed again while this was open (2 times). Nothing was written; this is the "
              "change as it stands now.");

    QTest::mouseClick(claude().preview()->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(eventually([&] { return claude().statusText() == "Connected \u00b7 10 hooks"; }));
    const auto written = JSONValue::parse(readTextFile(settings));
    ASSERT_TRUE(written.ok() && written->get("hooks") && written->get("hooks")->get("Stop"));
    EXPECT_EQ(written->get("model")->compact(), "\"opus\"");
}

INSTANTIATE_TEST_SUITE_P(ByRenameOrInPlace, AgentsPageRewritten, ::testing::Bool());

TEST_F(AgentsPageTest, OneRowOpensAtATimeAndCancelChangesNothing) {
    std::filesystem::create_directories(home / ".codex");
    reread();
    ASSERT_TRUE(openPreview());
    page->row(Agent::codex)->toggle()->click();
    EXPECT_EQ(page->expanded(), Agent::codex);
    EXPECT_FALSE(claude().preview());
    EXPECT_FALSE(claude().toggle()->isChecked());
    ASSERT_TRUE(eventually([&] { return page->row(Agent::codex)->preview() != nullptr; }));
    page->row(Agent::codex)->preview()->cancelButton()->click();
    EXPECT_FALSE(page->expanded());
    EXPECT_FALSE(std::filesystem::exists(home / ".codex/hooks.json"));
    EXPECT_EQ(page->row(Agent::codex)->statusText(), "Not connected");
}

// The kit's widgets have no meta-objects of their own: found by their C++ type.
template <class Widget>
std::vector<Widget*> widgetsIn(const QWidget& parent) {
    std::vector<Widget*> found;
    for (QWidget* child : parent.findChildren<QWidget*>())
        if (auto* widget = dynamic_cast<Widget*>(child); widget && widget->isVisibleTo(&parent)) found.push_back(widget);
    return found;
}

PillButton* pillTitled(const QWidget& parent, const QString& title) {
    for (PillButton* pill : widgetsIn<PillButton>(parent))
        if (pill->text() == title) return pill;
    return nullptr;
}

// An agent whose hooks are in place but whose own settings turn them off, or
// whose deciding file can't be read: the row says so in the core's words,
// opens on the setting to write (lines of a file, no shell prompt) and reads
// the files again when the user says they changed them.
TEST_F(AgentsPageTest, HooksTurnedOffOrNotToBeToldShowTheReasonAndTheSettingToWrite) {
    std::filesystem::create_directories(home / ".codex");
    ASSERT_TRUE(backend.connections().connect(AgentKind::claude, true));
    ASSERT_TRUE(backend.connections().connect(AgentKind::codex, true));
    reread();
    const auto claudeFile = home / ".claude/settings.json";
    const std::string claudeHooks = readTextFile(claudeFile);
    auto withSetting = [&](const std::string& member) { return "{" + member + "," + claudeHooks.substr(1); };
    struct Case {
        Agent agent;
        std::filesystem::path file;
        std::string text;
        QString status;
        QString button;
        QString reason;  // a prefix of the row's text for a reason that names the file's own path
        QString setting;
        QString confirm;
    };
    const Case cases[] = {
        {Agent::codex, home / ".codex/config.toml", "[features]\nhooks = true\ncodex_hooks = false\n",
         "Hooks are turned off in Codex", "Fix",
         "Hooks are turned off in ~/.codex/config.toml ([features] codex_hooks = false). Set it to true.",
         "[features]\ncodex_hooks = true", "I've changed it"},
        {Agent::codex, home / ".codex/config.toml", "[features]\nhooks = true\n[features]\n",
         "Can't tell if Codex runs its hooks", "Details",
         "Quillaro can't read ~/.codex/config.toml (line 3: the table [features] is defined twice), so it can't tell "
         "whether Codex runs its hooks. If Codex starts, they are on.",
         "", "Check again"},
        {Agent::claude, claudeFile, withSetting(R"("disableAllHooks": true)"), "Hooks are turned off in Claude Code",
         "Fix", "Hooks are turned off in Claude Code's settings (disableAllHooks).", "", "I've changed it"},
        {Agent::claude, claudeFile, withSetting(R"("theme": "dark", "theme": "light")"),
         "Can't tell if Claude Code runs its hooks", "Details", "Quillaro can't safely read ", "", "Check again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        AgentRow& row = *page->row(c.agent);
        const QString connected = row.statusText();
        ASSERT_TRUE(connected.startsWith("Connected")) << connected.toStdString();
        const std::string before = std::filesystem::exists(c.file) ? readTextFile(c.file) : std::string();
        writeTextFile(c.file, c.text);
        reread();
        EXPECT_EQ(row.statusText(), c.status);
        ASSERT_TRUE(row.fixButton());
        EXPECT_EQ(row.fixButton()->text(), c.button);
        QTest::mouseClick(row.fixButton(), Qt::LeftButton);
        ASSERT_TRUE(eventually([&] { return !row.detailText().isEmpty(); }));
        EXPECT_TRUE(row.detailText().startsWith(c.reason)) << row.detailText().toStdString();
        const auto blocks = widgetsIn<CommandBlock>(row);
        if (c.setting.isEmpty()) {
            EXPECT_TRUE(blocks.empty());
        } else {
            ASSERT_EQ(blocks.size(), 1u);
            EXPECT_EQ(blocks.front()->text()->command(), c.setting);
            EXPECT_FALSE(blocks.front()->findChild<QLabel*>("prompt"));
        }
        // Put right, and said so: the row reads the file again and closes.
        writeTextFile(c.file, before);
        PillButton* confirm = pillTitled(row, c.confirm);
        ASSERT_TRUE(confirm);
        QTest::mouseClick(confirm, Qt::LeftButton);
        EXPECT_FALSE(page->expanded());
        EXPECT_TRUE(eventually([&] { return row.statusText() == connected; })) << row.statusText().toStdString();
    }
}

// A row opened while its hooks were off or could not be told shows its plan
// once the file is put right: the page's own beat reads the file and the
// plan again, without the row being opened anew.
TEST_F(AgentsPageTest, ARowOpenedWithoutAPlanReadsOneOnceTheFileIsPutRight) {
    ASSERT_TRUE(backend.connections().connect(AgentKind::claude, true));
    reread();
    const auto file = home / ".claude/settings.json";
    const std::string hooks = readTextFile(file);
    for (const std::string member : {R"("disableAllHooks": true)", R"("theme": "dark", "theme": "light")"}) {
        SCOPED_TRACE(member);
        writeTextFile(file, "{" + member + "," + hooks.substr(1));
        reread();
        ASSERT_TRUE(claude().fixButton());
        QTest::mouseClick(claude().fixButton(), Qt::LeftButton);
        ASSERT_EQ(page->expanded(), Agent::claude);
        writeTextFile(file, hooks);
        ASSERT_TRUE(eventually([&] { return claude().preview() != nullptr; })) << claude().detailText().toStdString();
        EXPECT_TRUE(claude().statusText().startsWith("Connected")) << claude().statusText().toStdString();
        QTest::mouseClick(claude().preview()->cancelButton(), Qt::LeftButton);
        ASSERT_TRUE(eventually([&] { return claude().preview() == nullptr; }));
    }
}

// The agents' files are read off the GUI thread: a settings file of tens of
// megabytes takes a second or more to read, and the window answers meanwhile.
TEST_F(AgentsPageTest, ALargeSettingsFileIsReadWhileTheWindowKeepsAnswering) {
    std::string large = R"({"padding": [)";
    const std::string item = '"' + std::string(1000, 'x') + "\",";
    // Just under the size past which the file is refused unread, so it is parsed.
    while (large.size() + item.size() < size_t(15) << 20) large += item;
    large += R"(""], "theme": "dark", "theme": "light"})";
    writeTextFile(home / ".claude/settings.json", large);

    bool read = false;
    store->agents().refreshConnections([&] { read = true; });
    EXPECT_FALSE(read);  // returned before the file was read
    bool answered = false;
    bool answeredBeforeTheReading = false;
    QTimer::singleShot(0, page.get(), [&] {
        answered = true;
        answeredBeforeTheReading = !read;
    });
    ASSERT_TRUE(eventually([&] { return answered; }));
    EXPECT_TRUE(answeredBeforeTheReading);
    ASSERT_TRUE(eventually([&] { return read; }));
    EXPECT_EQ(claude().statusText(), "Can't tell if Claude Code runs its hooks");

    // A page shown while the states are still being read says so, then shows them.
    AppStoreOptions options;
    options.paths = paths;
    options.demoAllowed = false;
    AppStore second(backend.storeBackend(), StoreServices{}, options);
    AgentsPage fresh(second);
    EXPECT_EQ(fresh.row(Agent::claude)->statusText(), "Checking\u2026");
    EXPECT_FALSE(fresh.row(Agent::claude)->toggle());
    EXPECT_TRUE(eventually([&] { return fresh.row(Agent::claude)->statusText() == claude().statusText(); }));
}

AgentRow::Inputs rowInputs(ConnectionState state, bool expanded = false, std::optional<Date> heard = std::nullopt,
                          bool formatChanged = false) {
    AgentRow::Inputs inputs;
    inputs.state = state;
    inputs.expanded = expanded;
    inputs.heard = heard;
    inputs.formatChanged = formatChanged;
    return inputs;
}

TEST(AgentRowTest, AConnectedRowShowsTheFormatWarningInPlaceOfTheHeardLine) {
    AgentRow row(Agent::antigravity, {.toggleExpanded = [] {}, .commit = {}, .recheck = [] {}});
    row.setInputs(rowInputs(ConnectionState::connected, false, 100.0), 100 + 3600);
    EXPECT_EQ(row.statusText(), "Connected \u00b7 4 hooks");
    EXPECT_EQ(row.heardText(), "Last heard 1 h ago");
    row.setInputs(rowInputs(ConnectionState::connected, false, 100.0, true), 100 + 3600);
    EXPECT_EQ(row.heardText(), "Its hooks changed. Update Quillaro to keep it working.");
    row.setInputs(rowInputs(ConnectionState::notInstalled, true), 0);
    EXPECT_EQ(row.heardText(), "");
    EXPECT_FALSE(row.toggle());
    EXPECT_FALSE(row.fixButton());
}

// Codex runs no hook until the user approves Quillaro's in Codex: the
// connect step says so before connecting, and the connected row until Codex
// is first heard from. The other agents have no such step.
TEST(AgentRowTest, CodexSaysItNeedsTheUsersOkUntilItIsHeardFrom) {
    const QString step = QStringLiteral(
        "Codex needs your OK once. Start codex and choose \"Trust all and continue\", or type /hooks and trust Quillaro's hooks.");
    AgentRow codex(Agent::codex, {.toggleExpanded = [] {}, .commit = {}, .recheck = [] {}});
    AgentRow::Inputs connecting = rowInputs(ConnectionState::disconnected, true);
    connecting.plan = HookChangePreview{QStringLiteral("Adds 10 hooks to ~/.codex/hooks.json"), {}, true, {}};
    codex.setInputs(connecting, 0);
    auto* said = codex.findChild<QLabel*>(QStringLiteral("approval"));
    ASSERT_TRUE(said);
    EXPECT_EQ(pageText(said), step);
    codex.setInputs(rowInputs(ConnectionState::connected), 100);
    EXPECT_EQ(codex.heardText(), step);
    AgentRow::Inputs running = rowInputs(ConnectionState::connected);
    running.runningUnheard = true;
    codex.setInputs(running, 100);
    EXPECT_EQ(codex.heardText(), "Codex is running, but its hooks haven't reached Quillaro. " + step);
    codex.setInputs(rowInputs(ConnectionState::connected, false, 90.0), 100);
    EXPECT_EQ(codex.heardText(), "Heard just now");

    AgentRow claude(Agent::claude, {.toggleExpanded = [] {}, .commit = {}, .recheck = [] {}});
    connecting.plan = HookChangePreview{QStringLiteral("Adds 10 hooks to ~/.claude/settings.json"), {}, true, {}};
    claude.setInputs(connecting, 0);
    EXPECT_FALSE(claude.findChild<QLabel*>(QStringLiteral("approval")));
    claude.setInputs(rowInputs(ConnectionState::connected), 100);
    EXPECT_EQ(claude.heardText(), "Nothing heard yet \u00b7 start a chat in Claude Code");
}

}  // namespace
}  // namespace quillaro::app
