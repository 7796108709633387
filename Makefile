# The two commands for a newcomer: `make play` and `make test`. Everything else is for developers.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CTEST_ARGS ?=

.PHONY: all release debug deps play test bench fuzz tsan format clean

all: release

deps:
	@./scripts/install-deps.sh

release: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

debug: deps
	@cmake --preset debug >/dev/null
	@cmake --build --preset debug -j $(JOBS)

test: debug
	@cd build/debug && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

bench: release
	@./scripts/run-bench.sh build/bin

play: release
	@./scripts/play.sh

# Fuzzes the save-file reader with clang's libFuzzer from the committed seeds; not part of test.
FUZZ_SECONDS ?= 60
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DSPROUT_FUZZ=ON -DSPROUT_BENCH=OFF >/dev/null
	@cmake --build build/fuzz --target nrbf_fuzz -j $(JOBS)
	@mkdir -p build/fuzz/corpus
	@build/fuzz/bin/nrbf_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
		build/fuzz/corpus tests/data/fuzz-corpus

# The audio and platform tests under GCC's ThreadSanitizer; not part of test. Reports from
# libraries we do not build (Mesa's software rasteriser) are suppressed in scripts/tsan.supp.
TSAN_TESTS = desktop_tests platform_tests engine_tests
tsan: deps
	@cmake -S . -B build/tsan -DCMAKE_BUILD_TYPE=Debug -DSPROUT_TSAN=ON -DSPROUT_BENCH=OFF >/dev/null
	@cmake --build build/tsan --target $(TSAN_TESTS) sprout_content -j $(JOBS)
	@export SPROUT_BUILD_DIR=$(CURDIR)/build/tsan \
		TSAN_OPTIONS="suppressions=$(CURDIR)/scripts/tsan.supp halt_on_error=1 second_deadlock_stack=1"; \
		build/tsan/tests/desktop_tests && build/tsan/tests/platform_tests && \
		build/tsan/tests/engine_tests --gtest_filter='Log.*:Audio*'

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
