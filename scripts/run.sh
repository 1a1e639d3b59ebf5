#!/usr/bin/env bash
# Starts Quillaro. Without a display (Quillaro exits with status 3 then) it
# runs the session service in the foreground instead: it answers the agents'
# hooks and prints one JSON line per alert. Type "allow REQUEST", "deny
# REQUEST [message]", "reply REQUEST text", "sessions" or "quit"; Ctrl-C
# stops it too. Quillaro's state lies below $QUILLARO_HOME when set, else
# below $HOME, the same rule the hook helper follows.
set -euo pipefail
build=${1:-build}
status=0
"$build/bin/Quillaro" || status=$?
if [ "$status" -ne 3 ]; then exit "$status"; fi
echo "run.sh: no display, so the session service runs without windows (quillaro-service-host)." >&2
exec "$build/bin/quillaro-service-host"
