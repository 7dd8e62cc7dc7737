#!/usr/bin/env bash
# kelsit-cli ended by a signal in the middle of a conversion (a logout, a
# shutdown, a closed terminal): the file in hand is cut short cleanly. No CSV
# file is left under its final name (cut short, each would end on a whole line
# and look complete), the copy is not stored, temp.bin stays as after a failed
# conversion, the lock goes, the source stays, and the program says which file
# it cut short and ends with status 128 + the signal.
set -u
cli="$1"
. "$(dirname "$0")/CheckHelpers.bash"

export TZ=UTC0
# Large enough that its records take seconds to write after the first of them
# are out; the names its conversion writes.
"$cli" demo-file "$work/big.rkm" --size-mb 40 --seed 5 >/dev/null
size=$(stat -c %s "$work/big.rkm")
sum=$(cksum <"$work/big.rkm")
stem=0000042_001500_20140419_145607

# Runs the command in the background, sends the signal once its RKM file holds
# records (the first piece of its buffer is written out), and waits for the
# end. Sets status; standard output and error are in $work/out and $work/err.
# The command runs at the lowest priority on this shell's core, so that it
# gets on only while this shell sleeps between two looks: a conversion takes
# a fraction of a second on an idle machine, and the look must come first.
cpu=$(taskset -pc $$ | sed 's/.*: *//; s/[-,].*//')
taskset -pc "$cpu" $$ >/dev/null
stop_midway() { # signal, destination, command...
    local signal="$1" rkm="$2/${stem}_RKM.CSV"
    shift 2
    nice -n 19 "$@" >"$work/out" 2>"$work/err" &
    local pid=$!
    while kill -0 "$pid" 2>/dev/null && [ ! -s "$rkm" ]; do
        sleep 0.01
    done
    local writing=no
    [ -s "$rkm" ] && writing=yes
    kill -s "$signal" "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=$?
    check "$signal came while the RKM file was being written" yes "$writing"
}

# What a cut-short conversion leaves in its destination: temp.bin, whole.
check_left() { # what, destination
    check "$1: nothing under a final name" "temp.bin" "$(ls -A "$2" | xargs)"
    check "$1: temp.bin is the whole copy" "$sum" "$(cksum <"$2/temp.bin")"
}

mkdir "$work/dest"
stop_midway TERM "$work/dest" "$cli" convert --to "$work/dest" "$work/big.rkm"
check "convert: status 128 + SIGTERM" 143 "$status"
check "convert: the file cut short" \
    "kelsit-cli: stopped by SIGTERM: '$work/big.rkm' was cut short, its CSV files are removed and it stays where it was" \
    "$(grep '^kelsit-cli: ' "$work/err")"
check "convert: no line for a stored copy" "$work/big.rkm: failed (-20)" "$(cat "$work/out")"
check_left convert "$work/dest"
check "convert: source unchanged" "$sum" "$(cksum <"$work/big.rkm")"

# extract --delete-source on a simulated logger holding the large file; the
# terminal goes away (SIGHUP).
mkdir -p "$work/drive/S0000001" "$work/copies"
mv "$work/big.rkm" "$work/drive/S0000001/DRVX0001.rkm"
stop_midway HUP "$work/copies" "$cli" extract --logger-root "$work/drive" --to "$work/copies" --convert \
    --delete-source
check "extract: status 128 + SIGHUP" 129 "$status"
check "extract: the file cut short" \
    "kelsit-cli: stopped by SIGHUP: '$work/drive/S0000001/DRVX0001.rkm' was cut short, its CSV files are removed and it stays where it was" \
    "$(grep '^kelsit-cli: ' "$work/err")"
check_left extract "$work/copies"
check "extract: the source stays on the logger" "$size $sum" \
    "$(stat -c %s "$work/drive/S0000001/DRVX0001.rkm") $(cksum <"$work/drive/S0000001/DRVX0001.rkm")"

# The next run into the same destination replaces temp.bin and stores the copy.
"$cli" extract --logger-root "$work/drive" --to "$work/copies" >/dev/null 2>&1
check "extract again" "0 ${stem}.RKM" "$? $(ls -A "$work/copies" | xargs)"
check "extract again: the copy" "$sum" "$(cksum <"$work/copies/${stem}.RKM")"

[ "$failures" -eq 0 ] || exit 1
echo "stop signals: all checks passed"
