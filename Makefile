# The two everyday commands, `make run` and `make test`, set up a fresh
# Debian machine (scripts/bootstrap.sh), configure with CMake and build.

BUILD       ?= build
TEST_BUILD  ?= build-test
BENCH_BUILD ?= build-bench
JOBS        ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX      ?= /usr/local
RESOURCES   := $(CURDIR)/resources/scripts;$(CURDIR)/resources/docs

.PHONY: all bootstrap build run test unit-test fuzz-smoke bench crash-test screens install clean

all: build

bootstrap:
	@scripts/bootstrap.sh

build: bootstrap
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALIS_BUILD_TESTS=OFF >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

# Starts the program in the data directory DATA (run/ unless given, e.g.
# `make run DATA=~/my-data`), its resources found through WNDXPATH
# (directories separated by ';').
DATA ?= run
run: build
	@mkdir -p "$(DATA)"
	cd "$(DATA)" && WNDXPATH="$(RESOURCES)$${WNDXPATH:+;$$WNDXPATH}" $(abspath $(BUILD))/app/orvalis

# Sanitized build (AddressSanitizer and UBSan), every test through ctest,
# then a short bounded run of each fuzz target.
test: unit-test fuzz-smoke

unit-test: bootstrap
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DORVALIS_SANITIZE=ON -DORVALIS_BUILD_TESTS=ON >/dev/null
	cmake --build $(TEST_BUILD) -j$(JOBS)
	cd $(TEST_BUILD) && ctest --output-on-failure -j$(JOBS) --timeout 600

fuzz-smoke: bootstrap
	@scripts/fuzz-smoke.sh

bench: bootstrap
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DORVALIS_BUILD_TESTS=OFF -DORVALIS_BUILD_BENCH=ON >/dev/null
	cmake --build $(BENCH_BUILD) -j$(JOBS)
	@set -e; for b in $$(find $(BENCH_BUILD)/bench -type f -perm -u+x -name 'bench_*' | sort); do \
	  echo "== $$b"; $$b; done

# Writes the stored 80 x 24 screens of tests/app/screens anew after an
# intended change of a window's look; review them with git diff.
screens: bootstrap
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DORVALIS_SANITIZE=ON -DORVALIS_BUILD_TESTS=ON >/dev/null
	cmake --build $(TEST_BUILD) -j$(JOBS) --target app_screen_tests
	cd $(TEST_BUILD) && ORVALIS_UPDATE_SCREENS=1 ctest -R StoredScreen --output-on-failure

crash-test: bootstrap
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DORVALIS_SANITIZE=ON -DORVALIS_BUILD_TESTS=ON >/dev/null
	cmake --build $(TEST_BUILD) -j$(JOBS)
	cd $(TEST_BUILD) && ORVALIS_CRASH_TRIALS=200 ctest --output-on-failure -R Crash --timeout 3000

# Installs bin/orvalis and, in share/orvalis, the resource scripts and help
# documents, whose directory is compiled into the program: the installed
# program finds them from any data directory.
install: bootstrap
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVALIS_BUILD_TESTS=OFF \
	  -DCMAKE_INSTALL_PREFIX=$(abspath $(PREFIX)) >/dev/null
	cmake --build $(BUILD) -j$(JOBS)
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BENCH_BUILD) build-fuzz
