#!/usr/bin/env bash
# `make run` in a scratch copy of the Makefile, with a cmake that only notes
# that it was asked and programs that only say they started: a second run with
# nothing changed starts the program without asking cmake; a changed, added or
# removed source file, a missing program or a failed build makes it build
# again, as does the first run of a fresh clone.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "make_run: $*" >&2; exit 1; }

cd "$work"
cp "$root/Makefile" .
mkdir -p scripts app/base core hook service_host cmake build/bin tools
cp "$root/scripts/run.sh" scripts/
printf '#!/bin/sh\nexit 0\n' >scripts/deps.sh
echo 'project(x)' >CMakeLists.txt
echo 'int a;' >app/base/clock.cpp
echo 'int b;' >core/json.cpp

# The stand-ins: cmake notes its call and, when told to, fails; each program says it ran.
cat >tools/cmake <<'SH'
#!/bin/sh
echo "$*" >>"$LOG"
[ -z "${CMAKE_FAILS:-}" ] || exit 1
for program in Quillaro quillaro-hook quillaro-service-host; do
  printf '#!/bin/sh\necho "%s ran" >>"$LOG"\n' "$program" >build/bin/$program
  chmod +x build/bin/$program
done
SH
chmod +x tools/cmake
export PATH=$work/tools:$PATH LOG=$work/log
touch build/build.ninja
sleep 0.01
touch build/.deps-base

# run EXPECT: a `make run`; EXPECT is "build" when cmake must be asked, else "start".
run() {
  : >"$LOG"
  make -s run >/dev/null 2>&1 || { [ "$1" = fails ] && return 0; fail "make run failed ($(cat "$LOG"))"; }
  [ "$1" != fails ] || fail "a failed build still ran: $(cat "$LOG")"
  grep -q '^Quillaro ran$' "$LOG" || fail "Quillaro did not start"
  if [ "$1" = build ]; then grep -q -- '--build' "$LOG" || fail "$2: nothing was built"
  else ! grep -q -- '--build' "$LOG" || fail "$2: cmake was asked again"; fi
}

run build "a fresh clone"
run start "nothing changed"
echo 'int a = 1;' >app/base/clock.cpp
run build "a changed file"
run start "after that build"
echo 'int c;' >core/new.cpp
run build "an added file"
rm core/json.cpp
run build "a removed file"
run start "after that build"
rm build/bin/quillaro-hook
run build "a missing program"
echo 'int d;' >hook/main.cpp
CMAKE_FAILS=1 run fails "a build that fails"
run build "after a failed build"
run start "after that build"
echo "make_run: ok"
