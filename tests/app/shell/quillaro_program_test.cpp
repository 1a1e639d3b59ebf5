// The Quillaro program without a display: one line saying so, and status 3,
// by which `make run` knows to start the service host instead. And the
// mascot of the home it serves: --home's avatar override, whatever HOME is.
#include <gtest/gtest.h>

#include <QImage>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>

#include "app/shell/single_instance.h"
#include "app_support/quillaro_process.h"
#include "core/avatar/avatar_library.h"
#include "core/json/json_value.h"
#include "core/model/session_persistence.h"
#include "support/as_root.h"

using namespace quillaro::app;

namespace quillaro::testing {
namespace {

TEST(QuillaroProgram, WithoutADisplaySaysSoAndExits) {
    TempDir home{"qv-nodisplay"};
    QuillaroProcess app(home.path(), {{"DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}, {"WAYLAND_DISPLAY", ""}});
    EXPECT_EQ(app.process().readLine(20),
              "Quillaro: no display: DISPLAY is not set (Quillaro needs an X11 or XWayland display).");
    EXPECT_EQ(app.process().exitCode(), 3);
    EXPECT_FALSE(std::filesystem::exists(QuillaroPaths(home.path()).socketPath()));
}

TEST(QuillaroProgram, TheMascotIsTheOneOfTheHomeGivenWithHome) {
    TempDir dir{"qv-avatar-home"};
    const auto user = dir.path() / "user", served = dir.path() / "served";
    std::filesystem::create_directories(user);
    AvatarDefinition narrow = AvatarLibrary::load(std::nullopt);
    narrow.body.primary.width = 150;
    writeTextFile(QuillaroPaths(served).avatarFile(), narrow.encode().compact());
    // The icon export draws the mascot and exits; HOME has no override of its own.
    auto icon = [&](const std::filesystem::path& home, const std::string& name) {
        const std::string out = (dir.path() / name).string();
        ChildProcess app({kQuillaro, "--home", home.string()},
                         {{"HOME", user.string()}, {"QV_ICON", out}, {"QV_ICON_PIXELS", "256"}});
        EXPECT_EQ(app.exitCode(), 0);
        return QImage(QString::fromStdString(out));
    };
    const QImage plain = icon(user, "plain.png");
    const QImage custom = icon(served, "custom.png");
    ASSERT_FALSE(plain.isNull());
    EXPECT_NE(custom, plain);
}

// With the service host serving the home, Quillaro says why it cannot
// start and leaves: nothing of its own is made there, and the chats on disk
// stay the host's.
TEST(QuillaroProgram, ASecondServiceOnTheHomeStopsItBeforeItWritesAnything) {
    TempDir home{"qv-second"};
    const QuillaroPaths paths(home.path());
    std::filesystem::create_directories(paths.appSupport());
    writeTextFile(paths.sessionsFile(), "[]");
    ChildProcess host({std::string(QV_BIN_DIR) + "/quillaro-service-host", "--home", home.path().string()},
                      {{"HOME", home.path().string()}}, true);
    ASSERT_EQ(host.readLine(20), "ready");
    const auto before = std::filesystem::last_write_time(paths.sessionsFile());

    QuillaroProcess app(home.path(), {{"QT_QPA_PLATFORM", "offscreen"}});
    const std::string output = app.process().readToEnd(20);
    EXPECT_EQ(app.process().exitCodeWithin(20), 1) << output;
    EXPECT_NE(output.find("Quillaro did not start: Another Quillaro is already running with the data folder"),
              std::string::npos)
        << output;
    EXPECT_FALSE(std::filesystem::exists(SingleInstance::socketPath(paths)));
    EXPECT_EQ(std::filesystem::last_write_time(paths.sessionsFile()), before);
    host.send("quit\n");
    EXPECT_EQ(host.exitCode(), 0);
}

// When the X server goes away under it (many desktops end so at logout),
// Qt's X layer ends the program without a quit: the chats that came just
// before, still waiting for their delayed save, are saved on the way out.
TEST(QuillaroProgram, ChatsAreSavedWhenTheDisplayGoesAway) {
    ChildProcess xvfb({"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "1024x768x24"}, {}, true);
    const auto display = xvfb.readLine(20);
    ASSERT_TRUE(display) << "Xvfb did not start";
    TempDir home{"qv-display-loss"};
    const QuillaroPaths paths(home.path());
    QuillaroProcess app(home.path(), {{"DISPLAY", ":" + *display}, {"QT_QPA_PLATFORM", "xcb"}});
    ASSERT_TRUE(waitForFile(paths.socketPath()));

    auto sample = *JSONValue::parseData(readTextFile(std::filesystem::path(QV_FIXTURES_DIR) / "agents/claude/UserPromptSubmit.json"));
    const std::vector<std::string> ids{"before-logout-1", "before-logout-2", "before-logout-3"};
    for (const auto& id : ids) {
        sample.set("session_id", JSONValue::string(id));
        ChildProcess hook({kHookHelper, "--agent", "claude", "--event", "UserPromptSubmit"}, {{"HOME", home.path().string()}});
        hook.send(sample.compact());
        hook.closeInput();
        (void)hook.readToEnd(20);
        EXPECT_EQ(hook.exitCode(), 0);
    }
    xvfb.signal(SIGKILL);
    EXPECT_EQ(app.process().exitCodeWithin(20), 1);
    // As the program reads its chats back: the sessions file and the journal beside it.
    std::set<std::string> saved;
    for (const Session& chat : SessionPersistence(paths.sessionsFile()).load()) saved.insert(chat.key.id);
    for (const auto& id : ids) EXPECT_TRUE(saved.count(id)) << id;
}

// A socket that answers "ok" to whatever connects, as a running instance would.
class ImpostorSocket {
public:
    explicit ImpostorSocket(const std::string& path) {
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        EXPECT_EQ(::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::chmod(path.c_str(), 0777), 0);
        EXPECT_EQ(::listen(listener_, 8), 0);
        thread_ = std::thread([this] {
            while (!stop_) {
                pollfd ready{listener_, POLLIN, 0};
                if (::poll(&ready, 1, 50) <= 0) continue;
                const int client = ::accept(listener_, nullptr, nullptr);
                if (client < 0) continue;
                ++answered_;
                (void)!::write(client, "ok\n", 3);
                ::close(client);
            }
        });
    }
    ~ImpostorSocket() {
        stop_ = true;
        thread_.join();
        ::close(listener_);
    }
    int answered() const { return answered_; }

private:
    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<int> answered_{0};
    std::thread thread_;
};

// A home long enough that the sockets move to "/tmp/qv-<uid>". Another local
// user (here root) made that folder first, for a user who runs Quillaro
// later, and put a socket in it that answers as a running Quillaro would:
// Quillaro must not take its word and exit, but say why it cannot start.
TEST(QuillaroProgram, AnotherUsersSocketFolderStopsItWithAReason) {
    if (!runsAsRoot()) return;
    const uid_t user = 61000 + static_cast<uid_t>(::getpid() % 4000);
    TempDir home{"qv-foreign-" + std::string(80, 'h')};
    ASSERT_TRUE(QuillaroPaths(home.path()).usesSocketFallback());
    ASSERT_EQ(::chown(home.path().c_str(), user, user), 0);
    const std::filesystem::path folder = "/tmp/qv-" + std::to_string(user);
    std::filesystem::remove_all(folder);
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const auto socketName = std::filesystem::path(SingleInstance::socketPath(QuillaroPaths(home.path()))).filename();
    {
        ImpostorSocket impostor((folder / socketName).string());
        ChildProcess app({"/usr/bin/setpriv", "--reuid=" + std::to_string(user), "--regid=" + std::to_string(user),
                          "--clear-groups", "/bin/sh", "-c", "exec \"$0\" \"$@\" 2>&1", kQuillaro, "--home",
                          home.path().string()},
                         {{"HOME", home.path().string()}, {"QT_QPA_PLATFORM", "offscreen"}});
        const std::string output = app.readToEnd();
        EXPECT_EQ(app.exitCode(), 1) << output;
        EXPECT_NE(output.find("Quillaro did not start: The socket folder " + folder.string() +
                              " is not a private folder of this user"),
                  std::string::npos)
            << output;
        EXPECT_EQ(impostor.answered(), 0);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace quillaro::testing
