#!/usr/bin/env bash
# kelsit-cli demo-drive and extract from the outside: a simulated drive, its
# extraction with and without deleting, and the refused destinations.
set -u
cli="$1"
. "$(dirname "$0")/CheckHelpers.bash"
count() { find "$@" | wc -l; }

# The simulated drive: the logger's own folders, 2 or 3 data folders, both cycle orders.
"$cli" demo-drive "$work/drive" --seed 7 >/dev/null
check "demo-drive status" 0 $?
check "schedule file" 105 "$(stat -c %s "$work/drive/schedule/sch1.bin")"
check "state folder" yes "$([ -d "$work/drive/state" ] && echo yes)"
folders=$(count "$work/drive" -mindepth 1 -maxdepth 1 -name 'S[0-9][0-9][0-9][0-9][0-9][0-9][0-9]')
check "data folders" yes "$([ "$folders" -ge 2 ] && [ "$folders" -le 3 ] && echo yes)"
files=$(count "$work/drive" -path '*/S*/DRVX[0-9][0-9][0-9][0-9].rkm')
check "data files" yes "$([ "$files" -ge $((2 * folders)) ] && echo yes)"
"$cli" demo-drive "$work/same" --seed 7 >/dev/null
diff -r "$work/drive" "$work/same" >/dev/null
check "same seed, same drive" 0 $?
"$cli" demo-drive "$work/other" --seed 8 >/dev/null
diff -r "$work/drive" "$work/other" >/dev/null
check "other seed, other drive" 1 $?
"$cli" demo-drive "$work/drive" >/dev/null 2>&1
check "folder not empty" 1 $?

# Walked as a crew walks a line: about 1 m/s after a 90-second stop at the test
# post where each recording begins, each recording ending where the next one
# begins, one short stretch of poor protection on the drive. check finds that
# and nothing else: no uncovered stretch, no overlap.
"$cli" check --json --logger-root "$work/drive" >"$work/check.json"
check "check of the demo drive" 3 $?
check "its findings" "below-criterion 1, standing-still $files" "$(/usr/bin/python3 - "$work/check.json" <<'PY'
import collections, json, sys
d = json.load(open(sys.argv[1]))
kinds = collections.Counter(f["kind"] for r in d["recordings"] + d["survey"] for f in r["findings"])
print(", ".join(f"{kind} {count}" for kind, count in sorted(kinds.items())))
PY
)"
check "about 1 m/s" "1.0" "$(/usr/bin/python3 -c '
import json, sys
print(" ".join(sorted({"%.1f" % (r["covered_m"] / (r["cycles"] - 90)) for r in json.load(open(sys.argv[1]))["recordings"]})))
' "$work/check.json")"

# Extract only, keeping the sources.
"$cli" extract --logger-root "$work/drive" --to "$work/copies" >/dev/null 2>"$work/err"
check "extract status" 0 $?
check "copies" "$files" "$(count "$work/copies" -name '*.RKM')"
check "no CSV" 0 "$(count "$work/copies" -name '*.CSV')"
check "console lines" "$files" "$(grep -c "^File: $work/drive/S[0-9]*/DRVX[0-9]*\.rkm"$'\r$' "$work/err")"
diff -r "$work/drive" "$work/same" >/dev/null
check "drive untouched" 0 $?

# Extract and convert, deleting the sources: the data folders go, the logger's own stay.
"$cli" extract --logger-root "$work/same" --to "$work/out dir/" --convert --delete-source --utc >/dev/null 2>&1
check "convert status" 0 $?
for suffix in .RKM _HDR.CSV _RKM.CSV _WAV.CSV _GPS.CSV _COMPOSITE.CSV; do
    check "outputs *$suffix" "$files" "$(count "$work/out dir" -name "*$suffix")"
done
check "no temp.bin" 0 "$(count "$work/out dir" -name temp.bin)"
check "left on the drive" "sch1.bin schedule state" "$(cd "$work/same" && find . -mindepth 1 -printf '%f\n' | LC_ALL=C sort | xargs)"
# Cycle On First is the fifth field from the end (the notes hold commas).
check "both cycle orders" "0 1" "$(cat "$work/out dir"/*_HDR.CSV | awk -F, 'NR % 2 == 0 { print $(NF - 4) }' | sort -u | xargs)"

# Destinations on the logger's drive are refused, however they are spelled.
mkdir -p "$work/links"
ln -s ../drive "$work/links/drive"
for destination in "$work/drive" "$work/drive/sub" "$work/drive/../drive/x" "$work/links/drive/y"; do
    msg="$("$cli" extract --logger-root "$work/drive" --to "$destination" 2>&1)"
    check "refused $destination" "1 kelsit-cli: Can't extract files back to RKM1!" "$? $msg"
done
check "nothing made on the drive" 0 "$(count "$work/drive" -name sub -o -name x -o -name y)"

"$cli" extract --logger-root "$work/drive" >/dev/null 2>&1
check "no destination" 2 $?
"$cli" extract --logger-root "$work/missing" --to "$work/x" >/dev/null 2>&1
check "missing logger root" 2 $?

[ "$failures" -eq 0 ] || exit 1
echo "extract and demo-drive: all checks passed"
