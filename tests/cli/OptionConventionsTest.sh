#!/usr/bin/env bash
# Every kelsit-cli command follows the same option conventions: -h/--help and
# --version, the same words for a missing value and an unknown option, and
# diagnostics that begin with "kelsit-cli:" and give the system's reason.
set -u
cli="$(realpath "$1")"
. "$(dirname "$0")/CheckHelpers.bash"
version="$("$cli" --version)"
check "version line" yes "$([[ "$version" =~ ^kelsit-cli\ [0-9.]+$ ]] && echo yes)"

for command in convert extract locate schedule "schedule show" demo-drive demo-file list info export; do
    for help in -h --help; do
        out="$("$cli" $command $help 2>/dev/null)"
        check "$command $help status" 0 $?
        check "$command $help usage line" "Usage: kelsit-cli $command " "$(head -n 1 <<<"$out" | cut -c 1-$((19 + ${#command})))"
        check "$command $help lists --version" 1 "$(grep -c -- '--version' <<<"$out")"
    done
    out="$("$cli" $command --version 2>/dev/null)"
    check "$command --version" "0 $version" "$? $out"
    err="$("$cli" $command --frobnicate 2>&1 >/dev/null)"
    check "$command unknown option" "2 kelsit-cli: $command: unknown option '--frobnicate'
Try 'kelsit-cli $command --help' for more information." "$? $err"
    err="$("$cli" $command -x 2>&1 >/dev/null)"
    check "$command unknown short option" "2 kelsit-cli: $command: unknown option '-x'" "$? $(head -n 1 <<<"$err")"
done

# A value left out reads the same in every command, also when an option follows.
while IFS='|' read -r name expected; do
    read -r -a words <<<"$name"
    err="$("$cli" "${words[@]}" 2>&1 >/dev/null)"
    check "${words[*]}" "2 $expected" "$? $(head -n 1 <<<"$err")"
done <<'CASES'
convert --to|kelsit-cli: convert: option '--to' needs a value: --to DIR
convert a.rkm --to --utc|kelsit-cli: convert: option '--to' needs a value: --to DIR
extract --to|kelsit-cli: extract: option '--to' needs a value: --to DEST
extract --logger-root|kelsit-cli: extract: option '--logger-root' needs a value: --logger-root DIR
locate --logger-root|kelsit-cli: locate: option '--logger-root' needs a value: --logger-root DIR
demo-file x.rkm --seed|kelsit-cli: demo-file: option '--seed' needs a value: --seed N
demo-drive d --seed abc|kelsit-cli: demo-drive: option '--seed': 'abc' is not a whole number from 0 up
extract --convert=yes --to d|kelsit-cli: extract: option '--convert' takes no value
schedule list|kelsit-cli: schedule: unknown sub-command 'list'
schedule|kelsit-cli: schedule: no sub-command given
schedule show|kelsit-cli: schedule show: no schedule file given
CASES

# "--" lets an operand begin with a dash.
(cd "$work" && "$cli" demo-file -- -dash.rkm >/dev/null)
check "operand after --" "0 yes" "$? $([ -f "$work/-dash.rkm" ] && echo yes)"
"$cli" demo-file "$work/seeded.rkm" --seed=5 >/dev/null
check "--seed=N" 0 $?

# File diagnostics name the file and the system's reason.
err="$("$cli" demo-file "$work/no/such/x.rkm" 2>&1 >/dev/null)"
check "demo-file into a missing folder" "1 kelsit-cli: cannot write '$work/no/such/x.rkm': No such file or directory" "$? $err"
err="$("$cli" schedule show "$work/none.bin" 2>&1 >/dev/null)"
check "schedule show, missing file" "1 kelsit-cli: Error reading file!
kelsit-cli: cannot open '$work/none.bin': No such file or directory" "$? $err"
touch "$work/plain"
mkdir "$work/drive"
err="$("$cli" extract --logger-root "$work/drive" --to "$work/plain/sub" 2>&1 >/dev/null)"
check "extract into a file's path" "1 kelsit-cli: cannot make folder '$work/plain/sub': Not a directory" "$? $err"
err="$("$cli" nonsense 2>&1 >/dev/null)"
check "unknown command" "2 kelsit-cli: unknown command 'nonsense'
Try 'kelsit-cli --help' for more information." "$? $err"

[ "$failures" -eq 0 ] || exit 1
echo "option conventions: all checks passed"
