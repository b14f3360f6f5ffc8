# Thin wrapper over CMake. `make` builds, `make test` sets up and runs every test,
# `make run` starts the reader.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build configure test run setup clean

all: build

configure:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

setup:
	@bash scripts/setup

test: setup
	@$(MAKE) --no-print-directory build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: setup
	@$(MAKE) --no-print-directory build
	@bash scripts/run $(WORD)

clean:
	rm -rf $(BUILD)
