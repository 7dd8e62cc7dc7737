#!/usr/bin/env bash
# convert and export refuse a destination on the logger's drive, as extract
# does: exit 1, nothing written, no source deleted.
set -u
cli="$1"
. "$(dirname "$0")/CheckHelpers.bash"
listing() { (cd "$1" && find . | LC_ALL=C sort | xargs); }

"$cli" demo-drive "$work/drive" --seed 3 >/dev/null
source_file="$(find "$work/drive" -name 'DRVX*.rkm' | LC_ALL=C sort | head -1)"
folder="$(dirname "$source_file")"
check "fixture" yes "$([ -f "$source_file" ] && echo yes)"
before="$(listing "$work/drive")"
mkdir -p "$work/links"
ln -s ../drive "$work/links/drive"

name="$(basename "$folder")"
for destination in "$folder" "$work/drive" "$work/drive/state/../$name" "$work/links/drive/$name/new"; do
    msg="$("$cli" convert --delete-source --logger-root "$work/drive" --to "$destination" "$source_file" 2>&1)"
    check "convert refused $destination" "1 kelsit-cli: Can't extract files back to RKM1!
kelsit-cli: '$destination/' lies on the logger's drive '$work/drive/'" "$? $msg"
    msg="$("$cli" export --format kml --logger-root "$work/drive" --to "$destination" "$source_file" 2>&1)"
    check "export refused $destination" "1 kelsit-cli: Can't extract files back to RKM1!
kelsit-cli: '$destination' lies on the logger's drive '$work/drive/'" "$? $msg"
done
check "drive untouched" "$before" "$(listing "$work/drive")"

# Beside the logger both go ahead, and convert deletes the source it stored.
mkdir "$work/copies" "$work/maps"
"$cli" export --format kml --logger-root "$work/drive" --to "$work/maps" "$source_file" >/dev/null
check "export beside the logger" 0 $?
check "one map" 1 "$(find "$work/maps" -name '*.kml' | wc -l)"
"$cli" convert --delete-source --logger-root "$work/drive" --to "$work/copies" "$source_file" >/dev/null
check "convert beside the logger" 0 $?
check "source deleted after its copy" no "$([ -e "$source_file" ] && echo yes || echo no)"
check "one stored copy" 1 "$(find "$work/copies" -name '*.RKM' | wc -l)"

"$cli" convert --logger-root "$work/missing" --to "$work/copies" "$source_file" >/dev/null 2>&1
check "convert, missing logger root" 2 $?
"$cli" export --format gpx --logger-root "$work/missing" --to "$work/maps" "$source_file" >/dev/null 2>&1
check "export, missing logger root" 2 $?

[ "$failures" = 0 ] && echo ok
exit "$failures"
