#!/usr/bin/env bash
# Runs every benchmark executable in the given folder. The scenes' GPU rows need a display:
# without one, and with xvfb-run at hand, that benchmark runs under Xvfb (Mesa's llvmpipe).
set -euo pipefail
bin=${1:-build/bin}
found=0
for b in "$bin"/bench_*; do
    [ -x "$b" ] || continue
    found=1
    echo "== $(basename "$b")"
    if [ "$(basename "$b")" = bench_scenes ]; then
        if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && command -v xvfb-run >/dev/null 2>&1; then
            xvfb-run -a -s "-screen 0 1280x2048x24" "$b"
        else
            "$b"
        fi
        continue
    fi
    "$b" --benchmark_min_time=0.1
done
[ $found -eq 1 ] || { echo "run-bench: no benchmarks in $bin" >&2; exit 1; }
