# The two commands for a newcomer: `make play` and `make test`. Everything else is for developers.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CTEST_ARGS ?=

.PHONY: all release debug deps play test bench fuzz format clean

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

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
