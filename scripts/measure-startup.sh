#!/usr/bin/env bash
# Start-up of the game, headless: from the process's start to the first frame drawn, to the main
# menu shown by the screen coordinator (under the loading screen) and to the loading screen gone
# (its bar's 2 s and fade's 1 s are game time, which headless frames of 1/60 s run through as
# fast as the machine goes), over RUNS launches on a data directory past the tutorial. Prints
# the distribution of each (milliseconds).
#   scripts/measure-startup.sh [BIN_DIR] [RUNS] [WxH]
set -euo pipefail
bin=${1:-build/bin}
runs=${2:-20}
size=${3:-540x960}
work=$(mktemp -d "${TMPDIR:-/tmp}/sprout-startup.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf 'wait-for MainMenuUIController 30\nwait 3.5\nexpect-hidden LoadingUI\nquit\n' > "$work/menu.script"
printf 'wait-for TutorialUI 30\nquit\n' > "$work/quit.script"
# A first start (the tutorial), then the record marked as past it, so every launch opens the menu.
"$bin/sprout" --headless --data-dir "$work/data" --window-size "$size" \
    --script "$work/quit.script" > /dev/null
"$bin/sprout-save" dump "$work/data/save.dat" |
    sed 's/"_timesPlayed": *-\{0,1\}[0-9]*/"_timesPlayed": 1/' > "$work/past.json"
"$bin/sprout-save" write "$work/past.json" "$work/data/save.dat"
for i in $(seq "$runs"); do
    "$bin/sprout" --headless --data-dir "$work/data" --window-size "$size" --frame-stats \
        --script "$work/menu.script" | grep first_frame_ms >> "$work/stats.jsonl"
done
python3 - "$work/stats.jsonl" <<'PY'
import json, statistics, sys
rows = [json.loads(line) for line in open(sys.argv[1])]
for key in ("first_frame_ms", "menu_shown_ms", "loading_gone_ms"):
    values = sorted(r[key] for r in rows)
    p90 = values[min(len(values) - 1, int(0.9 * (len(values) - 1) + 0.5))]
    print(f"{key}: n={len(values)} min={values[0]:.1f} median={statistics.median(values):.1f} "
          f"p90={p90:.1f} max={values[-1]:.1f}")
print(f"renderer: {rows[0]['renderer']}, size: {rows[0]['size']}")
PY
