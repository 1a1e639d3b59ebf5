#!/usr/bin/env bash
# The hook round trip driven through quillaro-service-host, as a script would:
# a Claude Code permission request held and allowed, one denied with a
# message, a Stop answered with a reply, a read-only command let through,
# commands the host refuses, and the chats listed and restored after a restart.
# Usage: service_host_scenario.sh BIN_DIR
set -euo pipefail
exec 2>&1

bin=${1:?usage: service_host_scenario.sh BIN_DIR}
home=$(mktemp -d "${TMPDIR:-/tmp}/qv-host-XXXXXX")
work=$(mktemp -d "${TMPDIR:-/tmp}/qv-host-work-XXXXXX")
host_pid=
cleanup() {
    if [[ -n $host_pid ]]; then
        kill "$host_pid" 2>/dev/null || true
    fi
    wait || true  # the host and any helper still running
    rm -rf "$home" "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

start_host() {
    coproc HOST { exec "$bin/quillaro-service-host" --home "$home"; }
    host_pid=$HOST_PID
    expect_line '^ready$'
}

# Reads the host's next line into $line; fails unless it matches the pattern.
expect_line() {
    IFS= read -r -t 20 -u "${HOST[0]}" line || fail "no line from the host (wanted $1)"
    [[ $line =~ $1 ]] || fail "the host printed: $line (wanted $1)"
}

send() { echo "$*" >&"${HOST[1]}"; }

# Runs the helper in the background; its output goes to $work/$1.out.
hook() {
    local name=$1 agent=$2 event=$3 payload=$4
    (QUILLARO_HOME=$home "$bin/quillaro-hook" --agent "$agent" --event "$event" <<<"$payload" \
        >"$work/$name.out"; echo $? >"$work/$name.code") &
}

# Waits for the helper run to end and compares its output.
expect_answer() {
    local name=$1 wanted=$2
    for _ in $(seq 200); do [[ -f $work/$name.code ]] && break; sleep 0.05; done
    [[ -f $work/$name.code ]] || fail "$name: the helper did not finish"
    [[ $(cat "$work/$name.code") == 0 ]] || fail "$name: exit code $(cat "$work/$name.code")"
    local got
    got=$(cat "$work/$name.out")
    [[ $got == "$wanted" ]] || fail "$name: printed $got, wanted $wanted"
}

request_of() { sed -n 's/.*"request":"\([0-9A-F-]*\)".*/\1/p' <<<"$1"; }

permission='{"session_id":"host-1","hook_event_name":"PermissionRequest","cwd":"/home/u/shop","tool_name":"Bash","tool_input":{"command":"npm run build"}}'
allowed='{"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow"}}}'

start_host

# Allowed.
hook allow claude PermissionRequest "$permission"
expect_line '"alert":"needsPermission"'
[[ $line == *'"agent":"claude"'* && $line == *'"session":"host-1"'* && $line == *'"title":"Run npm run build"'* ]] ||
    fail "alert line: $line"
id=$(request_of "$line")
[[ -n $id ]] || fail "the alert names no request: $line"
send "allow $id"
expect_line "\"answered\":\"$id\""
expect_answer allow "$allowed"

# Answering it again changes nothing.
send "allow $id"
expect_line '"error"'

# Denied with a message.
hook deny claude PermissionRequest "$permission"
expect_line '"alert":"needsPermission"'
id=$(request_of "$line")
send "reply $id not a reply request"
expect_line '"error"'
send "deny $id Use the build script."
expect_line '"answered"'
expect_answer deny '{"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"deny","message":"Use the build script."}}}'

# A finished turn held for a reply.
hook stop claude Stop '{"session_id":"host-1","hook_event_name":"Stop","last_assistant_message":"Built."}'
expect_line '"alert":"waitingReply"'
[[ $line == *'"turnEnded":true'* ]] || fail "reply alert: $line"
id=$(request_of "$line")
send "reply $id Now run the tests."
expect_line '"answered"'
expect_answer stop '{"decision":"block","reason":"Message from the user, sent via Quillaro: Now run the tests."}'

# A read-only command in a known folder is let through without a hold or an alert.
project=$work/project
mkdir -p "$project"
hook readonly cursor beforeShellExecution '{"conversation_id":"cur-1","hook_event_name":"beforeShellExecution","command":"ls -la","cwd":"'"$project"'"}'
expect_answer readonly '{"permission":"allow"}'

# Commands the host does not know, and ids that are not pending.
send "frobnicate"
expect_line '"error":"Unknown command'
send "allow not-an-id"
expect_line '"error"'

send "sessions"
expect_line '^\['
[[ $line == *'"id":"host-1"'* && $line == *'You replied'* && $line == *'"id":"cur-1"'* ]] || fail "sessions: $line"

send "quit"
wait "$host_pid" || fail "the host did not exit cleanly"
host_pid=

# A restart restores the chats.
start_host
send "sessions"
expect_line '^\['
[[ $line == *'"id":"host-1"'* && $line == *'You allowed: Run npm run build'* ]] || fail "after restart: $line"
send "quit"
wait "$host_pid" || fail "the host did not exit cleanly after the restart"
host_pid=
echo "service host scenario passed"
