#!/usr/bin/env bash
# Runs the same replays and history commands with quorvane-cli built for this machine and with
# quorvane-cli built for another architecture (under user-mode emulation), and fails when any
# output differs by a byte, naming the file and its first differing line.
#
# Usage: check_identity.sh NATIVE_CLI TARGET_CLI EMULATOR [EMULATOR_ARGUMENT...]
#   e.g. check_identity.sh build/release/bin/quorvane-cli pkg/usr/bin/quorvane-cli qemu-aarch64 -L /
# Environment: SHARED_DATA (the folder of aprs-real.txt, default ../shared/data beside the
# repository; the capture's part is skipped with a message where it is absent).
#
# Compared for each case: the trace (its first line carries the wall clock of the start and is
# cut to its text), the summary, the exit status, config.ini, the history's rows (dumped by
# this machine's sqlite3 shell from each build's own file), and what the history commands print
# and draw. The cases:
#   capture         the shared capture, one line every 3.5 s from 24 December 2023, in client
#                   and in server mode;
#   rounding_edges  stations whose single-precision distance from JO62QM lies half a kilometre
#                   from a whole one (or a float step beside it), and those near its antipode,
#                   whose bearing hangs on the last bits (written by find_rounding_edges);
#   time_edges      receptions on both sides of 2^31 and 2^32 seconds, several in one second
#                   (the row number is second * 2^20 + place), on 29 February 2040, and in 1969.
set -uo pipefail

if [ $# -lt 3 ]; then
    echo "usage: $0 NATIVE_CLI TARGET_CLI EMULATOR [EMULATOR_ARGUMENT...]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
native=$(realpath "$1")
target=$(realpath "$2")
shift 2
emulator=("$@")
shared=${SHARED_DATA:-$here/../../../shared/data}
for tool in sqlite3 "${emulator[0]}"; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed (make deps ARCH=...)"; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Both builds see the same zone (with summer time), locale and nothing of the user's setup.
export TZ=Europe/Berlin LC_ALL=C.UTF-8 HOME=$work/home
unset LANG LANGUAGE QUORVANE_MAP_MODULE_DIR
failures=0
checked=0

cli() {
    case $build in
    native) "$native" "$@" ;;
    target) "${emulator[@]}" "$target" "$@" ;;
    esac
}

# Replays LOG as the own station N0CALL in OWN in MODE (client or server) into a fresh folder,
# then asks the history; every output lands in the current folder.
replay_and_ask() {
    local log=$1 own=$2 mode=$3
    shift 3
    cli replay "$log" --"$mode" --data-dir data --callsign N0CALL --locator "$own" \
        --history history.sqlite >trace.txt 2>summary.txt
    echo "replay: $?" >status.txt
    sed -i '1s|^[0-9/]* [0-9:.]* Quorvane - V |(start) Quorvane - V |' trace.txt
    sqlite3 history.sqlite .dump >rows.sql 2>&1
    cli history coverage --history history.sqlite --locator "$own" --map coverage.svg \
        >coverage.txt 2>&1
    echo "coverage: $?" >>status.txt
    cli history openings --history history.sqlite --svg openings.svg >openings.txt 2>&1
    echo "openings: $?" >>status.txt
    cli history best --history history.sqlite >best.txt 2>&1
    echo "best: $?" >>status.txt
    cli history export --history history.sqlite --csv -o export.csv >export.txt 2>&1
    echo "export: $?" >>status.txt
    # Queries over a part of the time: ranges given as "SINCE UNTIL" pairs.
    local n=0
    while [ $# -ge 2 ]; do
        n=$((n + 1))
        cli history export --history history.sqlite --csv --since "$1" --until "$2" \
            >"range$n-export.csv" 2>&1
        echo "range $n export: $?" >>status.txt
        cli history openings --history history.sqlite --since "$1" --until "$2" \
            --svg "range$n-openings.svg" >"range$n-openings.txt" 2>&1
        echo "range $n openings: $?" >>status.txt
        cli history best --history history.sqlite --since "$1" --until "$2" >"range$n-best.txt" 2>&1
        echo "range $n best: $?" >>status.txt
        shift 2
    done
    # The database file itself is compared through its rows.
    rm -f history.sqlite history.sqlite-wal history.sqlite-shm
}

# The first line where two files part, as "line N" and both texts (at most 200 bytes each).
first_difference() {
    local a=$1 b=$2 report line
    report=$(cmp "$a" "$b" 2>&1)
    case $report in
    *"after byte"*) line=$(($(grep -o 'line [0-9]*$' <<<"$report" | grep -o '[0-9]*') + 1)) ;;
    *) line=$(grep -o 'line [0-9]*$' <<<"$report" | grep -o '[0-9]*') ;;
    esac
    echo "    first differing line: $line"
    echo "    native: $(sed -n "${line}{p;q}" "$a" | cut -c1-200 | cat -v)"
    echo "    target: $(sed -n "${line}{p;q}" "$b" | cut -c1-200 | cat -v)"
}

# Every file of the native run and the target's run of case NAME, byte for byte.
compare_case() {
    local name=$1 file
    local left=$work/native/$name right=$work/target/$name
    while IFS= read -r file; do
        checked=$((checked + 1))
        if [ ! -f "$right/$file" ]; then
            echo "FAIL: $name: the target wrote no $file"
            failures=$((failures + 1))
        elif ! cmp -s "$left/$file" "$right/$file"; then
            echo "FAIL: $name: $file differs"
            first_difference "$left/$file" "$right/$file"
            failures=$((failures + 1))
        fi
    done < <(cd "$left" && find . -type f | sed 's|^\./||' | sort)
    while IFS= read -r file; do
        [ -f "$left/$file" ] || {
            echo "FAIL: $name: only the target wrote $file"
            failures=$((failures + 1))
        }
    done < <(cd "$right" && find . -type f | sed 's|^\./||' | sort)
}

# Runs `replay_and_ask ARGUMENTS` as case NAME with each build, then compares.
run_case() {
    local name=$1
    shift
    for build in native target; do
        mkdir -p "$work/$build/$name" && (cd "$work/$build/$name" && replay_and_ask "$@")
    done
    compare_case "$name"
}

# A case that both builds get wrong alike would pass: what it is about must be in the native
# output. expect NAME FILE TEXT COUNT: TEXT stands COUNT times in FILE.
expect() {
    local name=$1 file=$2 text=$3 count=$4 found
    found=$(grep -cF -- "$text" "$work/native/$name/$file")
    if [ "$found" != "$count" ]; then
        echo "FAIL: $name: '$text' stands $found times in the native $file, not $count"
        failures=$((failures + 1))
    fi
}

echo "native: $native"
echo "target: ${emulator[*]} $target"

capture=$shared/aprs-real.txt
if [ -r "$capture" ]; then
    # One line every 3.5 s from 24 December 2023, as the README stamps it.
    awk 'BEGIN { t = mktime("2023 12 24 00 00 00") }
         { printf "%s\t%s\n", strftime("%Y-%m-%dT%H:%M:%S", t + int((NR - 1) * 3.5)), $0 }' \
        "$capture" >"$work/stamped.txt"
    for mode in client server; do
        start=$(date +%s)
        run_case "capture-$mode" "$work/stamped.txt" JO90MA "$mode" 2023-12-24T10:00 2023-12-25
        expect "capture-$mode" summary.txt "Lines read: $(wc -l <"$capture")" 1
        echo "capture, $mode mode: compared ($(($(date +%s) - start)) s)"
    done
else
    echo "SKIP: no $capture: the capture's replay is not compared (the edge cases are)"
fi

for mode in client server; do
    run_case "rounding_edges-$mode" "$here/rounding_edges.txt" JO62QM "$mode"
    expect "rounding_edges-$mode" export.csv ",EDGE" "$(wc -l <"$here/rounding_edges.txt")"
    run_case "time_edges-$mode" "$here/time_edges.txt" JN58TD "$mode" 2040-02-29 2040-02-29 \
        2106-02-07 2106-02-07
    expect "time_edges-$mode" range1-export.csv "2040-02-29T12:00:00," 4
    expect "time_edges-$mode" range1-export.csv "2040-02-29T12:00:01," 1
    expect "time_edges-$mode" range2-export.csv "2106-02-07T06:28:16," 1
    expect "time_edges-$mode" export.csv "1969-12-31T23:59:59," 1
    expect "time_edges-$mode" trace.txt "29/02/2040 12:00:00.000     Sending spot" 3
done
echo "edge cases: compared"

if [ $failures -ne 0 ]; then
    echo "$failures of $checked outputs differ or miss what they are about"
    exit 1
fi
echo "all $checked outputs are the same byte for byte"
