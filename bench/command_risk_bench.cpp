// What judging one command's risk costs. The app judges a waiting request's
// command on the GUI thread whenever the popup, the card or a notification
// shows it, so an agent's usual commands must stay far under a frame (8 ms).
#include <benchmark/benchmark.h>

#include <string>

#include "core/gating/command_risk.h"

namespace quillaro {
namespace {

void assess(benchmark::State& state, const std::string& command) {
    for (auto _ : state) benchmark::DoNotOptimize(CommandRisk::assess(command));
}

// A script of SQL fed to a client, each statement with its WHERE.
std::string sqlScript() {
    std::string script = "psql -v ON_ERROR_STOP=1 \"$DATABASE_URL\" <<'SQL'\n";
    for (int i = 0; i < 40; ++i)
        script += "UPDATE orders SET status = 'shipped' WHERE id IN (SELECT order_id FROM parcels WHERE batch = " +
                  std::to_string(i) + ") AND (status = 'paid' OR status IS NULL);\n";
    return script + "SQL";
}

BENCHMARK_CAPTURE(assess, git_status, std::string("git status --short"));
BENCHMARK_CAPTURE(assess, build_and_commit,
                  std::string("cd ~/code/app && npm run build 2>&1 | tail -20 && git add -A && "
                              "git commit -m 'Parse the new header' && git push origin feature/header"));
// A program not known to run commands, whose every word is looked up.
BENCHMARK_CAPTURE(assess, wrapped_words,
                  std::string("docker compose exec -T web bundle exec rails runner "
                              "'User.where(active: false).find_each(&:touch)' --environment production "
                              "--skip-callbacks --batch-size 500 --log-level debug --verbose"));
BENCHMARK_CAPTURE(assess, sql_script, sqlScript());

}  // namespace
}  // namespace quillaro
