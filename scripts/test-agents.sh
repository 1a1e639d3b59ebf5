#!/usr/bin/env bash
# The real-agent tests: installs the pinned Claude Code and Codex once (a
# download of about 600 MB, into ~/.cache/quillaro-realagents or $AGENTS_NPM),
# then runs them against the built Quillaro on a private desktop.
# Usage: scripts/test-agents.sh [BUILD_DIR]   (AGENTS_DIR: the shared agent drivers)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
agents=${AGENTS_DIR:-$root/../shared/agents}
command -v tmux >/dev/null || { echo "test-agents: tmux is needed (apt-get install tmux)" >&2; exit 1; }
"$agents/setup.sh" >/dev/null
export AGENTS_DIR=$agents
exec "$root/scripts/desktop.sh" python3 "$root/tests/agents/real_agents_test.py" "$build"
