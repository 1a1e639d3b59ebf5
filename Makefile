# Quillaro: every entry point installs what it needs first.
BUILD     ?= build
FUZZBUILD ?= build-fuzz
JOBS      ?= $(shell nproc)
WERROR    ?= $(if $(CI),ON,OFF)
FUZZ_SECONDS ?= 30

CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=$(WERROR)
# CI reads no debug information: leaving it out saves a good part of the build.
ifdef CI
CMAKE_FLAGS += -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -DNDEBUG"
endif
# What `make run` builds: the programs it starts, and nothing else.
RUN_PROGRAMS = Quillaro quillaro-hook quillaro-service-host
PREFIX    ?= /usr/local

.PHONY: all build test test-agents bench fuzz run screenshots install uninstall deps clean

all: build

# scripts/deps.sh asks dpkg about every package. Once all were there, this
# stamp spares the question (a good part of a `make run` that builds nothing)
# until dpkg's own list of what is installed changes.
DEPS = $(BUILD)/.deps-test
$(DEPS): scripts/deps.sh $(wildcard /var/lib/dpkg/status)
	scripts/deps.sh test
	@mkdir -p $(BUILD) && touch $@

$(BUILD)/build.ninja: | $(DEPS)
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/build.ninja $(DEPS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	scripts/test.sh $(BUILD) $(JOBS)

# The main road with the real Claude Code and Codex (offline): downloads the
# pinned tools on first use, so it stays out of `make test`.
test-agents: $(BUILD)/build.ninja
	scripts/deps.sh test
	cmake --build $(BUILD) -j $(JOBS) --target Quillaro quillaro-hook
	scripts/test-agents.sh $(BUILD)

bench: build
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
run: $(BUILD)/build.ninja $(DEPS)
	@if [ -n "$$(find $(RUN_SOURCES) $(BUILD)/build.ninja $(DEPS) -newer $(RUN_BUILT) -print -quit 2>/dev/null || echo missing)" ] || \
	    ! (for program in $(RUN_PROGRAMS); do test -x $(BUILD)/bin/$$program || exit 1; done); then \
	  touch $(RUN_BUILT).next && \
	  cmake --build $(BUILD) -j $(JOBS) --target $(RUN_PROGRAMS) && mv $(RUN_BUILT).next $(RUN_BUILT); \
	fi
	scripts/run.sh $(BUILD)

# The README's pictures: the real program with the demo chats on a private
# desktop with a compositor at twice the pixels, into docs/screenshots.
screenshots: $(BUILD)/build.ninja $(DEPS)
	cmake --build $(BUILD) -j $(JOBS) --target Quillaro quillaro-hook
	QV_COMPOSITOR=1 QV_SCREEN=2880x1800x24 scripts/desktop.sh scripts/screenshots.sh $(BUILD) docs/screenshots

# Installs Quillaro, the helper, the desktop entry and the icons below PREFIX
# (/usr/local, or ~/.local for one user).
install: $(BUILD)/build.ninja $(DEPS)
	cmake --build $(BUILD) -j $(JOBS) --target $(RUN_PROGRAMS) app_icons
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# Removes what `make install` put below PREFIX (Quillaro's own state stays).
uninstall:
	xargs -r rm -f < $(BUILD)/install_manifest.txt

clean:
	rm -rf $(BUILD) $(FUZZBUILD)
