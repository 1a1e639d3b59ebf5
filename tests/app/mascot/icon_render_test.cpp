/*
 * Checks the icon export from its environment variables to the PNG on disk. IconOptions parses the
 * variables, IconRender draws a picture from a player and those options, and runIconExport joins
 * the two, writes the file and returns an exit status. The first tests call these in process with
 * a shared built-in player. The last ones start this test program again as a child, because the
 * avatar to draw then depends on the HOME the process runs with.
 */
#include "app/mascot/icon_render.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app_support/golden.h"
#include "core/avatar/avatar_library.h"
#include "core/avatar/avatar_player.h"
#include "core/model/quillaro_paths.h"
#include "support/temp_dir.h"

namespace quillaro::app {

namespace {

using quillaro::AvatarDefinition;
using quillaro::AvatarPlayer;
using quillaro::testing::TempDir;

// Loaded on first use and then shared by the tests that draw, so it is handed out const: a test
// that wants another figure copies the definition.
const AvatarPlayer& builtIn() {
    static const AvatarPlayer player(quillaro::AvatarLibrary::load(std::nullopt));
    return player;
}

// Starts from an empty environment, so a variable that is not listed counts as unset and nothing
// leaks in from the shell running the tests.
QProcessEnvironment environment(std::initializer_list<std::pair<const char*, QString>> values) {
    QProcessEnvironment env;
    for (const auto& [name, value] : values) env.insert(QLatin1String(name), value);
    return env;
}

// The rows from the first to the last that hold the mascot's dark body.
std::pair<int, int> darkRows(const QImage& image) {
    // Both stay -1 when no row holds a dark opaque pixel.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 60 && qAlpha(image.pixel(x, y)) == 255) {
                // Set once, by the topmost dark row, while last moves down with each further one.
                // Gaps between dark rows are therefore included in the range.
                if (first < 0) first = y;
                last = y;
                // One dark pixel settles the row, so the rest of it need not be read.
                break;
            }
    return {first, last};
}

TEST(IconOptions, NumbersAreReadStrictlyAndBadOnesTakeTheDefaults) {
    const auto defaults = IconOptions::fromEnvironment({});
    ASSERT_TRUE(defaults.ok());
    EXPECT_EQ(defaults->canvas, 560);
    EXPECT_EQ(defaults->shift, 16);
    EXPECT_EQ(defaults->animation, "listening");
    EXPECT_EQ(defaults->time, 0);
    EXPECT_EQ(defaults->pixels, 1024);

    struct Case {
        QString text;
        double canvas;
    };
    // The whole text must be a number: blanks on either side, a decimal comma or a hex prefix give
    // the default 560. A sign and an exponent are accepted, so 2.5e2 reads as 2.5 x 100 = 250, and
    // -40 passes because the canvas has no lower bound here.
    for (const auto& [text, canvas] : {Case{"abc", 560}, Case{"", 560}, Case{" 300", 560}, Case{"300 ", 560},
                                       Case{"300", 300}, Case{"+300", 300}, Case{"2.5e2", 250}, Case{"-40", -40},
                                       Case{"1,5", 560}, Case{"0x20", 560}}) {
        const auto options = IconOptions::fromEnvironment(environment({{"QV_ICON_SIZE", text}}));
        EXPECT_EQ(options->canvas, canvas) << text.toStdString();
    }
    const auto tuned = IconOptions::fromEnvironment(
        environment({{"QV_ICON_DY", "-20"}, {"QV_ICON_T", "1.25"}, {"QV_ICON_ANIM", "no such"}, {"QV_ICON_PIXELS", "256"}}));
    EXPECT_EQ(tuned->shift, -20);
    EXPECT_EQ(tuned->time, 1.25);
    // An unknown animation name is kept as it stands; only the drawing deals with it, by falling
    // back to the neutral face.
    EXPECT_EQ(tuned->animation, "no such");
    EXPECT_EQ(tuned->pixels, 256);
    // The pixel count is stricter than the other numbers: a bad value fails the whole parse
    // instead of taking the default. That holds for an empty text too, while an unset variable
    // gives 1024.
    for (const char* pixels : {"8", "4097", "100.5", "big", ""})
        EXPECT_FALSE(IconOptions::fromEnvironment(environment({{"QV_ICON_PIXELS", pixels}})).ok()) << pixels;
}

TEST(IconRender, ArtworkAt1024And256MatchesItsGoldens) {
    const QImage full = IconRender::render(builtIn(), {});
    ASSERT_EQ(full.size(), QSize(1024, 1024));
    EXPECT_EQ(qAlpha(full.pixel(5, 5)), 0);        // transparent around the tile
    EXPECT_EQ(qAlpha(full.pixel(512, 920)), 255);  // the tile's lower part (it ends at 924)
    EXPECT_GT(qAlpha(full.pixel(512, 940)), 0);    // its shadow, below and clear of it
    EXPECT_LT(qAlpha(full.pixel(512, 940)), 128);
    EXPECT_TRUE(matchesGolden(full, QStringLiteral("mascot"), QStringLiteral("icon-1024")));

    // Drawn anew at 256 and held against a golden of its own, not scaled down from the larger
    // picture.
    IconOptions small;
    small.pixels = 256;
    const QImage quarter = IconRender::render(builtIn(), small);
    ASSERT_EQ(quarter.size(), QSize(256, 256));
    EXPECT_TRUE(matchesGolden(quarter, QStringLiteral("mascot"), QStringLiteral("icon-256")));
}

TEST(IconRender, ShiftMovesOnlyTheMascotAndTheImageStays1024) {
    IconOptions up;
    up.shift = -20;
    up.canvas = 300;
    const QImage raised = IconRender::render(builtIn(), up);
    ASSERT_EQ(raised.size(), QSize(1024, 1024));
    // Only the shift changes between the two pictures. The canvas stays at 300 in both, so any
    // difference in the rows comes from the shift.
    up.shift = 16;
    const auto [top, bottom] = darkRows(raised);
    const auto [baseTop, baseBottom] = darkRows(IconRender::render(builtIn(), up));
    // From 16 to -20 is 16 + 20 = 36 pixels upwards. Top and bottom must move by the same amount,
    // which also shows that the figure keeps its height.
    EXPECT_EQ(baseTop - top, 36);
    EXPECT_EQ(baseBottom - bottom, 36);
    // The figure's vertical middle sits 20 above the tile's centre.
    EXPECT_NEAR((top + bottom) / 2.0, 512 - 20, 3);

    // An unknown name and an empty one must give the same picture; 128 pixels keeps the two
    // drawings small.
    IconOptions unknown;
    unknown.animation = "no such animation";
    unknown.pixels = 128;
    IconOptions neutral;
    neutral.animation = "";
    neutral.pixels = 128;
    EXPECT_EQ(IconRender::render(builtIn(), unknown), IconRender::render(builtIn(), neutral));
}

TEST(IconExport, WritesThePngOfTheAskedSizeReplacingAFile) {
    TempDir dir;
    const QString path = QString::fromStdString((dir / "icon.png").string());
    // An older file stands at the path first, so the export has to replace it and not merely
    // create one.
    quillaro::testing::writeTextFile(dir / "icon.png", "old");
    ASSERT_EQ(runIconExport(environment({{"QV_ICON", path}, {"QV_ICON_PIXELS", "64"}})), 0);
    const QImage written(path);
    EXPECT_EQ(written.size(), QSize(64, 64));
    // The mode is checked exactly: the owner may write, everybody else may only read.
    EXPECT_EQ(quillaro::testing::fileMode(dir / "icon.png"), 0644);
}

TEST(IconExport, FailureSaysWhyOnOneLineAndExitsNonZero) {
    TempDir dir;
    std::filesystem::create_directory(dir / "folder");
    struct Case {
        QString path;
        const char* reason;
    };
    // The empty path has an empty reason, which is found in any string, so that case rests on the
    // status, the prefix and the single newline.
    std::vector<Case> cases = {
        {QString::fromStdString((dir / "missing/icon.png").string()), "No such file or directory"},
        {QString::fromStdString((dir / "folder").string()), "Is a directory"},
        {QString(), ""},
    };
    // Mode 0500 lets the owner list and enter the folder but not create a file in it. It is set
    // back to 0700 after the loop so that the folder can be changed again.
    TempDir locked;
    ::chmod(locked.path().c_str(), 0500);
    if (::geteuid() != 0)  // the superuser writes anyway
        cases.push_back({QString::fromStdString((locked / "icon.png").string()), "Permission denied"});
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        const int status = runIconExport(environment({{"QV_ICON", c.path}, {"QV_ICON_PIXELS", "16"}}));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(status, 0) << c.path.toStdString();
        // Searching backwards from position 0 can only match at the very start, so this tests a
        // prefix: nothing may be printed before the message.
        EXPECT_EQ(said.rfind("Quillaro: cannot write the icon to \"" + c.path.toStdString() + "\": ", 0), 0u) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    ::chmod(locked.path().c_str(), 0700);
    EXPECT_TRUE(std::filesystem::is_empty(locked.path()));  // nothing left behind
    EXPECT_TRUE(std::filesystem::is_empty(dir / "folder"));
    // Only "folder" remains, so the failed exports neither made the "missing" folder nor left a
    // partial file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);

    ::testing::internal::CaptureStderr();
    // Here the size is refused, so the message has to name the variable and not the path.
    EXPECT_NE(runIconExport(environment({{"QV_ICON", "/tmp/x.png"}, {"QV_ICON_PIXELS", "3"}})), 0);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("QV_ICON_PIXELS"), std::string::npos);
}

// The program's own start-up path: a fresh process whose shared avatar comes
// from the home it is given. The child is this test program itself, told by
// QV_ICON_CHILD (its home: every test program starts in a fresh one) to run
// only the export and exit with its status.
TEST(IconExportChild, RunsTheExportAndExits) {
    // In an ordinary run of the whole program this test only skips; without the guard it would end
    // the process in the middle of the run.
    if (!qEnvironmentVariableIsSet("QV_ICON_CHILD")) GTEST_SKIP() << "runs only as the child of IconExportProcess";
    ::setenv("HOME", qgetenv("QV_ICON_CHILD").constData(), 1);
    const int status = runIconExport(QProcessEnvironment::systemEnvironment());
    // _Exit does not flush the C streams, so they are flushed by hand, or a buffered message could
    // be lost to the parent.
    std::fflush(nullptr);
    // Leaves at once with the export's own status; returning to the test runner would replace it
    // with the runner's.
    std::_Exit(status);
}

class IconExportProcess : public ::testing::Test {
protected:
    // Exports the icon with `home` as the home; the exit status, -1 for a crash.
    int exportWith(const std::filesystem::path& home, const QString& output, QString* errors = nullptr) {
        // The child inherits the full environment and only the variables set here differ, so
        // whatever else the program needs to start is still there.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QV_ICON_CHILD"), QString::fromStdString(home.string()));
        env.insert(QStringLiteral("QV_ICON"), output);
        env.insert(QStringLiteral("QV_ICON_PIXELS"), QStringLiteral("256"));
        QProcess child;
        child.setProcessEnvironment(env);
        // The filter limits the child to the one test that exports, so it cannot run the parent
        // tests and start children of its own.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=IconExportChild.*")});
        EXPECT_TRUE(child.waitForFinished(60000));
        if (errors) *errors = QString::fromLocal8Bit(child.readAllStandardError());
        // An exit code means something only after a normal exit, hence the separate -1 for a
        // crash.
        return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    }

    // The path comes from QuillaroPaths, so the file lands where the program itself expects the
    // avatar of that home.
    void writeOverride(const std::filesystem::path& home, const std::string& text) {
        quillaro::testing::writeTextFile(quillaro::QuillaroPaths(home).avatarFile(), text);
    }

    QString output(const char* name) { return QString::fromStdString((dir_ / name).string()); }

    TempDir dir_;
};

TEST_F(IconExportProcess, AnOverrideInTheHomeChangesThePictureAndABrokenOneDoesNot) {
    const auto plainHome = dir_ / "plain", customHome = dir_ / "custom", brokenHome = dir_ / "broken";
    std::filesystem::create_directories(plainHome);
    // Works on a copy, since the shared built-in player must stay as it is for the other tests.
    AvatarDefinition custom = builtIn().definition();
    custom.body.primary.width = 150;
    custom.body.nodes.front().position.clear();  // drawn at x 0 rather than failing
    writeOverride(customHome, custom.encode().compact());
    // The JSON breaks off after a key, so it cannot be parsed.
    writeOverride(brokenHome, "{\"schema\": ");

    ASSERT_EQ(exportWith(plainHome, output("plain.png")), 0);
    ASSERT_EQ(exportWith(customHome, output("custom.png")), 0);
    ASSERT_EQ(exportWith(brokenHome, output("broken.png")), 0);
    // Images of different pixel formats do not compare equal, so files and drawn pictures are
    // brought to one format first.
    const auto read = [&](const char* name) { return QImage(output(name)).convertToFormat(QImage::Format_ARGB32); };
    const QImage plain = read("plain.png");
    ASSERT_EQ(plain.size(), QSize(256, 256));
    IconOptions options;
    options.pixels = 256;
    // Ties the child to the in-process drawing: a home without an override gives the built-in
    // figure.
    EXPECT_EQ(plain, IconRender::render(builtIn(), options).convertToFormat(QImage::Format_ARGB32));
    EXPECT_NE(read("custom.png"), plain);
    // A broken override still exports with status 0 and shows the built-in figure.
    EXPECT_EQ(read("broken.png"), plain);
}

TEST_F(IconExportProcess, UnwritablePathExitsNonZeroWithAMessage) {
    QString errors;
    EXPECT_NE(exportWith(dir_.path(), output("no/such/folder/icon.png"), &errors), 0);
    // A crash would give -1 and also differ from 0, so the message is what shows that the failure
    // was reported.
    EXPECT_TRUE(errors.contains(QStringLiteral("Quillaro: cannot write the icon to"))) << errors.toStdString();
}

}  // namespace

}  // namespace quillaro::app
