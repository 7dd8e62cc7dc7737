#!/usr/bin/env bash
# kelsit-cli check's verdict when there is nothing to judge (empty, exit 3) and
# when a recording or a folder cannot be read (error, exit 1, whatever else
# passed); the JSON document's schema key and a record for an unread file.
set -u
cli="$1"
. "$(dirname "$0")/CheckHelpers.bash"
py=/usr/bin/python3

# verdict, schema and each recording's keys, from a JSON document on stdin.
json_summary() {
    $py -c '
import json, sys
d = json.load(sys.stdin)
print(d["schema"], d["verdict"], ";".join(",".join(r) for r in d["recordings"]), d["unreadable_folders"])'
}

"$cli" demo-file "$work/good.rkm" >/dev/null
# Thresholds under which the demo's stop and poor stretch are no findings.
passing=(--criterion=-0.7 --still-s 200)
head -c 512 "$work/good.rkm" >"$work/header.rkm" # a header and no cycles
: >"$work/empty.rkm"                             # what the logger leaves on power loss
mkdir "$work/none" "$work/csv"
echo "a,b" >"$work/csv/0000042_001500_20140419_145607_HDR.CSV"

for folder in none csv; do
    out=$("$cli" check "$work/$folder")
    check "$folder: nothing judged is not a pass" 3 $?
    check "$folder: says so" "Verdict: empty (0 failing, 0 warnings); no recordings" "$(tail -n 1 <<<"$out")"
done
out=$("$cli" check "$work/header.rkm")
check "a header and no cycles" 3 $?
check "names the file" "Verdict: empty (0 failing, 0 warnings); no cycles in $work/header.rkm" "$(tail -n 1 <<<"$out")"
out=$("$cli" check --json "$work/none")
check "empty in JSON" 3 $?
check "empty JSON document" "1 empty  []" "$(json_summary <<<"$out")"

# The logger after extract --delete-source holds no recordings.
"$cli" demo-drive "$work/drive" >/dev/null
"$cli" extract --logger-root "$work/drive" --to "$work/none" --delete-source >/dev/null 2>&1
out=$("$cli" check --logger-root "$work/drive")
check "an emptied logger" 3 $?
check "an emptied logger says so" "Verdict: empty (0 failing, 0 warnings); no recordings" "$(tail -n 1 <<<"$out")"

# A file that cannot be judged is an error, beside a pass too.
for file in missing empty; do
    out=$("$cli" check --json "$work/$file.rkm" 2>/dev/null)
    check "$file file" 1 $?
    check "$file file: error, with its error and no findings" "1 error file,error,findings []" \
        "$(json_summary <<<"$out")"
done
out=$("$cli" check "${passing[@]}" "$work/good.rkm" "$work/empty.rkm" 2>"$work/err")
check "an empty file beside a pass" 1 $?
check "the verdict" "Verdict: error (0 failing, 0 warnings); a file could not be judged" "$(tail -n 1 <<<"$out")"
check "the file named" "kelsit-cli: $work/empty.rkm: damaged at byte 0: empty file; not judged" "$(cat "$work/err")"
check "help names the verdicts" 1 "$("$cli" check --help | grep -c 'or error (a file or folder could not be read)')"

# A subfolder the user may not read, holding a failing recording, is an error
# named by check and list alike. Root reads every folder: it runs without the
# capabilities that let it.
mkdir -p "$work/survey/locked"
cp "$work/good.rkm" "$work/survey/good.rkm"
head -c 20000 "$work/good.rkm" >"$work/survey/locked/cut.rkm" # damaged: fails
chmod 000 "$work/survey/locked"
ordinary() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --bounding-set=-dac_override,-dac_read_search -- "$@"
    else
        "$@"
    fi
}
if ! ordinary ls "$work/survey/locked" >/dev/null 2>&1; then
    out=$(ordinary "$cli" check "${passing[@]}" "$work/survey" 2>"$work/err")
    check "check over an unreadable folder" 1 $?
    check "its verdict" "Verdict: error (0 failing, 0 warnings); a folder could not be read" "$(tail -n 1 <<<"$out")"
    check "names the folder" "kelsit-cli: cannot read folder '$work/survey/locked'" "$(cat "$work/err")"
    out=$(ordinary "$cli" check --json "$work/survey" 2>/dev/null)
    check "in JSON" "1 error file,station_series,direction,direction_basis,chainage_basis,chainage_from_m,chainage_to_m,cycles,covered_m,meets_m,min_off_v,mean_off_v,max_off_v,mean_ir_drop_v,findings ['$work/survey/locked']" \
        "$(json_summary <<<"$out")"
    ordinary "$cli" list "$work/survey" >/dev/null 2>"$work/err"
    check "list over it" 1 $?
    check "list names it" "kelsit-cli: cannot read folder '$work/survey/locked'" "$(cat "$work/err")"
else
    echo "SKIP: this user reads a folder without read permission (setpriv could not drop the capabilities)"
fi
chmod 755 "$work/survey/locked"

exit $((failures > 0))
