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
# Walked as a crew walks a line: about 1 m/s, a two-minute stop at a test post
# ten minutes in and 20 seconds of poor protection half an hour in, which is
# all check finds.
"$cli" check --json "$work/a.rkm" >"$work/check.json"
check "check of the demo file" 3 $?
check "its findings and pace" "standing-still 2014-04-19T15:06:08.130Z within 3 m for 120 s
below-criterion 2014-04-19T15:26:07.390Z 20 cycles
1.0 m/s" "$(/usr/bin/python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))["recordings"][0]
for f in r["findings"]:
    print(f["kind"], f["from"], f["detail"].split(",")[0])
print("%.1f m/s" % (r["covered_m"] / (r["cycles"] - 120)))
' "$work/check.json")"

mkdir "$work/out"
out="$(TZ=UTC0 "$cli" convert --to "$work/out" "$work/a.rkm" 2>/dev/null)"
check "convert status" 0 $?
check "convert line" "$work/out/0000042_001500_20140419_145607.RKM" "$out"
check "outputs" 6 "$(ls "$work/out" | wc -l)"

out="$(TZ=XST-5:30 "$cli" convert --utc --extract-only --to "$work/out/" "$work/a.rkm" "$work/missing.rkm" 2>"$work/err")"
check "one failed" 1 $?
check "the reason, after the console line" "Couldn't copy source file to local.
$work/missing.rkm: No such file or directory
kelsit-cli: cannot convert '$work/missing.rkm': could not copy it into the destination (result -1)" \
    "$(tr -d '\r' <"$work/err")"
check "lines" "$work/out/0000042_001500_20140419_145607.RKM
$work/missing.rkm: failed (-1)" "$out"

# Several at once: one line per file in the order given, each naming the copy
# of its own file. All demo files share one name stem, so the copies take the
# variants _2 and _3; the same file twice is one copy.
"$cli" demo-file "$work/c.rkm" --seed 4 >/dev/null
"$cli" demo-file "$work/d.rkm" --seed 5 >/dev/null
for jobs in 1 2 3; do
  mkdir "$work/j$jobs"
  out="$(TZ=UTC0 "$cli" convert -j "$jobs" --to "$work/j$jobs" "$work/a.rkm" "$work/c.rkm" "$work/missing.rkm" \
        "$work/d.rkm" "$work/a.rkm" 2>/dev/null)"
  check "-j $jobs status" 1 $?
  check "-j $jobs line count" 5 "$(printf '%s\n' "$out" | wc -l)"
  check "-j $jobs failed line" "$work/missing.rkm: failed (-1)" "$(printf '%s\n' "$out" | sed -n 3p)"
  n=0
  for source in a c missing d a; do
    n=$((n + 1))
    [ "$source" = missing ] && continue
    copy="$(printf '%s\n' "$out" | sed -n ${n}p)"
    cmp -s "$copy" "$work/$source.rkm"
    check "-j $jobs line $n is the copy of $source" 0 $?
  done
  check "-j $jobs same file, same copy" "$(printf '%s\n' "$out" | sed -n 1p)" "$(printf '%s\n' "$out" | sed -n 5p)"
  check "-j $jobs files" 18 "$(ls "$work/j$jobs" | wc -l)"
  check "-j $jobs no temporary copy left" 0 "$(ls "$work/j$jobs" | grep -c '^temp')"
done
# With -j the names follow the order of the files, not which one is read
# first: a large first file and a small second one sharing its stem leave the
# same names and bytes as -j 1.
cp "$work/a.rkm" "$work/large.rkm"
for _ in $(seq 40); do tail -c +513 "$work/c.rkm" >>"$work/large.rkm"; done # records after the header
for jobs in 1 2; do
  mkdir "$work/order$jobs"
  out="$(TZ=UTC0 "$cli" convert -j "$jobs" --to "$work/order$jobs" "$work/large.rkm" "$work/d.rkm" 2>/dev/null)"
  check "order -j $jobs status" 0 $?
  check "order -j $jobs lines" "$work/order$jobs/0000042_001500_20140419_145607.RKM
$work/order$jobs/0000042_001500_20140419_145607_2.RKM" "$out"
done
check "order: -j 2 as -j 1" "" "$(diff -rq "$work/order1" "$work/order2" 2>&1 | sed "s|$work/order[12]/||g")"

"$cli" convert -j 0 --to "$work/out" "$work/a.rkm" >/dev/null 2>&1
check "-j 0" 2 $?
"$cli" convert --jobs=x --to "$work/out" "$work/a.rkm" >/dev/null 2>&1
check "--jobs=x" 2 $?
"$cli" convert --to "$work/out" "$work/a.rkm" -j >/dev/null 2>&1
check "-j without a number" 2 $?

"$cli" convert "$work/a.rkm" >/dev/null 2>&1
check "no --to" 2 $?
"$cli" convert --to "$work/out" >/dev/null 2>&1
check "no file" 2 $?
"$cli" convert --frobnicate --to "$work/out" "$work/a.rkm" >/dev/null 2>&1
check "unknown option" 2 $?
"$cli" convert --help | grep -q "^Usage: kelsit-cli convert"
check "help" 0 $?

exit $((failures > 0))
