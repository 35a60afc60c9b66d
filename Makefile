# SPDX-License-Identifier: MIT
#
# The commands of the quick start and the further test targets. Each installs
# missing system packages first (cmake/install-deps.sh), then configures and
# builds in a folder of its own. Builds are quiet: a step's output is shown
# when it fails, and is kept in the build folder's logs/; a long step says
# now and then how far it has come.
BUILD_DIR ?= build
QT6_BUILD_DIR ?= build-qt6
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

SANITIZE_DIR ?= build-sanitize
TSAN_DIR ?= build-tsan
FUZZ_DIR ?= build-fuzz
WINDOWS_DIR ?= build-windows
WINDOWS_QT6_DIR ?= build-windows-qt6
BARE_DIR ?= build-bare
DEB_DIR ?= build-deb
ABI_DIR ?= build-abi
ABI_QT6_DIR ?= build-abi-qt6
DOCS_DIR ?= $(BUILD_DIR)/docs
FUZZ_SECONDS ?= 60
FUZZERS = base64 transform cipher class many
# Any report ends the program with a failure, so it fails its test.
SANITIZER_ENV = ASAN_OPTIONS=abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

SEARCH_SECONDS ?= 480
SEARCH_TERNARY_SECONDS ?= 120
SEARCH_THREADS ?= 4

.PHONY: sbox-search demo demo-build format format-check docs man-check link-check abi-check abi-dump test test-slow build-qt6 deb test-bare test-windows test-windows-qt6 test-sanitize test-asan test-tsan fuzz bench bench-instructions setup configure build clean

QUIETLY = bash cmake/quietly.sh
RELEASE = -DCMAKE_BUILD_TYPE=Release -DTEXTDES_WARNINGS_AS_ERRORS=ON
WITH_TESTS = -DBUILD_TESTING=ON -DTEXTDES_BUILD_BENCHMARKS=ON

# The library and the tool alone, in the folder `make test` builds in: the
# tests are switched off here and on again there, and what both build is
# built once.
demo: demo-build
	bash examples/demo.sh $(BUILD_DIR)/tools/textdes

demo-build:
	@bash cmake/install-deps.sh core
	@echo "Building the library and the tool in $(BUILD_DIR)/"
	@$(QUIETLY) $(BUILD_DIR)/logs/configure.log cmake -S . -B $(BUILD_DIR) $(RELEASE) \
	  -DBUILD_TESTING=OFF -DTEXTDES_BUILD_BENCHMARKS=OFF $(CMAKE_FLAGS)
	@$(QUIETLY) --progress $(BUILD_DIR)/logs/build.log cmake --build $(BUILD_DIR) --parallel $(JOBS) --target textdes_tool

# The suite under Qt 5 (build/) and under Qt 6 (build-qt6/), then both
# installed into one prefix side by side. Prints the count of tests of each
# run, how many are done now and then, and ctest's summaries; a failing
# test's output in full.
test: build build-qt6
	@bash cmake/run-tests.sh $(BUILD_DIR) $(JOBS) --label-exclude slow
	@bash cmake/run-tests.sh $(QT6_BUILD_DIR) $(JOBS) --label-exclude slow
	@bash tests/side_by_side.sh $(BUILD_DIR) $(QT6_BUILD_DIR)

# The tests labelled slow, in build/ (Qt 5): a file past 2 GiB through the
# reporting API, skipped with a message where the disk has under 8 GiB free.
test-slow: build
	@bash cmake/run-tests.sh $(BUILD_DIR) 1 --label-regex slow

# The Debian source and binary packages of debian/, built by dpkg-buildpackage
# (the suite run under each Qt, unless nocheck) in a copy of the tree in
# $(DEB_DIR)/, where they land; then their build's flags checked and lintian
# on them at pedantic.
deb:
	@bash cmake/install-deps.sh deb
	@bash cmake/debian-packages.sh $(DEB_DIR) $(JOBS)

# The quick start (./demo, ./test) on a minimal Debian 12 made by debootstrap
# in $(BARE_DIR)/, as a new user would run it, from a clone of HEAD; then the
# packages of `make deb` installed on another such Debian and tested there by
# autopkgtest (debian/tests). As root.
test-bare: deb
	@bash cmake/install-deps.sh bare
	@bash tests/bare_machine.sh $(BARE_DIR) $(JOBS) $(DEB_DIR)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, then
# the concurrency tests under ThreadSanitizer, each in a build of its own.
test-sanitize: test-asan test-tsan

test-asan: setup
	@echo "Building everything in $(SANITIZE_DIR)/ (ASan, UBSan)"
	@$(QUIETLY) $(SANITIZE_DIR)/logs/configure.log cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTEXTDES_WARNINGS_AS_ERRORS=ON -DTEXTDES_SANITIZE=address,undefined $(CMAKE_FLAGS)
	@$(QUIETLY) --progress $(SANITIZE_DIR)/logs/build.log cmake --build $(SANITIZE_DIR) --parallel $(JOBS)
	@$(SANITIZER_ENV) bash cmake/run-tests.sh $(SANITIZE_DIR) $(JOBS) --label-exclude slow

test-tsan: setup
	@echo "Building the concurrency tests in $(TSAN_DIR)/ (TSan)"
	@$(QUIETLY) $(TSAN_DIR)/logs/configure.log cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTEXTDES_WARNINGS_AS_ERRORS=ON -DTEXTDES_SANITIZE=thread -DTEXTDES_BUILD_BENCHMARKS=OFF $(CMAKE_FLAGS)
	@$(QUIETLY) --progress $(TSAN_DIR)/logs/build.log cmake --build $(TSAN_DIR) --parallel $(JOBS) --target concurrency_tests
	@$(SANITIZER_ENV) bash cmake/run-tests.sh $(TSAN_DIR) $(JOBS) --label-regex concurrency

# The library, the tool and the whole suite cross-built for 64-bit Windows
# with MinGW-w64 and run under Wine, against Qt 5 (build-windows/) and Qt 6
# (build-windows-qt6/). QtCore for Windows and OpenSSL, the tests' oracle,
# are built from Debian's source packages when not yet cached
# (cmake/windows-deps.sh).
test-windows:
	@bash cmake/install-deps.sh windows
	@bash cmake/test-windows.sh 5 $(WINDOWS_DIR) $(JOBS)

test-windows-qt6:
	@bash cmake/install-deps.sh windows
	@bash cmake/test-windows.sh 6 $(WINDOWS_QT6_DIR) $(JOBS)

# Each libFuzzer harness for FUZZ_SECONDS, built with clang, ASan and UBSan.
fuzz:
	@bash cmake/install-deps.sh fuzz
	@echo "Building the fuzzers in $(FUZZ_DIR)/ (clang, ASan, UBSan)"
	@$(QUIETLY) $(FUZZ_DIR)/logs/configure.log cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=clang++ \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEXTDES_FUZZ=ON -DTEXTDES_SANITIZE=address,undefined -DBUILD_TESTING=OFF \
	  -DTEXTDES_BUILD_BENCHMARKS=OFF
	@$(QUIETLY) --progress $(FUZZ_DIR)/logs/build.log cmake --build $(FUZZ_DIR) --parallel $(JOBS) --target $(FUZZERS:%=fuzz_%)
	@$(SANITIZER_ENV) bash fuzz/run.sh $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZERS)

# Release throughput against OpenSSL, libgcrypt and Botan (a table of ratios
# to the fastest), the peak memory of DESEncryptFile on a 1 GiB file and of
# the file operations on a 64 MiB one, then the tool against `openssl enc` on
# a 100 MB file, and decrypt-file of 1 GB on one thread and on several
# against cp. Not part of `make test`. Fails when a ratio misses its mark,
# after all have run.
bench: build
	@status=0; $(BUILD_DIR)/bench/textdes_bench || status=$$?; \
	$(BUILD_DIR)/bench/textdes_identify_bench || status=$$?; \
	bash bench/file_memory.sh $(BUILD_DIR)/bench/textdes_file_memory 1024 64 || status=$$?; \
	bash bench/tool_vs_openssl.sh $(BUILD_DIR)/tools/textdes 100 || status=$$?; \
	bash bench/each_line.sh $(BUILD_DIR)/tools/textdes 1000000 || status=$$?; \
	bash bench/decrypt_threads.sh $(BUILD_DIR)/tools/textdes 1000 || status=$$?; \
	exit $$status

# Instructions per block against OpenSSL, counted by callgrind (needs valgrind),
# and the bitsliced batch's on each lane width, rounds and fixed cost apart.
bench-instructions: build
	@bash cmake/install-deps.sh instructions
	bash bench/instruction_counts.sh $(BUILD_DIR)/bench/textdes_instructions
	bash bench/batch_counts.sh $(BUILD_DIR)/bench/textdes_batch_counts

# The S-box circuits of the bitsliced rounds searched for afresh from the FIPS
# table (tools/sbox_search), written over src/core/cipher/sbox_circuits.h:
# SEARCH_SECONDS for the two-input set, then SEARCH_TERNARY_SECONDS for the
# ternary one, on SEARCH_THREADS threads. Each box keeps the smaller circuit.
sbox-search: build
	@$(QUIETLY) $(BUILD_DIR)/logs/sbox_search.log cmake --build $(BUILD_DIR) --target sbox_search
	$(BUILD_DIR)/tools/sbox_search --seconds $(SEARCH_SECONDS) --ternary-seconds $(SEARCH_TERNARY_SECONDS) \
	  --threads $(SEARCH_THREADS) --keep src/core/cipher/sbox_circuits.h > $(BUILD_DIR)/sbox_circuits.h
	mv $(BUILD_DIR)/sbox_circuits.h src/core/cipher/sbox_circuits.h

# Every C++ file the repository tracks, as .clang-format has it (clang-format
# 14, Debian's): `make format` rewrites them, `make format-check` fails on
# any that differs and names it.
CXX_SOURCES = git ls-files -z '*.cpp' '*.h'
format:
	@bash cmake/install-deps.sh format
	@$(CXX_SOURCES) | xargs -0 clang-format -i

format-check:
	@bash cmake/install-deps.sh format
	@$(CXX_SOURCES) | xargs -0 clang-format --dry-run --Werror
	@echo "format: every C++ file follows .clang-format"

# The API reference of every header in include/textdes/ as HTML, in
# $(DOCS_DIR)/html/, the manual's pages copied beside it, Qt's types linked
# to doc.qt.io, and as Qt Creator's help, $(DOCS_DIR)/textdes.qch; fails on any
# Doxygen warning, an undocumented public declaration among them, after the
# manual page's check and the Markdown pages' links.
docs: man-check link-check
	@bash cmake/install-deps.sh docs
	@bash cmake/api-docs.sh $(DOCS_DIR)

# The tool's manual page, docs/textdes.1 (mdoc), as mandoc reads it: any
# warning or error fails it.
man-check:
	@bash cmake/install-deps.sh docs
	@mandoc -T lint -W warning docs/textdes.1
	@echo "man-check: docs/textdes.1 has no warning"

# Every relative link and #anchor of README.md, CONTRIBUTING.md, CHANGELOG.md
# and docs/**/*.md leads to a file and a heading (cmake/check-links.py).
link-check:
	@command -v python3 >/dev/null || { echo "link-check: needs python3 (apt-get install python3)" >&2; exit 1; }
	@python3 cmake/check-links.py

# The shared library's interface, Qt 5 and Qt 6, against the last release's
# dump in abi/ (cmake/abi.sh): abi-check fails on a change that breaks
# programs built against it while the SONAME stays; abi-dump writes the
# dumps for the version in include/textdes/version.h, as a release does.
abi-check:
	@bash cmake/install-deps.sh abi
	@bash cmake/abi.sh check 5 $(ABI_DIR) $(JOBS)
	@bash cmake/abi.sh check 6 $(ABI_QT6_DIR) $(JOBS)

abi-dump:
	@bash cmake/install-deps.sh abi
	@bash cmake/abi.sh dump 5 $(ABI_DIR) $(JOBS)
	@bash cmake/abi.sh dump 6 $(ABI_QT6_DIR) $(JOBS)

# What the suite and the benchmarks need; each target above names its own set.
setup:
	@bash cmake/install-deps.sh test

CONFIGURE_QT5 = $(QUIETLY) $(BUILD_DIR)/logs/configure.log cmake -S . -B $(BUILD_DIR) $(RELEASE) $(WITH_TESTS) \
  $(CMAKE_FLAGS)

configure: setup
	@$(CONFIGURE_QT5)

build: setup
	@echo "Building everything in $(BUILD_DIR)/ (Qt 5)"
	@$(CONFIGURE_QT5)
	@$(QUIETLY) --progress $(BUILD_DIR)/logs/build.log cmake --build $(BUILD_DIR) --parallel $(JOBS)

build-qt6: setup
	@echo "Building everything in $(QT6_BUILD_DIR)/ (Qt 6)"
	@$(QUIETLY) $(QT6_BUILD_DIR)/logs/configure.log cmake -S . -B $(QT6_BUILD_DIR) $(RELEASE) $(WITH_TESTS) \
	  -DTEXTDES_QT_MAJOR=6 $(CMAKE_FLAGS)
	@$(QUIETLY) --progress $(QT6_BUILD_DIR)/logs/build.log cmake --build $(QT6_BUILD_DIR) --parallel $(JOBS)

# --one-file-system: a bare machine's root keeps the host's /dev if its run
# was cut short.
clean:
	rm -rf --one-file-system $(BARE_DIR) $(DEB_DIR) $(BUILD_DIR) $(QT6_BUILD_DIR) $(SANITIZE_DIR) $(TSAN_DIR) $(FUZZ_DIR) $(WINDOWS_DIR) \
	  $(WINDOWS_QT6_DIR) $(ABI_DIR) $(ABI_QT6_DIR)
