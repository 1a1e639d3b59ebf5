#!/usr/bin/env bash
# Runs the session service in the foreground: it answers the agents' hooks
# and prints one JSON line per alert. Type "allow REQUEST", "deny REQUEST
# [message]", "reply REQUEST text", "sessions" or "quit"; Ctrl-C stops it
# too. Quillaro's state lies below $QUILLARO_HOME when set, else below $HOME,
# the same rule the hook helper follows.
set -euo pipefail
build=${1:-build}
exec "$build/bin/quillaro-service-host"
