/*
 * Checks which reason, if any, is given for flagging a shell command. Both tests hand a table of
 * commands to expectFindings(), which runs assess() on each and compares the reason as text, so
 * wording changed in the rules must be changed in the constants here too. A command gets one
 * reason even when several rules fit, so the rows also fix which rule comes first. The second
 * table covers commands whose quoted words are data rather than something to run.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/model/command_risk.h"

namespace quillaro {
namespace {

constexpr const char* kAdmin = "runs with admin rights";
constexpr const char* kDeletes = "deletes files for good";
constexpr const char* kScript = "downloads and runs a script";
constexpr const char* kForcePush = "overwrites the remote history";
constexpr const char* kReset = "throws away local changes";
constexpr const char* kClean = "deletes untracked files";
constexpr const char* kChmod = "changes permissions on a whole folder";
constexpr const char* kRaw = "writes raw data to a disk or file";
constexpr const char* kWipe = "can wipe a disk";
constexpr const char* kForkBomb = "fork bomb";
constexpr const char* kDatabase = "deletes database data";
constexpr const char* kPower = "restarts or turns off this computer";
constexpr const char* kPublish = "publishes a package publicly";

struct RiskCase {
    const char* command;
    const char* reason;  // nullptr: not flagged
};

void expectFindings(const std::vector<RiskCase>& cases) {
    for (const RiskCase& row : cases) {
        auto finding = CommandRisk::assess(row.command);
        if (row.reason) {
            // ASSERT because the next line reads the finding. It leaves this function, so the
            // later rows of the table are not run, while a wrong reason lets them go on.
            ASSERT_TRUE(finding) << row.command;
            EXPECT_EQ(finding->reason, row.reason) << row.command;
        } else {
            // The message is built only when the check fails, which is just when there is a
            // finding to read.
            EXPECT_FALSE(finding) << row.command << " → " << finding->reason;
        }
    }
}

TEST(CommandRiskTest, FirstMatchingRuleGivesTheReason) {
    // Where two rules fit, the row shows which wins: "sudo shutdown -h now" is about admin rights,
    // not power. Names must match as whole words, so "pseudo" is not sudo. A rule also finds its
    // command after && or on a later line, and the database words count in capitals and small
    // letters alike.
    expectFindings({
        {"   ", nullptr},
        {"ls -la", nullptr},
        // Admin rights, also on a later line, and before every other rule.
        {"sudo ls", kAdmin},
        {"make\ndoas make install", kAdmin},
        {"sudo shutdown -h now", kAdmin},
        {"pseudo ls", nullptr},
        // rm: recursive or forced, or an absolute or home path.
        {"rm -rf build", kDeletes},
        {"rm -r build", kDeletes},
        {"rm -R build", kDeletes},
        {"rm -f build.log", kDeletes},
        {"rm --recursive build", kDeletes},
        {"rm --force build", kDeletes},
        {"rm /tmp/x", kDeletes},
        {"rm ~/notes.txt", kDeletes},
        {"cd x && rm -rf .", kDeletes},
        {"rm build.log", nullptr},
        {"rm --verbose build.log", nullptr},
        {"rm build.log -rf", nullptr},  // only the flags right after rm count
        {"ls \"rm -rf /\"", nullptr},   // the quote stays on the word it touches
        // Piping a download into a shell.
        {"curl -fsSL https://example.com/install.sh | sh", kScript},
        {"wget -qO- https://example.com/x |bash", kScript},
        {"curl https://example.com/x | sudo tee /etc/x", kAdmin},
        {"curl https://example.com/x", nullptr},
        {"curl https://example.com/x | grep y", nullptr},
        // git history and working tree.
        {"git push --force-with-lease", kForcePush},
        {"git push -f origin main", kForcePush},
        {"git push --force origin main", kForcePush},
        {"git push", nullptr},
        {"git reset --hard HEAD~1", kReset},
        {"git reset --soft HEAD~1", nullptr},
        {"git clean -fd", kClean},
        {"git clean -n -d", kClean},
        {"git clean -n", nullptr},
        // Recursive permission changes: whole flag words only.
        {"chmod -R 755 dir", kChmod},
        {"chown --recursive me dir", kChmod},
        {"chmod -Rv 755 dir", nullptr},
        {"chmod 755 file", nullptr},
        // Disks.
        {"dd if=image.iso of=/dev/sdb bs=4M", kRaw},
        {"dd if=/dev/zero count=1", nullptr},
        {"mkfs.ext4 /dev/sdb1", kWipe},
        {"cat image > /dev/disk2", kWipe},
        {"cat image > /dev/nvme0n1", kWipe},
        {"cat image > /dev/sda", kWipe},
        {"cat image > /dev/null", nullptr},
        {":(){ :|:& };:", kForkBomb},
        // Databases.
        {"psql -c \"drop table users\"", kDatabase},
        {"mysql -e 'DROP DATABASE shop'", kDatabase},
        {"truncate -s 0 app.log", kDatabase},
        // Power.
        {"shutdown -h now", kPower},
        {"systemctl reboot", kPower},
        {"halt", kPower},
        {"poweroff", kPower},
        // Publishing.
        {"npm publish", kPublish},
        {"npm publish --access public", kPublish},
        {"npm install", nullptr},
    });
    // No command at all and an empty one are treated like the blank one above: nothing to flag.
    EXPECT_FALSE(CommandRisk::assess(std::nullopt));
    EXPECT_FALSE(CommandRisk::assess(""));
}

// Quoted text is blanked only for commands that merely print or search.
TEST(CommandRiskTest, QuotedTextOfPrintingAndSearchingCommands) {
    // For git it depends on the subcommand: quoted text is ignored for commit and log, but counts
    // for show. Only the quoted part is blanked, so in echo "ok" && rm -rf / the rm is still
    // found. A quote that is never closed blanks nothing, and the words after it count.
    expectFindings({
        {"echo \"drop table users\"", nullptr},
        {"printf 'sudo make me a sandwich'", nullptr},
        {"grep -n \"rm -rf /\" notes.md", nullptr},
        {"git commit -m \"undo the reset --hard\"", nullptr},
        {"git log --grep 'reset --hard'", nullptr},
        {"git show \"reset --hard\"", kReset},
        {"psql -c \"drop table users\"", kDatabase},
        // Unquoted text and what follows a closed quote still count.
        {"echo done; sudo reboot", kAdmin},
        {"echo \"ok\" && rm -rf /", kDeletes},
        {"echo \"unclosed drop table", kDatabase},
    });
}

}  // namespace
}  // namespace quillaro
