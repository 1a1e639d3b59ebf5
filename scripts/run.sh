#!/usr/bin/env bash
# Runs the session service in the foreground with the user's home folder:
# it answers the agents' hooks and prints one JSON line per alert. Type
# "allow REQUEST", "deny REQUEST [message]", "reply REQUEST text", "sessions"
# or "quit"; Ctrl-C stops it too.
set -euo pipefail
build=${1:-build}
exec "$build/bin/quillaro-service-host" --home "$HOME"
