#!/usr/bin/env bash
# kelsit-cli check --baseline: a survey judged against itself as the baseline
# has no polarisation shift anywhere, so it passes on the criterion alone and
# fails where the criterion is missed too (the demo's short poor stretch).
set -u
cli="$1"
. "$(dirname "$0")/CheckHelpers.bash"
py=/usr/bin/python3

"$cli" demo-file "$work/good.rkm" >/dev/null
mkdir "$work/native"
cp "$work/good.rkm" "$work/native/before.rkm"

out=$("$cli" check --baseline "$work/native" "$work/good.rkm")
check "the criterion missed on the poor stretch fails" 3 $?
check "verdict line" "Verdict: fail (1 failing, 3 warnings)" "$(tail -n 1 <<<"$out")"
check "the shift missed is a warning" 1 "$(grep -c '^0000042  .*  below-polarisation  [0-9]* cycles, shift up to ' <<<"$out")"
check "the criterion missed is a warning" 1 "$(grep -c '^0000042  .*  below-criterion  20 cycles, ' <<<"$out")"
check "neither met fails" 1 "$(grep -c '^0000042  .*  unprotected  20 cycles' <<<"$out")"
check "the rules" 1 "$(grep -c '^Recordings (criterion -0.850 V, or a shift of -0.100 V from the baseline):$' <<<"$out")"
check "the lengths" 2 "$(grep -c ', meets shift 0.0 m (0.0 %), either [0-9.]* m (99.3 %)$' <<<"$out")"

# Every Off misses -0.95 V and nothing is polarised: unprotected fails.
"$cli" check --json --criterion=-0.95 --baseline "$work/native/before.rkm" "$work/good.rkm" >"$work/check.json"
check "neither rule met fails" 3 $?
check "json" "fail -0.1 below-polarisation below-criterion unprotected standing-still True 0.0 0.0" "$($py -c '
import json, sys
d = json.load(open(sys.argv[1]))
r = d["recordings"][0]
s = d["survey"][0]
print(d["verdict"], d["polarisation_shift_v"], " ".join(f["kind"] for f in r["findings"]), r["baseline"],
      r["meets_polarisation_m"], s["protected_m"])
' "$work/check.json")"

"$cli" check --json "$work/good.rkm" >"$work/plain.json"
check "no baseline, no polarisation keys" "False" "$($py -c '
import json, sys
d = json.load(open(sys.argv[1]))
print("polarisation_shift_v" in d or "meets_polarisation_m" in d["recordings"][0])' "$work/plain.json")"

err=$("$cli" check --baseline "$work/missing.rkm" "$work/good.rkm" 2>&1 >/dev/null)
check "a baseline that cannot be read" 1 $?
check "says so" 1 "$(grep -c 'missing.rkm: cannot open: .*; not usable as a baseline$' <<<"$err")"
mkdir "$work/empty"
err=$("$cli" check --baseline "$work/empty" "$work/good.rkm" 2>&1 >/dev/null)
check "a baseline without recordings" 1 $?
check "says so too" 1 "$(grep -c 'empty: no recordings to use as a baseline$' <<<"$err")"
check "help states the rule" 1 "$("$cli" check --help | grep -c 'A place is protected when it meets either rule')"

exit $((failures > 0))
