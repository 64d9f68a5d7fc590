#!/usr/bin/env bash
# What keeping the reception history costs a replay, timed on a release build's quorvane-cli.
#
# Usage: bench/history_replay.sh [QUORVANE_CLI]
#   QUORVANE_CLI  a release build's quorvane-cli (default: build/release/bin/quorvane-cli).
# Environment: LINES (default 1000000), RUNS (default 5), SHARED_DATA (the folder of
# aprs-real.txt, default ../shared/data beside the repository).
#
# 1. A log dense in receptions: LINES stamped lines, each a position heard directly from one of
#    2,000 stations (a fifth of them beyond 400 km), replayed with --history into a new file.
#    Goal: at least 200,000 receptions per second.
# 2. aprs-real.txt replayed with and without --history, once as it is (goal: no more than 20 %
#    slower with it), and repeated to LINES lines, where the cost per reception weighs alone
#    (no goal of its own: the clock of an unstamped replay is the wall clock, so all of its
#    receptions fall within a second or two).
# Each run gets a fresh data folder (and history file) and is pinned to one core; the figures
# are the medians of RUNS runs.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$repo/build/release/bin/quorvane-cli}
lines=${LINES:-1000000}
runs=${RUNS:-5}
shared=${SHARED_DATA:-$repo/../shared/data}
real_log=$shared/aprs-real.txt

[[ -x $cli ]] || { echo "no quorvane-cli at $cli (run 'make release' first)" >&2; exit 2; }
[[ -r $real_log ]] || { echo "no $real_log" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The dense log: stamps a tenth of a second apart, uncompressed positions.
awk -v n="$lines" 'BEGIN {
    srand(1141)
    for (s = 0; s < 2000; s++) {
        far = (s % 5 == 0)
        lat[s] = 50 + (far ? (rand() * 24 - 12) : (rand() * 5 - 2.5))
        lon[s] = 15 + (far ? (rand() * 40 - 20) : (rand() * 8 - 4))
    }
    t0 = mktime("2026 12 01 00 00 00")
    for (i = 0; i < n; i++) {
        s = i % 2000
        la = lat[s]; lo = lon[s]
        printf "%s.%d\tHS%04d>APRS,WIDE1-1:!%02d%05.2fN/%03d%05.2fE-\n",
            strftime("%Y-%m-%d %H:%M:%S", t0 + int(i / 10)), i % 10, s,
            int(la), (la - int(la)) * 60, int(lo), (lo - int(lo)) * 60
    }
}' > "$work/dense.log"

# The capture repeated to exactly $lines lines.
source_lines=$(wc -l < "$real_log")
for ((i = 0; i < lines / source_lines; i++)); do cat "$real_log"; done > "$work/real-repeated.log"
head -n $((lines - lines / source_lines * source_lines)) "$real_log" >> "$work/real-repeated.log"

mkdir -p "$work/template"
printf '[OPTIONS]\r\nServer=0\r\nMonitorOnStarup=0\r\nTrace=0\r\nMyStationId=N0CALL\r\nMyLocator=JN99CN\r\nMyQRG=144.800\r\n' \
    > "$work/template/config.ini"
chmod 700 "$work/template"; chmod 600 "$work/template/config.ini"

# "wall cpu" seconds of one replay of $1 (extra arguments after it), in a fresh data folder.
# On a machine shared with other work the wall time includes waiting for the core, so the CPU
# seconds (user + system) are given too; they are what the goals are judged by.
one_run() {
    local log=$1; shift
    rm -rf "$work/data" "$work/history.sqlite"*
    cp -a "$work/template" "$work/data"
    local TIMEFORMAT='%3R %3U %3S'  # milliseconds: a replay of the capture takes a tenth of a second
    { time taskset -c 0 "$cli" replay --quiet --data-dir "$work/data" "$@" "$log" \
        2> "$work/summary.txt"; } 2> "$work/time.txt"
    awk '{ print $1, $2 + $3 }' "$work/time.txt"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# "wall cpu" of the runs listed in $1: the medians.
medians() {
    echo "$(cut -d' ' -f1 "$1" | median) $(cut -d' ' -f2 "$1" | median)"
}

# Runs $1 RUNS times without and with --history, taking turns, so that the other work on a
# shared machine weighs on both alike. Leaves "wall cpu" medians in $plain and $kept.
runs_of() {
    local i
    : > "$work/plain.txt"; : > "$work/kept.txt"
    for ((i = 0; i < runs; i++)); do
        one_run "$1" >> "$work/plain.txt"
        one_run "$1" --history "$work/history.sqlite" >> "$work/kept.txt"
    done
    plain=$(medians "$work/plain.txt")
    kept=$(medians "$work/kept.txt")
}

echo "quorvane-cli: $cli"
echo "machine: $(nproc) cores, $(uname -m); each run pinned to core 0; median of $runs runs"
echo

runs_of "$work/dense.log"
read -r dense_plain_wall dense_plain_cpu <<<"$plain"
read -r dense_wall dense_cpu <<<"$kept"
receptions=$(sed -n 's/^Kept in the reception history .*: \([0-9]*\) new receptions, .*$/\1/p' "$work/summary.txt")
size=$(stat -c %s "$work/history.sqlite")
printf 'dense log, %d lines: without history %.2f s wall, %.2f s CPU; with --history %.2f s wall, %.2f s CPU\n' \
    "$lines" "$dense_plain_wall" "$dense_plain_cpu" "$dense_wall" "$dense_cpu"
printf '  %d receptions kept: %.0f receptions/s per CPU s (%.0f by wall; goal 200000), %.1f bytes per reception\n' \
    "$receptions" "$(echo "$receptions / $dense_cpu" | bc -l)" \
    "$(echo "$receptions / $dense_wall" | bc -l)" "$(echo "$size / $receptions" | bc -l)"

# $1: the log; $2: its name in the report; $3: the goal's words, if it has one.
compare() {
    local plain_wall plain_cpu kept_wall kept_cpu receptions
    runs_of "$1"
    read -r plain_wall plain_cpu <<<"$plain"
    read -r kept_wall kept_cpu <<<"$kept"
    receptions=$(sed -n 's/^Kept in the reception history .*: \([0-9]*\) new receptions, .*$/\1/p' "$work/summary.txt")
    printf '%s (%d lines, %d receptions): without history %.3f s wall, %.3f s CPU; with it %.3f s wall, %.3f s CPU\n' \
        "$2" "$(wc -l < "$1")" "$receptions" "$plain_wall" "$plain_cpu" "$kept_wall" "$kept_cpu"
    printf '  slower with history by %+.1f %% of CPU, %+.1f %% of wall time%s\n' \
        "$(echo "($kept_cpu / $plain_cpu - 1) * 100" | bc -l)" \
        "$(echo "($kept_wall / $plain_wall - 1) * 100" | bc -l)" "${3:+ ($3)}"
}
compare "$real_log" "aprs-real.txt" "goal at most +20 %"
compare "$work/real-repeated.log" "aprs-real.txt repeated"
