# The two commands of the quick start. Both install missing system packages
# first (cmake/install-deps.sh), then configure and build Release.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: demo test bench bench-instructions setup configure build clean

demo: build
	bash examples/demo.sh $(BUILD_DIR)/tools/textdes

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS)

# Release throughput against OpenSSL (a table of ratios), then the peak memory
# of the file operations on a 64 MiB file. Not part of `make test`. Fails when
# a ratio misses its mark, after both have run.
bench: build
	@status=0; $(BUILD_DIR)/bench/textdes_bench || status=$$?; \
	bash bench/file_memory.sh $(BUILD_DIR)/bench/textdes_file_memory 64 || status=$$?; \
	exit $$status

# Instructions per block against OpenSSL, counted by callgrind (needs valgrind).
bench-instructions: build
	bash bench/instruction_counts.sh $(BUILD_DIR)/bench/textdes_instructions

setup:
	@bash cmake/install-deps.sh

configure: setup
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=Release -DTEXTDES_WARNINGS_AS_ERRORS=ON $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

clean:
	rm -rf $(BUILD_DIR)
