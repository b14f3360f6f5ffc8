# Thin wrapper over CMake. `make` builds, `make test` sets up and runs every test,
# `make run` builds and starts the reader: its window when a display is there,
# else its web page (the address is printed). `make run HOST=window` or
# `make run HOST=web [PORT=N]` chooses. `make install [PREFIX=/usr/local]
# [DESTDIR=...]` installs the reader; `make deb` builds its Debian package.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
HOST ?=
PORT ?=
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all build configure test run setup setup-run install deb clean

all: build

configure:
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CONFIGURE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The reader's packages only; `make test` adds the test tools.
setup-run:
	@bash scripts/setup run

setup:
	@bash scripts/setup test

test: setup
	@$(MAKE) --no-print-directory build CONFIGURE_FLAGS=-DWORDMERE_TESTS=ON
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: setup-run
	@$(MAKE) --no-print-directory configure
	@cmake --build $(BUILD) --target wordmere -j $(JOBS)
	@BUILD=$(BUILD) HOST=$(HOST) PORT=$(PORT) bash scripts/run

install: build
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

deb:
	@bash scripts/setup deb
	@bash scripts/deb $(BUILD)

clean:
	rm -rf $(BUILD)
