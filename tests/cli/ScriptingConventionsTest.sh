#!/usr/bin/env bash
# What scripts rely on: a failed write on standard output fails the command,
# every diagnostic names the file and the system's reason behind "kelsit-cli:",
# empty values and stray words are usage errors, text from files cannot drive
# a terminal, and the JSON outputs say what state each recording is in.
set -u
cli="$(realpath "$1")"
. "$(dirname "$0")/CheckHelpers.bash"
py=/usr/bin/python3

"$cli" demo-file "$work/sample.rkm" >/dev/null
size=$(stat -c %s "$work/sample.rkm")
head -c $((size - 3)) "$work/sample.rkm" >"$work/cut.rkm" # the last record cut short

# Standard output that cannot be written: status 1 and the reason.
while IFS='|' read -r words; do
    read -r -a argv <<<"${words//@/$work}"
    err="$("$cli" "${argv[@]}" 2>&1 >/dev/full)"
    check "$words into /dev/full" "1 kelsit-cli: write error on standard output: No space left on device" \
        "$? $(grep -v '^kelsit-cli: [^w]' <<<"$err")"
done <<'CASES'
--version
--help
list @/sample.rkm
check @/sample.rkm
check --criterion=-0.95 @/sample.rkm
check --json @/sample.rkm
list --json @/sample.rkm
info @/sample.rkm
info --json @/sample.rkm
demo-file @/again.rkm
schedule --help
CASES

# Usage errors: empty values, words after --help or --version, numbers that are not plain decimals.
while IFS='|' read -r name expected; do
    eval "words=($name)"
    err="$("$cli" "${words[@]}" 2>&1 >/dev/null)"
    check "$name" "2 $expected" "$? $(head -n 1 <<<"$err")"
done <<'CASES'
export --format kml --criterion "" --to /tmp x.rkm|kelsit-cli: export: option '--criterion' needs a value: --criterion VOLTS
export --format csv --delimiter= --to /tmp x.rkm|kelsit-cli: export: option '--delimiter' needs a value: --delimiter C
list --to ""|kelsit-cli: list: option '--to' needs a value: --to DEST
convert --to "" x.rkm|kelsit-cli: convert: option '--to' needs a value: --to DIR
export --format kml --criterion 0x10 --to /tmp x.rkm|kelsit-cli: export: option '--criterion': '0x10' is not a plain decimal number from -10 to 10
export --format kml --criterion 1e1 --to /tmp x.rkm|kelsit-cli: export: option '--criterion': '1e1' is not a plain decimal number from -10 to 10
export --format kml --criterion " -1" --to /tmp x.rkm|kelsit-cli: export: option '--criterion': ' -1' is not a plain decimal number from -10 to 10
demo-file x.rkm --seed 0x10|kelsit-cli: demo-file: option '--seed': '0x10' is not a whole number from 0 up
demo-file x.rkm --size-mb 0|kelsit-cli: demo-file: option '--size-mb': '0' is not from 1 to 100000
--help extract|kelsit-cli: unexpected argument 'extract' after '--help'
--version x|kelsit-cli: unexpected argument 'x' after '--version'
info --help x.rkm|kelsit-cli: info: unexpected argument 'x.rkm' after '--help'
list --version --json|kelsit-cli: list: unexpected argument '--json' after '--version'
CASES
mkdir "$work/maps"
"$cli" export --format kml --criterion=-0.9 --to "$work/maps" "$work/sample.rkm" >/dev/null
check "a plain negative criterion" 0 $?

# Diagnostics name the file and the reason, on standard error.
err="$("$cli" info "$work/cut.rkm" 2>&1 >/dev/null)"
check "info of a damaged file" "1 kelsit-cli: $work/cut.rkm: damaged at byte 204800: data point cut short" "$? $err"
err="$("$cli" info "$work/none.rkm" 2>&1 >/dev/null)"
check "info of a missing file" "1 kelsit-cli: $work/none.rkm: cannot open: No such file or directory" "$? $err"
out="$("$cli" list "$work/none.rkm" 2>/dev/null)"
check "list of a missing file" "1" "$(grep -c 'cannot open: No such file or directory' <<<"$out")"
mkdir "$work/csv"
err="$("$cli" convert --to "$work/csv" "$work/cut.rkm" 2>&1 >/dev/null | tr -d '\r')"
check "convert keeps the console line" 1 "$(grep -cE '^Error reading (datapoint|header)\.$' <<<"$err")"
check "convert names the file" 1 "$(grep -cE "^kelsit-cli: cannot convert '$work/cut.rkm': .* \(result -[0-9]+\)$" <<<"$err")"
mkdir "$work/full"
err="$( (ulimit -f 4; trap '' XFSZ; "$cli" export --format xlsx --to "$work/full" "$work/sample.rkm") 2>&1 >/dev/null)"
check "xlsx on a full disk" 1 $?
check "every line prefixed" 0 "$(grep -vc '^kelsit-cli: ' <<<"$err")"
check "the system's reason" 1 "$(grep -c "^kelsit-cli: cannot write '$work/full/.*\.xlsx': File too large" <<<"$err")"

# extract --quiet prints problems only: no line per data file.
"$cli" demo-drive "$work/drive" --seed 3 >/dev/null
err="$("$cli" extract --quiet --logger-root "$work/drive" --to "$work/out" 2>&1 >/dev/null)"
check "extract --quiet" "0 " "$? $err"

# Names with control characters are escaped on a terminal, kept for a pipe.
odd="$work/odd"$'\e[31m'".rkm"
odd_shown="$work/odd\\x1B[31m.rkm"
cp "$work/sample.rkm" "$odd"
# script -c hands the line to $SHELL, and only bash reads the $'...' that %q writes.
on_terminal() { SHELL=/bin/bash script -qec "$(printf '%q ' "$@")" /dev/null; }
# Some containers cannot give a command a terminal (no devpts mount).
if [ "$(on_terminal sh -c 'test -t 1 && echo tty' 2>/dev/null | tr -d '\r')" = tty ]; then
    check "info on a terminal" 1 "$(on_terminal "$cli" info "$odd" | grep -c 'odd\\x1B\[31m\.rkm')"
    check "list on a terminal" 1 "$(on_terminal "$cli" list "$odd" | grep -c 'odd\\x1B\[31m\.rkm')"
    check "no escape reaches the terminal" 0 "$(on_terminal "$cli" list "$odd" | grep -c $'\e\\[31m')"
    check "check on a terminal" "  $odd_shown: series 0000042" "$(on_terminal "$cli" check "$odd" | grep -o '^  .*: series [0-9]*')"
    check "no escape reaches the terminal from check" 0 "$(on_terminal "$cli" check "$odd" | grep -c $'\e\\[31m')"
else
    echo "SKIP: no pseudo-terminal here; the terminal escaping is not checked"
fi
check "a pipe gets the name" "$odd" "$("$cli" info "$odd" | head -n 1 | cut -c 28-)"
check "a pipe gets the name from check" "  $odd: series 0000042" "$("$cli" check "$odd" | grep -o '^  .*: series [0-9]*')"

# JSON: the state of each recording, and names that are not UTF-8 given back as bytes.
latin="$work/caf"$'\xe9'".rkm"
cp "$work/sample.rkm" "$latin"
"$cli" list --json "$work/sample.rkm" "$work/cut.rkm" "$latin" >"$work/list.json"
check "list --json states" "whole damaged whole" \
    "$($py -c 'import json,sys; print(*[r["state"] for r in json.load(open(sys.argv[1]))["recordings"]])' "$work/list.json")"
escaped="$($py -c 'import json,sys; print(json.load(open(sys.argv[1]))["recordings"][2]["file_escaped"])' "$work/list.json")"
check "file_escaped gives the bytes back" "$latin" "$(printf '%b' "$escaped")"
check "no file_escaped for UTF-8" "False" \
    "$($py -c 'import json,sys; print("file_escaped" in json.load(open(sys.argv[1]))["recordings"][0])' "$work/list.json")"
"$cli" check --json "$work/sample.rkm" "$latin" >"$work/check.json"
escaped="$($py -c 'import json,sys; print(json.load(open(sys.argv[1]))["recordings"][1]["file_escaped"])' "$work/check.json")"
check "check --json: file_escaped gives the bytes back" "$latin" "$(printf '%b' "$escaped")"
check "check --json: no file_escaped for UTF-8" "False" \
    "$($py -c 'import json,sys; print("file_escaped" in json.load(open(sys.argv[1]))["recordings"][0])' "$work/check.json")"
out="$("$cli" list --json 2>/dev/null)"
check "no logger: JSON with the reason" "1 [] Could not find RKM1 attached to system!" \
    "$? $($py -c 'import json,sys; d=json.loads(sys.argv[1]); print(d["recordings"], d["error"])' "$out")"
# Every command that needs the logger says the same when none is attached.
{ printf 'DRKS'; head -c 101 /dev/zero; } >"$work/blank-schedule.bin"
for command in "locate" "list" "check" "extract --to $work/out" "calibrate --all-ranges" \
    "schedule write 1 $work/blank-schedule.bin"; do
    # shellcheck disable=SC2086 # the words of the command line
    err="$("$cli" $command 2>&1 >"$work/stdout")"
    check "$command without a logger" "1 kelsit-cli: Could not find RKM1 attached to system!" "$? $err"
    check "$command without a logger prints nothing" "" "$(cat "$work/stdout")"
done
out="$("$cli" info --json "$work/cut.rkm" 2>/dev/null)"
check "info --json" "1 damaged -9 42 1500" \
    "$? $($py -c 'import json,sys; d=json.loads(sys.argv[1]); print(d["state"], d["damage"]["code"], d["header"]["Station Series"], d["header"]["Chainage(m)"])' "$out")"

# demo-file --size-mb: a file of about that size.
"$cli" demo-file --size-mb 3 "$work/big.rkm" >/dev/null
bytes=$(stat -c %s "$work/big.rkm")
check "demo-file --size-mb 3" yes "$([ "$bytes" -ge 3000000 ] && [ "$bytes" -lt 3100000 ] && echo yes)"

[ "$failures" -eq 0 ] || exit 1
echo "scripting conventions: all checks passed"
