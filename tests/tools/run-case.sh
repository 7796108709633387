#!/usr/bin/env bash
# Runs one case of bad-input.table against the built binaries and checks the contract: the exit
# code, the first words of the message, nothing written, no sanitizer report, and for a signal
# case that the run ends within a second of it.
#   run-case.sh TABLE NAME BIN_DIR CONTENT_DIR
set -uo pipefail
elapsed_ms=
table=$1 name=$2 bin=$3 content=$4

row=$(grep -E "^$name \| " "$table" | head -n 1)
if [ -z "$row" ]; then
    echo "no case '$name' in $table"
    exit 1
fi
expect_exit=$(echo "$row" | awk -F ' \\| ' '{print $2}')
expect_text=$(echo "$row" | awk -F ' \\| ' '{print $3}')
command=$(echo "$row" | awk -F ' \\| ' '{for (i = 4; i <= NF; ++i) printf "%s%s", (i > 4 ? " | " : ""), $i}')
tool=${command%% *}

work=$(mktemp -d "${TMPDIR:-/tmp}/sprout-bad-input.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/case/folder" "$work/case/catalogue" "$work/data"
cd "$work/case"

# The fixtures a case may name.
printf 'not json \001\002\003' > garbage.bin
printf '[0.5, 1.0, 1.5]' > onsets.json
printf '[0.5, -1, 1.5]' > bad-onsets.json
cat > catalogue/catalogue.json <<JSON
{"songs": [{"name": "Silent", "audio": "silent.ogg",
            "onsets": "$content/first_sprout.onsets.json", "price": 0}],
 "difficulties": [{"name": "Normal", "id": 1, "speedMultiplier": 1.0}], "tutorial": "Silent"}
JSON
if [[ "$command" == *long.wav* ]]; then
    # 20 minutes of 8 kHz mono silence: far longer than the second a case waits.
    le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
    data=$((8000 * 2 * 1200))
    { printf 'RIFF'; le32 $((36 + data)); printf 'WAVEfmt '; le32 16; printf '\x01\x00\x01\x00'
      le32 8000; le32 16000; printf '\x02\x00\x10\x00data'; le32 $data
      head -c $data /dev/zero; } > long.wav
fi
before=$(find . -type f | sort)

export PATH="$bin:$PATH" SPROUT_CONTENT_DIR="$content" SPROUT_DATA_DIR="$work/data"
export SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY

failures=0
fail() {
    echo "FAIL $name: $*"
    failures=$((failures + 1))
}

case "$expect_exit" in
    TERM | INT)
        eval "exec $command" >"$work/out" 2>"$work/err" &
        pid=$!
        sleep 1
        if ! kill -0 "$pid" 2>/dev/null; then
            fail "the run ended before the signal was sent"
        fi
        start=$(date +%s%N)
        kill -s "$expect_exit" "$pid"
        wait "$pid"
        code=$?
        elapsed_ms=$((($(date +%s%N) - start) / 1000000))
        want=$((128 + $(kill -l "$expect_exit")))
        if [ "$elapsed_ms" -gt 1000 ]; then
            fail "took ${elapsed_ms} ms to stop after SIG$expect_exit"
        fi
        ;;
    *)
        timeout 60 bash -c "exec $command" >"$work/out" 2>"$work/err"
        code=$?
        want=$expect_exit
        ;;
esac

last=$(tail -n 1 "$work/err")
lines=$(wc -l <"$work/err")
[ "$code" -eq "$want" ] || fail "exit code $code, wanted $want"
if [ "$expect_text" = "-" ]; then
    [ "$lines" -eq 0 ] || fail "stderr not empty: $(head -n 3 "$work/err")"
    [ -s "$work/out" ] || fail "nothing on stdout"
else
    [[ "$last" == "$expect_text"* ]] || fail "last line of stderr: '$last', wanted '$expect_text...'"
    # Nothing ran before a usage error, so nothing else was said; the game's log of its start
    # goes to stderr too, before a song it was asked for is looked up.
    if [ "$want" -eq 2 ] && [ "$lines" -ne 1 ] && [ "$tool" != sprout ]; then
        fail "$lines lines on stderr, wanted 1"
    fi
fi
if grep -qE 'Sanitizer|runtime error:|terminate called' "$work/err"; then
    fail "sanitizer or runtime report: $(grep -m 1 -E 'Sanitizer|runtime error:|terminate called' "$work/err")"
fi
after=$(find . -type f | sort)
if [ "$before" != "$after" ]; then
    fail "wrote files: $(comm -13 <(echo "$before") <(echo "$after") | tr '\n' ' ')"
fi

if [ "$failures" -gt 0 ]; then
    echo "command: $command"
    echo "stderr:"
    sed 's/^/  /' "$work/err" | tail -n 20
    exit 1
fi
echo "$name | $code | ${last:--}${elapsed_ms:+ | stopped ${elapsed_ms} ms after the signal}"
