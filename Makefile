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

# `make test-asan` builds everything once more under AddressSanitizer and
# UndefinedBehaviorSanitizer in build-asan and runs the whole suite there;
# any report fails the test that caused it. Leaks inside libraries outside
# the project are suppressed by .ci/lsan.supp.
ASAN_BUILD ?= build-asan
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/.ci/lsan.supp

.PHONY: all build configure test test-asan run setup setup-run install deb clean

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

# The tests' programs keep their caches (rendered glyphs) in the build
# folder, not in the user's own.
test: setup
	@$(MAKE) --no-print-directory build CONFIGURE_FLAGS=-DWORDMERE_TESTS=ON
	@cd $(BUILD) && XDG_CACHE_HOME=$$PWD/test-cache ctest --output-on-failure -j $(JOBS)

test-asan: setup
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWORDMERE_SANITIZE=ON -DWORDMERE_TESTS=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@cd $(ASAN_BUILD) && XDG_CACHE_HOME=$$PWD/test-cache $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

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
	rm -rf $(BUILD) $(ASAN_BUILD)
