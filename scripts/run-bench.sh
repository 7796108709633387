#!/usr/bin/env bash
# Runs every benchmark executable in the given folder.
set -euo pipefail
bin=${1:-build/bin}
found=0
for b in "$bin"/bench_*; do
    [ -x "$b" ] || continue
    found=1
    echo "== $(basename "$b")"
    "$b" --benchmark_min_time=0.1
done
[ $found -eq 1 ] || { echo "run-bench: no benchmarks in $bin" >&2; exit 1; }
