#!/usr/bin/env bash
# Builds the fuzzers' starting corpora under OUT from the shared packet captures (when present)
# and the packet strings of the decoders' table tests. Only a small seed set lives in the
# repository (fuzz/seeds); this adds a few thousand real inputs at run time.
#   make_corpus.sh OUT_DIR SOURCE_DIR
set -euo pipefail
out=$1
src=$2
shared="$src/../shared/data"
pm="$out/process_message_fuzz"
rx="$out/receiver_fuzz"
ini="$out/config_ini_fuzz"
kiss="$out/kiss_fuzz"       # grown from fuzz/seeds/kiss_fuzz alone
history="$out/history_fuzz" # grown from fuzz/seeds/history_fuzz alone
mkdir -p "$pm" "$rx" "$ini" "$kiss" "$history"
[ -n "$(ls -A "$pm")" ] && exit 0 # made before: the fuzzers have grown it since

# Packet strings quoted in the decoders' tests ("SRC>DST...:payload"), escapes left as written.
grep -ohE '"[A-Za-z0-9-]{1,9}>[^"]*:[^"]*"' "$src"/tests/aprs/*.cpp | sed 's/^"//; s/"$//' |
    awk -v dir="$pm" '{ printf "%s", $0 > (dir "/table-" NR); close(dir "/table-" NR) }'

if [ -d "$shared" ]; then
    # One line in 25 of the captured traffic, and every fixture line.
    LC_ALL=C awk -v dir="$pm" 'NR % 25 == 1 { f = dir "/real-" NR; printf "%s", $0 > f; close(f) }' \
        "$shared/aprs-real.txt"
    LC_ALL=C awk -v dir="$pm" '{ f = dir "/fixture-" NR; printf "%s", $0 > f; close(f) }' \
        "$shared/aprs-fixtures.txt"
    # The receiver: flags, two cut-seed bytes, a device login and 40 lines of traffic, CR LF.
    # Flags cycle through client/server, with or without pauses, and the chunk sizes.
    LC_ALL=C awk -v dir="$rx" '
        NR % 40 == 1 {
            if (f != "") close(f)
            n++; f = dir "/traffic-" n
            printf "%c%c%cuser N0CALL-10 pass 13023 vers test\r\n", (n % 16) + 1, n % 251 + 1, n % 7 + 1 > f
        }
        { printf "%s\r\n", $0 > f }
        n >= 200 { exit }' "$shared/aprs-real.txt"
    # config.ini files holding stations named like real senders.
    LC_ALL=C awk -v dir="$ini" -F'>' '
        NR % 500 == 1 { if (f != "") close(f); n++; f = dir "/stations-" n
                        printf "[OPTIONS]\r\nMyStationId=N0CALL\r\n[STATIONS]\r\n" > f }
        { printf "%s=JO%02dQM\r\n", $1, NR % 90 > f }
        n >= 20 { exit }' "$shared/aprs-real.txt"
else
    echo "make_corpus.sh: $shared not found; starting from the seeds in fuzz/seeds only" >&2
fi
