# Quillaro: every entry point installs what it needs first.
BUILD     ?= build
FUZZBUILD ?= build-fuzz
JOBS      ?= $(shell nproc)
WERROR    ?= $(if $(CI),ON,OFF)
FUZZ_SECONDS ?= 30

CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=$(WERROR)
# What `make run` builds: the programs it starts, and nothing else.
RUN_PROGRAMS = quillaro-hook quillaro-service-host

.PHONY: all build test bench fuzz run deps clean

all: build

$(BUILD)/build.ninja:
	scripts/deps.sh test
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/build.ninja
	scripts/deps.sh test
	cmake --build $(BUILD) -j $(JOBS)

test: build
	scripts/test.sh $(BUILD) $(JOBS)

bench: build
	scripts/bench.sh $(BUILD)

fuzz:
	scripts/deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZBUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_FUZZ=ON
	cmake --build $(FUZZBUILD) -j $(JOBS) --target fuzzers
	scripts/fuzz.sh $(FUZZBUILD) $(FUZZ_SECONDS)

run: $(BUILD)/build.ninja
	scripts/deps.sh test
	cmake --build $(BUILD) -j $(JOBS) --target $(RUN_PROGRAMS)
	scripts/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(FUZZBUILD)
