#!/usr/bin/env bash
# Fails when a tracked C++ file differs from the repository's clang-format style; `make format`
# mends it. Outside a git checkout there is no list of tracked files, so nothing is checked.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "check-format: not a git checkout; skipped"
    exit 0
fi
files=$(git ls-files '*.h' '*.cpp')
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! echo "$files" | xargs clang-format --dry-run -Werror 2>"$report"; then
    grep -oE '^[^:]+\.(h|cpp)' "$report" | sort -u | sed 's/^/check-format: not formatted: /'
    echo "check-format: run 'make format'"
    exit 1
fi
echo "check-format: $(echo "$files" | wc -l) files in style"
