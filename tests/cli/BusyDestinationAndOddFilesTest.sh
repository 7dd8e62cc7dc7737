#!/usr/bin/env bash
# kelsit-cli against a destination that another extraction holds, and against
# FIFOs and device links named like the logger's files.
set -u
cli="$1"
. "$(dirname "$0")/CheckHelpers.bash"

"$cli" demo-drive "$work/drive" --seed 3 >/dev/null
cp -a "$work/drive" "$work/before"
mkdir -p "$work/dest"
file=$(find "$work/drive" -name 'DRVX*.rkm' | head -n 1)

# Another run holds the destination (flock(1) takes the same lock): both
# commands give up at once and touch nothing.
msg="$(flock "$work/dest/.kelsit.lock" timeout 20 "$cli" extract --logger-root "$work/drive" --to "$work/dest" \
    --convert --delete-source 2>&1 >/dev/null)"
check "extract into a busy destination" "1 kelsit-cli: destination is in use by another extraction" "$? $msg"
msg="$(flock "$work/dest/.kelsit.lock" timeout 20 "$cli" convert --to "$work/dest" "$file" 2>&1 >/dev/null)"
check "convert into a busy destination" "1 kelsit-cli: destination is in use by another extraction" "$? $msg"
check "destination untouched" "" "$(ls -A "$work/dest" | grep -v '^\.kelsit\.lock$')"
diff -r "$work/drive" "$work/before" >/dev/null
check "logger untouched" 0 $?

# A FIFO never hangs a command; a link to /dev/zero never fills the disk.
mkfifo "$work/sch1.bin"
timeout 20 "$cli" schedule show "$work/sch1.bin" >/dev/null 2>"$work/err"
status=$?
check "schedule show of a FIFO" "1 kelsit-cli: Error reading file! kelsit-cli: '$work/sch1.bin' is not a regular file" \
    "$status $(paste -sd' ' "$work/err")"
folder=$(dirname "$file")
mkfifo "$folder/DRVX9998.rkm"
ln -s /dev/zero "$folder/DRVX9999.rkm"
for odd in "$folder/DRVX9998.rkm" "$folder/DRVX9999.rkm"; do
    timeout 20 "$cli" convert --to "$work/dest" "$odd" >"$work/out" 2>"$work/err"
    status=$?
    check "convert of $(basename "$odd")" "1 $odd: failed (-1)" "$status $(cat "$work/out")"
    check "its reason" yes "$(grep -q "^Not a regular file: $odd"$'\r$' "$work/err" && echo yes)"
done
# extract stops at the odd file, names it, and leaves it and what follows.
timeout 60 "$cli" extract --logger-root "$work/drive" --to "$work/dest" --delete-source >/dev/null 2>"$work/err"
status=$?
check "extract with odd files fails" 1 "$status"
check "odd file named" yes "$(grep -Eq "^kelsit-cli: Failed to copy file $folder/DRVX999[89]\.rkm\(-1\)!$" "$work/err" && echo yes)"
check "odd files stay" "yes yes" "$([ -p "$folder/DRVX9998.rkm" ] && echo yes) $([ -L "$folder/DRVX9999.rkm" ] && echo yes)"
check "no runaway copy" yes "$([ "$(du -sk "$work/dest" | cut -f1)" -lt 10000 ] && echo yes)"

[ "$failures" -eq 0 ] || exit 1
echo "busy destination and odd files: all checks passed"
