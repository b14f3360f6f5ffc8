# Thin wrapper over CMake. `make` builds, `make test` sets up and runs every test,
# `make run` builds and starts the reader: its window when a display is there,
# else its web page (the address is printed). `make run HOST=window` or
# `make run HOST=web [PORT=N]` chooses.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
HOST ?=
PORT ?=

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
	@$(MAKE) --no-print-directory configure
	@cmake --build $(BUILD) --target wordmere -j $(JOBS)
	@BUILD=$(BUILD) HOST=$(HOST) PORT=$(PORT) bash scripts/run

clean:
	rm -rf $(BUILD)
