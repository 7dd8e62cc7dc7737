#!/usr/bin/env bash
# kelsit-cli convert and demo-file from the outside: output lines and exit statuses.
set -u
cli="$1"
. "$(dirname "$0")/CheckHelpers.bash"

"$cli" demo-file "$work/a.rkm" --seed 3 >/dev/null
check "demo-file status" 0 $?
"$cli" demo-file "$work/b.rkm" --seed 3 >/dev/null
cmp -s "$work/a.rkm" "$work/b.rkm"
check "same seed, same file" 0 $?

mkdir "$work/out"
out="$(TZ=UTC0 "$cli" convert --to "$work/out" "$work/a.rkm" 2>/dev/null)"
check "convert status" 0 $?
check "convert line" "$work/out/0000042_001500_20140419_145607.RKM" "$out"
check "outputs" 6 "$(ls "$work/out" | wc -l)"

out="$(TZ=XST-5:30 "$cli" convert --utc --extract-only --to "$work/out/" "$work/a.rkm" "$work/missing.rkm" 2>"$work/err")"
check "one failed" 1 $?
check "the reason, after the console line" "Couldn't copy source file to local.
$work/missing.rkm: No such file or directory" "$(tr -d '\r' <"$work/err")"
check "lines" "$work/out/0000042_001500_20140419_145607.RKM
$work/missing.rkm: failed (-1)" "$out"

"$cli" convert "$work/a.rkm" >/dev/null 2>&1
check "no --to" 2 $?
"$cli" convert --to "$work/out" >/dev/null 2>&1
check "no file" 2 $?
"$cli" convert --frobnicate --to "$work/out" "$work/a.rkm" >/dev/null 2>&1
check "unknown option" 2 $?
"$cli" convert --help | grep -q "^Usage: kelsit-cli convert"
check "help" 0 $?

exit $((failures > 0))
