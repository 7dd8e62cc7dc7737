#!/usr/bin/env bash
# kelsit-cli schedule write and calibrate: the exact bytes each writes onto the
# logger, and what each refuses (a link, FIFO or linked folder in the way, a
# file that is no schedule, usage errors).
set -u
cli="$1"
. "$(dirname "$0")/CheckHelpers.bash"
hex() { od -An -tx1 -v "$1" | tr -d ' \n'; }
zeros() { printf '00%.0s' $(seq "$1"); }

mkdir -p "$work/drive/schedule" "$work/drive/state" "$work/outside"
printf 'keep' >"$work/outside/victim.bin"

# A schedule as the editor saves it: starts 2014-04-19 14:56:07, switches 0x2D,
# station 9999999, chainage 999999, meter range 2, a 17-byte note.
{
    printf 'DRKS\x07\x4b\xe5\x1a\x80\x70\x00\x00\x88\x13\xe8\x03\x2d'
    printf '\x7f\x96\x98\x00\x3f\x42\x0f\x00\x64\x00\x64\x00\x3c\x00\x02'
    printf 'Line one\tend\x1b[32m'
    head -c 56 /dev/zero
} >"$work/saved.bin"
expected="44524b53074be51a807000008813e8032d7f9698003f420f006400640"
expected+="03c00024c696e65206f6e650965 6e641b5b33326d$(zeros 56)"
expected="${expected// /}"
out="$("$cli" schedule write 2 "$work/saved.bin" --logger-root "$work/drive")"
check "schedule write status" 0 $?
check "schedule write prints the path" "$work/drive/schedule/sch2.bin" "$out"
check "sch2.bin bytes" "$expected" "$(hex "$work/drive/schedule/sch2.bin")"

# Spare bit 7 and reserved bytes set, off offset 1001 above the off time: the
# editor's save drops the extras and cuts the offset to 999, over a longer file.
{
    head -c 16 "$work/saved.bin"
    printf '\xad'
    head -c 27 "$work/saved.bin" | tail -c 10
    printf '\xe9\x03'
    head -c 93 "$work/saved.bin" | tail -c 64
    head -c 12 /dev/zero | tr '\0' 'Z'
} >"$work/odd.bin"
head -c 300 /dev/urandom >"$work/drive/schedule/sch0.bin"
"$cli" schedule write 0 "$work/odd.bin" --logger-root "$work/drive" >/dev/null
check "odd schedule status" 0 $?
check "sch0.bin normalised bytes" "${expected:0:54}e703${expected:58}" "$(hex "$work/drive/schedule/sch0.bin")"

# Numbers the editor refuses are refused here too (station series 0 to 9999999,
# chainage 0 to 999999), the first in the editor's order named; nothing is written.
numbers() { # series and chainage, four little-endian bytes each
    { head -c 17 "$work/saved.bin"; printf '%b%b' "$1" "$2"; tail -c 80 "$work/saved.bin"; } >"$work/far.bin"
}
while IFS='|' read -r series chainage message; do
    numbers "$series" "$chainage"
    msg="$("$cli" schedule write 7 "$work/far.bin" --logger-root "$work/drive" 2>&1 >/dev/null)"
    check "out of range: $message" "1 kelsit-cli: '$work/far.bin': $message: nothing written" "$? $msg"
done <<'CASES'
\xff\xff\xff\xff|\x3f\x42\x0f\x00|Station Series Number is 4294967295, not from 0 to 9999999
\x7f\x96\x98\x00|\xff\xff\xff\xff|Chainage(meters) is 4294967295, not from 0 to 999999
\x80\x96\x98\x00|\x40\x42\x0f\x00|Station Series Number is 10000000, not from 0 to 9999999
\x00\x00\x00\x00|\x40\x42\x0f\x00|Chainage(meters) is 1000000, not from 0 to 999999
CASES
check "nothing written for them" no "$([ -e "$work/drive/schedule/sch7.bin" ] && echo yes || echo no)"

# Refused schedule writes: exit 1, the editor's words and the reason naming the path.
refused() { # description, expected status and messages, command...
    local description="$1" expected="$2"
    shift 2
    local msg
    msg="$(timeout 20 "$@" 2>&1 >/dev/null)"
    check "$description" "$expected" "$? $msg"
}
ln -s "$work/outside/victim.bin" "$work/drive/schedule/sch3.bin"
refused "link to a file outside" "1 kelsit-cli: Error saving file!
kelsit-cli: '$work/drive/schedule/sch3.bin' is a symbolic link, not a regular file: nothing written" \
    "$cli" schedule write 3 "$work/saved.bin" --logger-root "$work/drive"
ln -s "$work/outside/new.bin" "$work/drive/schedule/sch4.bin"
refused "dangling link" "1 kelsit-cli: Error saving file!
kelsit-cli: '$work/drive/schedule/sch4.bin' is a symbolic link, not a regular file: nothing written" \
    "$cli" schedule write 4 "$work/saved.bin" --logger-root "$work/drive"
mkfifo "$work/drive/schedule/sch5.bin"
refused "FIFO, at once" "1 kelsit-cli: Error saving file!
kelsit-cli: '$work/drive/schedule/sch5.bin' is a FIFO, not a regular file: nothing written" \
    "$cli" schedule write 5 "$work/saved.bin" --logger-root "$work/drive"
{ printf 'DRKT'; tail -c 101 "$work/saved.bin"; } >"$work/foreign.bin"
refused "not a schedule" "1 kelsit-cli: Invalid file!
kelsit-cli: '$work/foreign.bin' does not begin with DRKS: not a schedule file" \
    "$cli" schedule write 6 "$work/foreign.bin" --logger-root "$work/drive"
check "nothing written for it" no "$([ -e "$work/drive/schedule/sch6.bin" ] && echo yes || echo no)"
mkdir -p "$work/linked/drive" "$work/linked/elsewhere"
ln -s ../elsewhere "$work/linked/drive/schedule"
refused "schedule folder is a link" "1 kelsit-cli: Error saving file!
kelsit-cli: '$work/linked/drive/schedule' is a symbolic link, not a folder: nothing written" \
    "$cli" schedule write 1 "$work/saved.bin" --logger-root "$work/linked/drive"
mkdir -p "$work/bare"
refused "no schedule folder" "1 kelsit-cli: Error saving file!
kelsit-cli: cannot open '$work/bare/schedule/sch1.bin': No such file or directory" \
    "$cli" schedule write 1 "$work/saved.bin" --logger-root "$work/bare"
check "outside untouched" "victim.bin:keep" "$(cd "$work/outside" && for f in *; do printf '%s:%s' "$f" "$(cat "$f")"; done)"
check "nothing through the linked folder" "" "$(ls -A "$work/linked/elsewhere")"
check "no folder made" "" "$(ls -A "$work/bare")"

for args in "8 $work/saved.bin" "x $work/saved.bin" "2" "2 $work/saved.bin extra"; do
    # shellcheck disable=SC2086
    "$cli" schedule write $args --logger-root "$work/drive" >/dev/null 2>&1
    check "schedule write usage: $args" 2 $?
done
"$cli" schedule write 2 "$work/saved.bin" --logger-root "$work/missing" >/dev/null 2>&1
check "schedule write, missing logger root" 2 $?

# calibrate: the five bytes of each choice (mode code, millivolts little-endian).
while read -r expected args; do
    # shellcheck disable=SC2086
    out="$("$cli" calibrate $args --logger-root "$work/drive")"
    check "calibrate $args status" 0 $?
    check "calibrate $args bytes" "$expected" "$(hex "$work/drive/state/recal.bin")"
done <<'CASES'
10a00f0000 --ac 6
20a00f0000 --dc 6
1101000000 --ac 20 --source-mv 1
21a00f0000 --dc 20
1200000100 --ac 60 --source-mv=65536
22a00f0000 --dc 60
13a00f0000 --ac 150
2390d00300 --dc 150 --source-mv 250000
01a00f0000 --all-ranges
0200000000 --all-ranges --with-ac --source-mv 0
CASES
check "calibrate prints the path and the tool's words" "$work/drive/state/recal.bin
Calibration file saved successfully.  Unplug RKM1 USB connection to initiate calibration." "$out"

for args in "" "--ac 6 --dc 6" "--all-ranges --ac 20" "--ac 7" "--dc" "--ac 6 --with-ac" \
    "--ac 6 --source-mv 250001" "--ac 6 --source-mv -1" "--ac 6 --source-mv 4k" "--all-ranges extra"; do
    # shellcheck disable=SC2086
    "$cli" calibrate $args --logger-root "$work/drive" >/dev/null 2>&1
    check "calibrate usage: [$args]" 2 $?
done
check "recal.bin kept from the last write" 0200000000 "$(hex "$work/drive/state/recal.bin")"

rm "$work/drive/state/recal.bin"
ln -s "$work/outside/made.bin" "$work/drive/state/recal.bin"
refused "calibrate through a dangling link" "1 kelsit-cli: Error saving file!
kelsit-cli: '$work/drive/state/recal.bin' is a symbolic link, not a regular file: nothing written" \
    "$cli" calibrate --all-ranges --logger-root "$work/drive"
mkdir -p "$work/linked/drive2"
ln -s ../elsewhere "$work/linked/drive2/state"
refused "state folder is a link" "1 kelsit-cli: Error saving file!
kelsit-cli: '$work/linked/drive2/state' is a symbolic link, not a folder: nothing written" \
    "$cli" calibrate --dc 6 --logger-root "$work/linked/drive2"
rm "$work/drive/state/recal.bin"
mkfifo "$work/drive/state/recal.bin"
refused "calibrate onto a FIFO, at once" "1 kelsit-cli: Error saving file!
kelsit-cli: '$work/drive/state/recal.bin' is a FIFO, not a regular file: nothing written" \
    "$cli" calibrate --ac 60 --logger-root "$work/drive"
check "outside still untouched" "victim.bin:keep" "$(cd "$work/outside" && for f in *; do printf '%s:%s' "$f" "$(cat "$f")"; done)"
check "linked folder still empty" "" "$(ls -A "$work/linked/elsewhere")"

# Both are in the usage text.
"$cli" --help | grep -q "schedule write SLOT FILE"
check "schedule write in --help" 0 $?
"$cli" --help | grep -q "calibrate (--all-ranges"
check "calibrate in --help" 0 $?

[ "$failures" = 0 ] && echo ok
exit "$failures"
