#!/usr/bin/env bash
# Replay throughput of quorvane-cli over real APRS traffic, against Dire Wolf's decode_aprs.
#
# Usage: bench/replay_throughput.sh [QUORVANE_CLI]
#   QUORVANE_CLI  a release build's quorvane-cli (default: build/release/bin/quorvane-cli;
#                 `make release` makes it). This script builds nothing.
# Environment: LINES (default 1000000), STATIONS (default 100000), SHARED_DATA (the folder of
# aprs-real.txt, default ../shared/data beside the repository), EMULATOR (a command that runs a
# quorvane-cli built for another architecture, such as "qemu-aarch64 -L /": the rates are then
# the emulation's, not a board's, and peak memory, which would count the emulator, is not given).
#
# The log is aprs-real.txt repeated to LINES lines; the data folder holds an own callsign and
# locator and STATIONS learned stations in [STATIONS]. Each run gets a fresh copy of that folder
# and is pinned to one core. Goals: 1,000,000 lines/s with --quiet, 500,000 lines/s with the
# trace going to /dev/null.
set -euo pipefail

repo=$(cd "$(dirname "$0")/.." && pwd)
cli=${1:-$repo/build/release/bin/quorvane-cli}
lines=${LINES:-1000000}
stations=${STATIONS:-100000}
shared=${SHARED_DATA:-$repo/../shared/data}
read -r -a emulator <<<"${EMULATOR:-}"
source_log=$shared/aprs-real.txt

[[ -x $cli ]] || { echo "no quorvane-cli at $cli (run 'make release' first)" >&2; exit 2; }
[[ -r $source_log ]] || { echo "no $source_log" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
log=$work/replay.log
template=$work/data-template

# The log: whole copies of the capture, then its head, to exactly $lines lines.
source_lines=$(wc -l < "$source_log")
copies=$((lines / source_lines))
for ((i = 0; i < copies; i++)); do cat "$source_log"; done > "$log"
head -n $((lines - copies * source_lines)) "$source_log" >> "$log"

# The data folder: own station and $stations learned locators (synthetic, well-formed).
mkdir -p "$template"
awk -v n="$stations" 'BEGIN {
    printf "[OPTIONS]\r\nServer=0\r\nIpAddress=127.0.0.1\r\nIpPort=1448\r\nConnString=\r\n"
    printf "MonitorOnStarup=0\r\nTrace=0\r\nMyStationId=N0CALL\r\nMyLocator=JN58TD\r\nMyQRG=144.800\r\n"
    printf "[STATIONS]\r\n"
    L = "ABCDEFGHIJKLMNOPQR"; S = "ABCDEFGHIJKLMNOPQRSTUVWX"
    for (i = 0; i < n; i++) {
        loc = substr(L, i % 18 + 1, 1) substr(L, int(i / 18) % 18 + 1, 1) (i % 10) (int(i / 10) % 10) \
              substr(S, i % 24 + 1, 1) substr(S, int(i / 24) % 24 + 1, 1)
        printf "BN%06d=%s\r\n", i, loc
    }
}' > "$template/config.ini"
chmod 700 "$template"; chmod 600 "$template/config.ini"

echo "quorvane-cli: ${emulator[*]}${emulator[*]:+ }$cli"
echo "log: $(wc -l < "$log") lines, $(du -h "$log" | cut -f1); [STATIONS]: $stations entries"
echo "machine: $(nproc) cores, $(uname -m); each run pinned to core 0"
echo

# Runs a command on one core; prints lines/s, CPU seconds and peak memory. On a machine shared
# with other work the wall time includes waiting for the core, so lines/s is given per CPU
# second (user + system) too; that is the figure the goals are judged by.
measure() {
    local name=$1; shift
    local timing=$work/time.txt
    local start end
    start=$(date +%s.%N)
    taskset -c 0 /usr/bin/time -v -o "$timing" "$@"
    end=$(date +%s.%N)
    local wall cpu rss rate wall_rate
    wall=$(echo "$end - $start" | bc -l)
    cpu=$(awk -F': ' '/User time/ {u = $2} /System time/ {s = $2} END {print u + s}' "$timing")
    rss=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$timing")
    rate=$(echo "$lines / $cpu" | bc -l)
    wall_rate=$(echo "$lines / $wall" | bc -l)
    local memory
    memory=$(printf 'peak RSS %6.1f MiB' "$(echo "$rss / 1024" | bc -l)")
    [[ $name == decode_aprs || ${#emulator[@]} -eq 0 ]] || memory="(emulated)"
    printf '%-18s %9.0f lines/s per CPU s (%9.0f by wall)  cpu %6.3f s  wall %6.3f s  %s\n' \
        "$name" "$rate" "$wall_rate" "$cpu" "$wall" "$memory"
    echo "$rate" > "$work/rate-$name"
}

fresh_data() { rm -rf "$work/data"; cp -a "$template" "$work/data"; }

fresh_data
measure quiet "${emulator[@]}" "$cli" replay --quiet --data-dir "$work/data" "$log" 2> "$work/summary.txt"
fresh_data
measure trace-to-devnull sh -c "exec ${emulator[*]} '$cli' replay --data-dir '$work/data' '$log' > /dev/null 2> /dev/null"
if command -v decode_aprs > /dev/null; then
    measure decode_aprs sh -c "exec decode_aprs < '$log' > /dev/null 2>&1"
fi

echo
echo "replay summary (quiet run):"
sed 's/^/  /' "$work/summary.txt"
echo
quiet=$(cat "$work/rate-quiet")
traced=$(cat "$work/rate-trace-to-devnull")
verdict() {
    if ((${#emulator[@]} > 0)); then
        echo "emulated, not judged"
    elif (($(echo "$1 >= $2" | bc -l))); then
        echo "goal met"
    else
        echo "BELOW GOAL"
    fi
}
printf 'quiet:            %.0f lines/s (goal 1000000: %s)\n' "$quiet" "$(verdict "$quiet" 1000000)"
printf 'trace /dev/null:  %.0f lines/s (goal 500000: %s)\n' "$traced" "$(verdict "$traced" 500000)"
if ((${#emulator[@]} > 0)); then
    echo "decode_aprs ran natively: no ratio to an emulated replay"
elif [[ -f $work/rate-decode_aprs ]]; then
    dw=$(cat "$work/rate-decode_aprs")
    printf 'against decode_aprs: quiet %.1fx, traced %.1fx\n' "$(echo "$quiet / $dw" | bc -l)" \
        "$(echo "$traced / $dw" | bc -l)"
else
    echo "decode_aprs not found (Debian package direwolf): no comparison"
fi
