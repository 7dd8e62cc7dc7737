#!/usr/bin/env bash
# kelsit-cli locate --logger-root and schedule show, on files made here.
set -euo pipefail
cli="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# locate: the given folder stands in for the logger, ahead of the real drives.
mkdir -p "$work/card copy/schedule"
out="$("$cli" locate --logger-root "$work/card copy")" || fail "locate exit status $?"
[ "$out" = "$work/card copy/" ] || fail "locate printed '$out'"
status=0; "$cli" locate --logger-root "$work/missing" 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "locate on a missing folder: status $status"

# The default schedule starting 2014-04-19 14:56:07, a green light, meter range 2.
sch="$work/card copy/schedule/sch1.bin"
{
    printf 'DRKS\x07\x4b\xe5\x1a\x80\x70\x00\x00\x88\x13\xe8\x03\x2d'
    printf '\x7f\x96\x98\x00\x3f\x42\x0f\x00\x64\x00\x64\x00\x3c\x00\x02'
    printf 'Line one\tend\x1b[32m'
    head -c 56 /dev/zero
} >"$sch"
[ "$(stat -c %s "$sch")" = 105 ] || fail "fixture is not 105 bytes"
expected='Schedule Start: 2014-04-19 14:56:07
Schedule End: 2014-04-19 22:56:07
Cycle Time(ms): 5000
Off Time(ms): 1000
Daily: no
Schedule Enabled: yes
Datalogger Enabled: yes
Station Series Number: 9999999
Chainage(meters): 999999
On Offset(ms): 100
Off Offset(ms): 100
Fast Acquisition Inteval(minutes): 60
Meter Range: +/-60V peak
Digital Filter Enabled: yes
Bluetooth Enabled: yes
Cycle Starts With On Time: no
Notes: Line one\x09end\x1B[32m'
out="$("$cli" schedule show "$sch")" || fail "schedule show exit status $?"
[ "$out" = "$expected" ] || { diff <(echo "$expected") <(echo "$out") >&2; fail "schedule show output"; }

check_failure() { # file, expected message
    local status=0 err
    err="$("$cli" schedule show "$1" 2>&1 >/dev/null)" || status=$?
    [ "$status" = 1 ] || fail "$1: status $status"
    [ "$err" = "$2" ] || fail "$1: message '$err'"
}
head -c 104 "$sch" >"$work/short.bin"
{ printf 'DRKT'; tail -c 101 "$sch"; } >"$work/foreign.bin"
check_failure "$work/short.bin" "kelsit-cli: Error reading file!
kelsit-cli: '$work/short.bin' is shorter than a schedule file (105 bytes)"
check_failure "$work/none.bin" "kelsit-cli: Error reading file!
kelsit-cli: cannot open '$work/none.bin': No such file or directory"
check_failure "$work/foreign.bin" "kelsit-cli: Invalid file!
kelsit-cli: '$work/foreign.bin' does not begin with DRKS: not a schedule file"
echo "ok"
