# Quillaro: every entry point installs what it needs first.
BUILD     ?= build
FUZZBUILD ?= build-fuzz
# Jobs: JOBS=N, else CMAKE_BUILD_PARALLEL_LEVEL, else make's own -jN, else every core.
MAKE_JOBS  = $(patsubst -j%,%,$(filter -j%,$(MAKEFLAGS)))
JOBS      ?= $(or $(CMAKE_BUILD_PARALLEL_LEVEL),$(MAKE_JOBS),$(shell nproc))
WERROR    ?= $(if $(CI),ON,OFF)
FUZZ_SECONDS ?= 30
# The walk over the whole program: how long `make walk` plays on each desktop,
# from which seed (a new one each run unless given). `make test` plays the same
# steps every time: from fixed seeds, as many steps as take about a minute and
# a half on each desktop, and no longer than its bound on a slow machine.
WALK_SECONDS ?= 1800
WALK_SEED ?=
WALK_TEST_SEED ?= 71
WALK_TEST_STEPS ?= 60
WALK_TEST_SECONDS ?= 150
# What the walk runs: the application and the helper under the sanitizers,
# built beside the others into sanitized/bin of the build folder, the
# notification server it presses the actions of, and the other program's
# clipboard it pastes from.
WALK_PROGRAMS = QuillaroSanitized quillaro-hook-sanitized fake-notification-server clipboard-owner
WALK_BUILD    = $(BUILD)/sanitized

# The build type defaults to Release (optimised, no debug information) in
# CMakeLists.txt; BUILD_TYPE=RelWithDebInfo adds debug information for a debugger.
CMAKE_FLAGS = -G Ninja -DQV_WERROR=$(WERROR) $(if $(BUILD_TYPE),-DCMAKE_BUILD_TYPE=$(BUILD_TYPE)) $(COMPILER_CACHE)
# Compiles go through ccache (scripts/deps.sh installs it) into its cache in
# the user's home, so a second build of the same sources on this machine, in
# this clone or a fresh one anywhere else (paths count from the clone's
# root), takes the objects from the cache: a CI run after another on the
# same machine compiles only what changed. CCACHE_DISABLE=1 turns it off.
COMPILER_CACHE = $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := 1
# The application's precompiled Qt header may be taken from the cache too.
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime
# What `make run` builds: the programs it starts, and nothing else.
RUN_PROGRAMS = Quillaro quillaro-hook quillaro-service-host
PREFIX    ?= /usr/local

# The build's optional parts: the tests, the benchmarks, the core again
# under ThreadSanitizer (for the concurrency tests) and the walk's sanitized
# programs. A fresh build folder has them off unless its target turns them on
# (`make test`, `make bench`, `make asan`); once on they stay on, so a `make
# build` after a `make test` builds the tests too.
OPTIONS    = BUILD_TESTING QV_BENCH QV_TSAN QV_WALK
OPTIONS_ON =
# On a machine of fewer than four processors, whose `make test` built for
# over an hour, it leaves out the benchmarks (`make test` only builds them;
# `make bench` runs them) and the core built again under ThreadSanitizer
# with its concurrency tests; `make test ALL_PARTS=1` keeps them there too.
SMALL_MACHINE = $(and $(if $(ALL_PARTS),,yes),$(shell [ "$$(nproc)" -lt 4 ] && echo yes))
TEST_ON    = BUILD_TESTING QV_WALK $(if $(SMALL_MACHINE),,QV_BENCH QV_TSAN)
test: OPTIONS_ON = $(TEST_ON)
bench: OPTIONS_ON = QV_BENCH
asan walk: OPTIONS_ON = QV_WALK
# Turns on those of OPTIONS_ON that the configured build folder has off.
turn_on = @for option in $(OPTIONS_ON); do \
	  grep -qx "$$option:BOOL=ON" $(BUILD)/CMakeCache.txt || { cmake -S . -B $(BUILD) $(patsubst %,-D%=ON,$(OPTIONS_ON)); break; }; \
	done

# Prerequisites are made one after another, in the order written: the packages
# before the configure step that looks for them. The build itself runs JOBS wide.
.NOTPARALLEL:
.PHONY: all build test test-agents bench fuzz walk asan run screenshots install uninstall deps clean

all: build

# scripts/deps.sh asks dpkg about every package of its group. Once all were
# there, a stamp spares the question (a good part of a `make run` that builds
# nothing) until dpkg's own list of what is installed changes. The base group
# builds the programs; the test group adds what the tests and benchmarks need.
DEPS_BASE = $(BUILD)/.deps-base
DEPS_TEST = $(BUILD)/.deps-test
$(BUILD)/.deps-%: scripts/deps.sh $(wildcard /var/lib/dpkg/status)
	scripts/deps.sh $*
	@mkdir -p $(BUILD) && touch $@

# Installs every package that building and testing need.
deps:
	scripts/deps.sh test

$(BUILD)/build.ninja: | $(DEPS_BASE)
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) $(foreach option,$(OPTIONS),-D$(option)=$(if $(filter $(option),$(OPTIONS_ON)),ON,OFF))

build: $(DEPS_BASE) $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The walk comes after every other test, alone on the machine, so that their
# load does not slow the sanitized program past its bounds.
test: $(DEPS_TEST) $(BUILD)/build.ninja
	$(turn_on)
	cmake --build $(BUILD) -j $(JOBS)
	scripts/test.sh $(BUILD) $(JOBS)
	scripts/walk.sh --build $(WALK_BUILD) --seed $(WALK_TEST_SEED) --steps $(WALK_TEST_STEPS) --seconds $(WALK_TEST_SECONDS) --all

# The real programs under AddressSanitizer and UndefinedBehaviorSanitizer, the
# notification server and the other program's clipboard, for the walk.
asan: $(DEPS_BASE) $(BUILD)/build.ninja
	$(turn_on)
	cmake --build $(BUILD) -j $(JOBS) --target $(WALK_PROGRAMS)

# A long walk over the sanitized program, for before a release: every desktop
# (ratio 1 and 2, with and without a compositor) side by side.
walk: $(DEPS_TEST) asan
	scripts/walk.sh --build $(WALK_BUILD) --seconds $(WALK_SECONDS) $(if $(WALK_SEED),--seed $(WALK_SEED)) --all

# The main road with the real Claude Code and Codex (offline): downloads the
# pinned tools on first use, so it stays out of `make test`.
test-agents: $(BUILD)/build.ninja
	scripts/deps.sh test
	cmake --build $(BUILD) -j $(JOBS) --target Quillaro quillaro-hook
	scripts/test-agents.sh $(BUILD)

bench: $(DEPS_TEST) $(BUILD)/build.ninja
	$(turn_on)
	cmake --build $(BUILD) -j $(JOBS)
	scripts/bench.sh $(BUILD)

fuzz:
	scripts/deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZBUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON
	cmake --build $(FUZZBUILD) -j $(JOBS) --target fuzzers
	scripts/fuzz.sh $(FUZZBUILD) $(FUZZ_SECONDS)

# A `make run` that finds nothing the programs are made of newer than their
# last build by `make run` starts them at once: asking CMake costs more than
# the start itself (it starts twice, once to look the source folders over for
# files added or gone). A folder's time changes when a file in it comes or
# goes, so `find` sees those too. The mark is set before the build, so an edit
# made while it runs is built next time.
RUN_SOURCES = CMakeLists.txt cmake app core hook service_host
RUN_BUILT   = $(BUILD)/.run-built
run: $(BUILD)/build.ninja $(DEPS_BASE)
	@if [ -n "$$(find $(RUN_SOURCES) $(BUILD)/build.ninja $(DEPS_BASE) -newer $(RUN_BUILT) -print -quit 2>/dev/null || echo missing)" ] || \
	    ! (for program in $(RUN_PROGRAMS); do test -x $(BUILD)/bin/$$program || exit 1; done); then \
	  touch $(RUN_BUILT).next && \
	  cmake --build $(BUILD) -j $(JOBS) --target $(RUN_PROGRAMS) && mv $(RUN_BUILT).next $(RUN_BUILT); \
	fi
	scripts/run.sh $(BUILD)

# The README's pictures: the real program with the demo chats on a private
# desktop with a compositor at twice the pixels, into docs/screenshots.
screenshots: $(BUILD)/build.ninja $(DEPS_BASE)
	cmake --build $(BUILD) -j $(JOBS) --target Quillaro quillaro-hook
	QV_COMPOSITOR=1 QV_SCREEN=2880x1800x24 scripts/desktop.sh scripts/screenshots.sh $(BUILD) docs/screenshots

# Installs Quillaro, the helper, the desktop entry and the icons below PREFIX
# (/usr/local, or ~/.local for one user), and keeps the list of what it put
# down for `make uninstall`: a copy of CMake's own list, which any other
# `cmake --install` of the build folder (the tests run one) writes anew.
INSTALLED = $(BUILD)/installed-files.txt
install: $(BUILD)/build.ninja $(DEPS_BASE)
	cmake --build $(BUILD) -j $(JOBS) --target $(RUN_PROGRAMS) app_icons
	cmake --install $(BUILD) --prefix "$(PREFIX)" --strip
	cp $(BUILD)/install_manifest.txt $(INSTALLED)

# Removes what the last `make install` from this build folder put down, and
# the folders it left empty (Quillaro's own state stays), and says what.
uninstall:
	scripts/uninstall.sh $(INSTALLED)

clean:
	rm -rf $(BUILD) $(FUZZBUILD)
