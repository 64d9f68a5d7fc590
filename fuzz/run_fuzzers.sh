#!/usr/bin/env bash
# Runs each fuzz target for SECONDS on its corpus (grown from fuzz/make_corpus.sh), as many at
# once as there are cores. A crash, a sanitizer report or a failed check fails the run; the input that
# caused it is left in BUILD_DIR/artifacts/ (copy it to fuzz/regressions/<target>/ once fixed).
#   run_fuzzers.sh BUILD_DIR SECONDS [TARGET...]
set -euo pipefail
build=$1
seconds=$2
shift 2
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(process_message_fuzz receiver_fuzz config_ini_fuzz kiss_fuzz history_fuzz)
here=$(cd "$(dirname "$0")" && pwd)

declare -A max_len=([process_message_fuzz]=4096 [receiver_fuzz]=8192 [config_ini_fuzz]=8192
    [kiss_fuzz]=4096 [history_fuzz]=603)

"$here/make_corpus.sh" "$build/corpus" "$here/.."
mkdir -p "$build/artifacts" "$build/logs"
# The targets save config.ini and write the history as the program does, flushed to disk: on a
# RAM disk that costs nothing, so the fuzzers run many times faster.
if [ -z "${TMPDIR:-}" ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
# One target: its run, then what it found or its statistics, printed together.
run_one() {
    local t=$1 log="$build/logs/$1.log"
    if ! "$build/fuzz/$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
        -max_len="${max_len[$t]}" -print_final_stats=1 -artifact_prefix="$build/artifacts/$t-" \
        "$build/corpus/$t" "$here/seeds/$t" "$here/regressions/$t" >"$log" 2>&1; then
        echo "== $t: FAILED (log: $log)"
        grep -E 'ERROR|fuzz check failed|SUMMARY|Test unit written' "$log" | head -20 || true
        return 1
    fi
    echo "== $t: ${seconds} s"
    grep -E '^#[0-9]+.*DONE|stat::number_of_executed_units|stat::peak_rss_mb' "$log" || true
}

status=0
cores=$(nproc)
pids=()
for t in "${targets[@]}"; do
    if [ ${#pids[@]} -ge "$cores" ]; then
        wait "${pids[0]}" || status=1
        pids=("${pids[@]:1}")
    fi
    run_one "$t" &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid" || status=1
done
exit $status
