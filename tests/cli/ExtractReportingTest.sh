#!/usr/bin/env bash
# What kelsit-cli extract tells the user: one line per finished file and a
# summary when standard output is no terminal, a progress line redrawn in place
# on a terminal, nothing with --quiet, and a warning when --open finds no xdg-open.
set -u
cli="$(realpath "$1")"
. "$(dirname "$0")/CheckHelpers.bash"

"$cli" demo-drive "$work/drive" --seed 4 >/dev/null
files=$(find "$work/drive" -name 'DRVX*.rkm' | wc -l)
cp -r "$work/drive" "$work/drive2"
cp -r "$work/drive" "$work/drive3"

out="$("$cli" extract --logger-root "$work/drive" --to "$work/out" --convert --delete-source 2>/dev/null)"
check "status" 0 $?
check "one line per file and a summary" $((files + 1)) "$(wc -l <<<"$out")"
check "file lines" "$files" "$(grep -cE "^\[[0-9]+/$files\] $work/drive/S[0-9]{7}/DRVX[0-9]{4}\.rkm -> $work/out/[0-9_]+\.RKM$" <<<"$out")"
check "last file line" "[$files/$files]" "$(sed -n "${files}p" <<<"$out" | cut -d' ' -f1)"
check "summary" yes "$(tail -n 1 <<<"$out" | grep -qE "^$files of $files recordings copied, $files converted, $files deleted from the logger, 0 failed, in [0-9]+\.[0-9] s$" && echo yes)"
for line in $(grep -o -- "-> .*" <<<"$out" | cut -c 4-); do
    [ -f "$line" ] || check "stored copy $line" exists missing
done

out="$("$cli" extract --quiet --logger-root "$work/drive2" --to "$work/quiet" 2>/dev/null)"
check "quiet status" 0 $?
check "quiet output" "" "$out"
check "quiet copies" "$files" "$(find "$work/quiet" -name '*.RKM' | wc -l)"

# On a terminal: the progress line, redrawn with a carriage return, then the summary.
rm -rf "$work/out"
command="$(printf '%q ' "$cli" extract --logger-root "$work/drive3" --to "$work/out")"
out="$(SHELL=/bin/bash script -qec "$command 2>/dev/null" /dev/null | sed 's/\x1b\[K//g' | tr '\r' '\n')"
check "progress line" yes "$(grep -qE "^File [0-9]+ of $files, [0-9.]+ MB of [0-9.]+ MB, [0-9.]+ MB/s" <<<"$out" && echo yes)"
check "no file lines on a terminal" 0 "$(grep -c -- ' -> ' <<<"$out")"
check "terminal summary" yes "$(grep -qE "^$files of $files recordings copied, 0 converted, 0 deleted from the logger, 0 failed" <<<"$out" && echo yes)"

# --open without xdg-open: a warning, and the run still counts.
mkdir -p "$work/bin"
PATH="$work/bin" "$cli" extract --quiet --open --logger-root "$work/drive3" --to "$work/open" 2>"$work/err" >/dev/null
check "no xdg-open" "0 kelsit-cli: warning: xdg-open not found (package xdg-utils): '$work/open/' not opened" "$? $(grep kelsit-cli "$work/err")"
printf '#!/bin/sh\necho "$1" >"%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-open"
PATH="$work/bin:/usr/bin:/bin" "$cli" extract --quiet --open --logger-root "$work/drive3" --to "$work/open" 2>/dev/null
for _ in $(seq 50); do [ -s "$work/opened" ] && break; sleep 0.1; done
check "xdg-open on the destination" "$work/open/" "$(cat "$work/opened" 2>/dev/null)"

[ "$failures" -eq 0 ] || exit 1
echo "extract reporting: all checks passed"
