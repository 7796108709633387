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

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf build
