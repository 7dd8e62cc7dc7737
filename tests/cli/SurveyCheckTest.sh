#!/usr/bin/env bash
# kelsit-cli check from the outside: the text, the JSON document (read back with
# Python's parser) and the exit statuses 0 pass, 3 fail, 1 unreadable, 2 usage.
set -u
cli="$1"
. "$(dirname "$0")/CheckHelpers.bash"
py=/usr/bin/python3

"$cli" demo-file "$work/good.rkm" >/dev/null
head -c 20000 "$work/good.rkm" >"$work/cut.rkm" # damaged: fails

# The demo's crew stops at a test post and crosses a short stretch of poor
# protection: a warning and a failing finding. Thresholds that allow both pass it.
out=$("$cli" check "$work/good.rkm")
check "the demo survey fails on its poor stretch" 3 $?
check "verdict line" "Verdict: fail (1 failing, 1 warning)" "$(tail -n 1 <<<"$out")"
check "a recording line" 1 "$(grep -c '^  .*good.rkm: series 0000042, chainage 1500.0-' <<<"$out")"
out=$("$cli" check --criterion=-0.7 --still-s 200 "$work/good.rkm")
check "a whole demo survey passes" 0 $?
check "passing verdict line" "Verdict: pass (0 failing, 0 warnings)" "$(tail -n 1 <<<"$out")"

out=$("$cli" check "$work/cut.rkm")
check "a damaged file fails" 3 $?
check "the finding line" 1 "$(grep -c '^0000042  .*  damaged  damaged at byte 19991: ' <<<"$out")"

# The criterion above every Off reading: every cycle misses it.
"$cli" check --json --criterion=-0.95 "$work/good.rkm" >"$work/check.json"
check "below the criterion fails" 3 $?
check "json" "fail -0.95 below-criterion 0.0 1500.0" "$($py -c '
import json, sys
d = json.load(open(sys.argv[1]))
r = d["recordings"][0]
f = r["findings"][0]
print(d["verdict"], d["criterion_v"], f["kind"], r["meets_m"], d["survey"][0]["chainage_from_m"])
' "$work/check.json")"
check "json finding fields" "kind from to from_chainage_m to_chainage_m detail" "$($py -c '
import json, sys
print(" ".join(json.load(open(sys.argv[1]))["recordings"][0]["findings"][0]))' "$work/check.json")"

# A receiver that lost 150 fixes after the survey: the first 100 are findings
# of their own, the other 50 one finding that counts them, in text and JSON
# (judged where the demo's stop and poor stretch are no findings).
"$cli" demo-file "$work/lost.rkm" >/dev/null
$py -c '
import struct, sys
with open(sys.argv[1], "ab") as f:
    for i in range(150):  # no valid solution, a second apart from 2014-04-20T09:06:40Z
        f.write(struct.pack("<BQiiHBBB", 3, 451300000000 + 1000 * i, 520000000, -14567890, 10, 12, 8, 0))
' "$work/lost.rkm"
out=$("$cli" check --criterion=-0.7 --still-s 200 "$work/lost.rkm")
check "lost fixes are warnings" 0 $?
# After the last accepted fix: each takes its chainage, and says so.
check "the first hundred" 100 "$(grep -c '^0000042  4535.3-4535.3 m  .*  rejected-fix  invalid; chainage of the nearest accepted fix$' <<<"$out")"
rest="and 50 more rejected fixes, first at 2014-04-20T09:08:20.000Z (4535.3 m), last at 2014-04-20T09:09:09.000Z (4535.3 m)"
check "one for the rest" "0000042  4535.3-4535.3 m  2014-04-20T09:08:20.000Z..2014-04-20T09:09:09.000Z  rejected-fix  $rest" \
    "$(grep -e ' more rejected fixes' <<<"$out")"
check "the verdict counts them all" "Verdict: pass (0 failing, 150 warnings)" "$(tail -n 1 <<<"$out")"
"$cli" check --json --criterion=-0.7 --still-s 200 "$work/lost.rkm" >"$work/lost.json"
check "json, the same" "101 100 rejected-fix 50 $rest" "$($py -c '
import json, sys
f = json.load(open(sys.argv[1]))["recordings"][0]["findings"]
print(len(f), sum(x["detail"].startswith("invalid") and "grouped" not in x for x in f), f[-1]["kind"], f[-1]["grouped"],
      f[-1]["detail"])
' "$work/lost.json")"

# Warnings of the readings, from thresholds the demo's reach: its Off (-0.910 to
# -0.760 V) below -0.7 V throughout is one overprotection run; On and Off
# within 1 V of each other and from -2 V up have no contact, and are not judged.
out=$("$cli" check --criterion=-0.7 --still-s 200 --overprotection-v=-0.7 "$work/good.rkm")
check "overprotection is a warning" 0 $?
check "its line" "0000042  1500.3-4535.3 m  2014-04-19T14:56:08.390Z..2014-04-19T15:48:41.390Z  overprotection  3154 cycles, Off down to -0.910 V; chainage of the nearest accepted fix" \
    "$(head -n 1 <<<"$out")"
"$cli" check --json --criterion=-0.7 --still-s 200 --dead-mv=1000 --no-contact-min-v=-2 "$work/good.rkm" >"$work/contact.json"
check "no contact is a warning" 0 $?
check "json, no contact" "pass no-contact 3154 cycles, On and Off within 1000 mV near -0.899 V; chainage of the nearest accepted fix 0.0" "$($py -c '
import json, sys
d = json.load(open(sys.argv[1]))
r = d["recordings"][0]
print(d["verdict"], " ".join(f["kind"] for f in r["findings"]), r["findings"][0]["detail"], r["meets_m"])
' "$work/contact.json")"
err=$("$cli" check --ac-hazard-v 0 "$work/good.rkm" 2>&1 >/dev/null)
check "--ac-hazard-v 0 is a usage error" "2 1" "$? $(grep -c -e "option '--ac-hazard-v': '0' is not from 0.1 to 1000" <<<"$err")"

"$cli" check "$work/good.rkm" "$work/missing.rkm" >/dev/null 2>&1
check "an unreadable file" 1 $?
"$cli" check --gps-gap-s=soon "$work/good.rkm" >/dev/null 2>&1
check "a threshold that is not a number" 2 $?
# A run of no cycles is no finding: 0 would report every cycle as one.
for option in --dead-cycles --below-cycles; do
    err=$("$cli" check "$option" 0 "$work/good.rkm" 2>&1 >/dev/null)
    check "$option 0 is a usage error" 2 $?
    check "$option 0 says why" 1 "$(grep -c -e "option '$option': '0' is not from 1 to 1000000" <<<"$err")"
done
"$cli" check --below-merge 0 --criterion=-0.7 --still-s 200 "$work/good.rkm" >/dev/null
check "--below-merge 0 joins no runs" 0 $?
check "help names the exit statuses" 1 "$("$cli" check --help | grep -c 'Exit status: 0 pass, 3 fail or empty, 1 error')"

# The last 30 s of the 64-bit clock: a cycle a second (On, then Off half a
# second later, the last Off at 2^64 - 1 ms), cycles 10 to 14 missing the
# criterion, no fixes. One second's steps there are no recording gaps, and the
# times, in the year 584556049, take ISO 8601's signed form.
$py - "$work/end.rkm" <<'PY'
import struct, sys
start = 2**64 - 1 - 29500
header = bytearray(511)
struct.pack_into('<BH', header, 4, 255, 111)  # file type, firmware 1.11
struct.pack_into('<IIQHH', header, 8, 42, 1500, start, 200, 1000)  # series, chainage, start, off, cycle
struct.pack_into('<I', header, 305, 8)  # cycle on first
data = b'\0' + header + struct.pack('<BQii', 2, start - 500, 3, -950)  # the off period it began in
for second in range(30):
    t = start + second * 1000
    data += struct.pack('<BQii', 2, t, 5, -1200)
    data += struct.pack('<BQii', 2, t + 500, 3, -600 if 10 <= second < 15 else -950)
open(sys.argv[1], 'wb').write(data)
PY
out=$("$cli" check "$work/end.rkm")
check "the end of the clock: below the criterion fails" 3 $?
check "the end of the clock: its one finding" \
    "0000042  ?-? m  +584556049-04-02T14:25:32.115Z..+584556049-04-02T14:25:36.115Z  below-criterion  5 cycles, Off up to -0.600 V" \
    "$(grep '^0000042 ' <<<"$out")"
"$cli" check --json "$work/end.rkm" >"$work/end.json"
check "the end of the clock: json times" \
    "below-criterion +584556049-04-02T14:25:32.115Z +584556049-04-02T14:25:36.115Z" "$($py -c '
import json, sys
for f in json.load(open(sys.argv[1]))["recordings"][0]["findings"]:
    print(f["kind"], f["from"], f["to"])' "$work/end.json")"

exit $((failures > 0))
