#!/usr/bin/env bash
# Every number a command takes is read one way: plain decimals, the same in
# every locale; each threshold within a range that makes sense. Anything else
# is a usage error (status 2) that names the option, the word and the range.
set -u
cli="$(realpath "$1")"
. "$(dirname "$0")/CheckHelpers.bash"

"$cli" demo-file "$work/good.rkm" >/dev/null

# Refused: the first line of the message, literally.
while IFS='|' read -r name expected; do
    eval "words=(${name//@/$work})"
    err="$("$cli" "${words[@]}" 2>&1 >/dev/null)"
    check "$name" "2 $expected" "$? $(head -n 1 <<<"$err")"
done <<'CASES'
check --criterion=0x10 @|kelsit-cli: check: option '--criterion': '0x10' is not a plain decimal number from -10 to 10
check --criterion=1e-1 @|kelsit-cli: check: option '--criterion': '1e-1' is not a plain decimal number from -10 to 10
check --criterion " -0.9" @|kelsit-cli: check: option '--criterion': ' -0.9' is not a plain decimal number from -10 to 10
check --criterion=-0.9x @|kelsit-cli: check: option '--criterion': '-0.9x' is not a plain decimal number from -10 to 10
check --criterion=inf @|kelsit-cli: check: option '--criterion': 'inf' is not a plain decimal number from -10 to 10
check --criterion=+1 @|kelsit-cli: check: option '--criterion': '+1' is not a plain decimal number from -10 to 10
check --criterion=-10.5 @|kelsit-cli: check: option '--criterion': '-10.5' is not from -10 to 10
check --gap-min-s=1e300 @|kelsit-cli: check: option '--gap-min-s': '1e300' is not a plain decimal number from 0 to 3600
check --gap-min-s=-1 @|kelsit-cli: check: option '--gap-min-s': '-1' is not from 0 to 3600
check --gap-min-s=3600.1 @|kelsit-cli: check: option '--gap-min-s': '3600.1' is not from 0 to 3600
check --gap-cycles=0.5 @|kelsit-cli: check: option '--gap-cycles': '0.5' is not from 1 to 1000
check --gps-gap-s=-5 @|kelsit-cli: check: option '--gps-gap-s': '-5' is not from 1 to 86400
check --still-m=0 @|kelsit-cli: check: option '--still-m': '0' is not from 0.1 to 1000
check --still-s=86401 @|kelsit-cli: check: option '--still-s': '86401' is not from 1 to 86400
check --dead-mv=-10 @|kelsit-cli: check: option '--dead-mv': '-10' is not from 0 to 10000
check --spike-v=0 @|kelsit-cli: check: option '--spike-v': '0' is not from 0.001 to 100
check --spike-agree-v=-0.02 @|kelsit-cli: check: option '--spike-agree-v': '-0.02' is not from 0 to 100
check --coverage-gap-m=-5 @|kelsit-cli: check: option '--coverage-gap-m': '-5' is not from 0 to 100000
check --overlap-m=1e9 @|kelsit-cli: check: option '--overlap-m': '1e9' is not a plain decimal number from 0 to 100000
check --below-cycles=1000001 @|kelsit-cli: check: option '--below-cycles': '1000001' is not from 1 to 1000000
check --below-merge=-1 @|kelsit-cli: check: option '--below-merge': '-1' is not a whole number from 0 to 1000000
check --dead-cycles=0x10 @|kelsit-cli: check: option '--dead-cycles': '0x10' is not a whole number from 1 to 1000000
export --format kml --criterion=16 --to @ @/good.rkm|kelsit-cli: export: option '--criterion': '16' is not from -10 to 10
demo-file @/x.rkm --seed=+1|kelsit-cli: demo-file: option '--seed': '+1' is not a whole number from 0 up
demo-file @/x.rkm --seed " 1"|kelsit-cli: demo-file: option '--seed': ' 1' is not a whole number from 0 up
calibrate --all-ranges --source-mv=-0 --logger-root @|kelsit-cli: calibrate: --source-mv: '-0' is not from 0 to 250000
calibrate --all-ranges --source-mv=4e3 --logger-root @|kelsit-cli: calibrate: --source-mv: '4e3' is not from 0 to 250000
CASES

# Accepted: the survey is judged (0 pass, 3 fail), not refused. The demo file's
# poor stretch reaches -0.76 V: -0.7 V passes it, -0.95 V fails everywhere.
while IFS='|' read -r name expected; do
    eval "words=(${name//@/$work})"
    "$cli" "${words[@]}" >/dev/null 2>&1
    check "$name" "$expected" "$?"
done <<'CASES'
check --criterion=-0.7 @/good.rkm|0
check --criterion -0.95 @/good.rkm|3
check --criterion=-.7 @/good.rkm|0
check --criterion=10 @/good.rkm|0
check --criterion=-0.7 --gap-min-s=0 --gap-cycles=1 @/good.rkm|0
check --criterion=-0.7 --gap-min-s=3600 --gps-gap-s=86400 --still-s=1 --still-m=0.1 @/good.rkm|0
check --criterion=-0.7 --gps-gap-s=1 @/good.rkm|0
check --criterion=-0.7 --dead-mv=0 --spike-agree-v=0 --coverage-gap-m=0 --overlap-m=100000 @/good.rkm|0
check --dead-mv 10000 @/good.rkm|3
check --below-merge 0 --below-cycles 1000000 --dead-cycles=1 @/good.rkm|0
CASES

[ "$failures" -eq 0 ] || exit 1
echo "number options: all checks passed"
