#!/usr/bin/env bash
# kelsit-cli list, info, export and convert --delete-source from the outside;
# the exports are read back with real readers (openpyxl, Python's csv and XML
# parsers).
set -u
cli="$1"
. "$(dirname "$0")/CheckHelpers.bash"
py=/usr/bin/python3 # Debian's, which has python3-openpyxl

"$cli" demo-drive "$work/drive" --seed 5 >/dev/null
files=$(find "$work/drive" -path '*/S*/DRVX*.rkm' | wc -l)

# The logger's files in the extraction's walk order, as a table and as JSON.
out="$("$cli" list --logger-root "$work/drive")"
check "list status" 0 $?
check "list rows" $((files + 1)) "$(wc -l <<<"$out")"
check "list header" "SERIES CHAINAGE START (UTC) DURATION CYCLES GPS FIRMWARE SIZE STATUS FILE" \
    "$(head -n 1 <<<"$out" | tr -s ' ')"
"$cli" list --logger-root "$work/drive" --json >"$work/list.json"
check "list --json status" 0 $?
check "json files in table order" "$(tail -n +2 <<<"$out" | awk '{print $NF}')" \
    "$($py -c 'import json,sys; [print(r["file"]) for r in json.load(open(sys.argv[1]))["recordings"]]' "$work/list.json")"

# A damaged copy: a stray type byte after the last record.
first="$(tail -n +2 <<<"$out" | head -n 1 | awk '{print $NF}')"
size=$(stat -c %s "$first")
mkdir "$work/damaged" "$work/out" "$work/csv" "$work/maps"
cp "$first" "$work/damaged/0000042_001500_20140419_145607.RKM"
damaged="$work/damaged/0000042_001500_20140419_145607.RKM"
printf '\x07' >>"$damaged"
out="$("$cli" list "$work/damaged")"
check "damaged list status" 1 $?
check "damaged status" "damaged at byte $size" "$(tail -n 1 <<<"$out" | grep -o 'damaged at byte [0-9]*')"
"$cli" list --json "$damaged" >"$work/damaged.json"
check "damaged json" "$size -11 unknown record type 7" \
    "$($py -c 'import json,sys; d=json.load(open(sys.argv[1]))["recordings"][0]["damage"]; print(d["offset"], d["code"], d["reason"])' "$work/damaged.json")"
cycles=$($py -c 'import json,sys; print(json.load(open(sys.argv[1]))["recordings"][0]["cycles"])' "$work/damaged.json")
fixes=$($py -c 'import json,sys; print(json.load(open(sys.argv[1]))["recordings"][0]["gps_fixes"])' "$work/damaged.json")

out="$("$cli" info "$damaged")"
check "info status" 1 $?
check "info state" "State damaged at byte $size: unknown record type 7 (converter result -11)" \
    "$(grep '^State' <<<"$out" | tr -s ' ')"
check "info cycles" "Cycles $cycles" "$(grep '^Cycles' <<<"$out" | tr -s ' ')"
check "info header fields" 26 "$(sed -n '/^Header$/,$p' <<<"$out" | grep -c '^  [A-Z]')"

# Firmware 1.10 (the header's bytes 6 and 7) is "1.10" in the text and, as a
# string, in the JSON document: the number 1.1 would lose its last digit.
"$cli" demo-file "$work/fw110.rkm" >/dev/null
printf '\x6e\x00' | dd of="$work/fw110.rkm" bs=1 seek=6 conv=notrunc status=none
check "info firmware 1.10" "RKM1 Firmware Version 1.10" \
    "$("$cli" info "$work/fw110.rkm" | grep 'RKM1 Firmware' | tr -s ' ' | sed 's/^ //')"
"$cli" info --json "$work/fw110.rkm" >"$work/fw110.json"
check "info --json firmware 1.10" "'1.10' '1.15'" "$($py -c '
import json, sys
h = json.load(open(sys.argv[1]))["header"]
print(repr(h["RKM1 Firmware Version"]), repr(h["TVX1 Firmware Version"]))' "$work/fw110.json")"

# Whether each file is already stored in a destination.
TZ=UTC0 "$cli" convert --to "$work/out" "$first" >/dev/null 2>&1
out="$(TZ=UTC0 "$cli" list --logger-root "$work/drive" --to "$work/out")"
check "stored yes" 1 "$(grep -c ' yes ' <<<"$out")"
check "stored no" $((files - 1)) "$(grep -c ' no ' <<<"$out")"
# At +05:30 that copy's UTC name is found only when list is told the names are UTC.
out="$(TZ=XST-5:30 "$cli" list --logger-root "$work/drive" --to "$work/out")"
check "stored, local names at +05:30" 0 "$(grep -c ' yes ' <<<"$out")"
out="$(TZ=XST-5:30 "$cli" list --logger-root "$work/drive" --to "$work/out" --utc)"
check "stored, --utc at +05:30" 1 "$(grep -c ' yes ' <<<"$out")"

# XLSX of the damaged file: what was read, dates as dates, numbers as numbers.
err="$("$cli" export --format xlsx --to "$work/out" "$damaged" 2>&1 >/dev/null)"
check "damaged export status" 1 $?
check "damaged export message" "kelsit-cli: $damaged: damaged at byte $size: unknown record type 7; exported the records before it" "$err"
xlsx="$work/out/0000042_001500_20140419_145607.xlsx"
check "xlsx read back" "['Header', 'Cycles', 'Waveform', 'GPS'] $cycles $fixes datetime float float True" "$($py - "$xlsx" <<'PY'
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
cycles = list(book["Cycles"].iter_rows(min_row=2, values_only=True))
gps = list(book["GPS"].iter_rows(min_row=2, values_only=True))
header = {row[0]: row[1] for row in book["Header"].iter_rows(min_row=2, values_only=True)}
print(book.sheetnames, len(cycles), len(gps), type(cycles[0][0]).__name__, type(cycles[0][1]).__name__,
      type(gps[0][1]).__name__, header["Damaged"].startswith("Source file damaged at byte"))
PY
)"

# Tidy CSV for a comma locale, read back with a strict CSV reader; the sample
# file's note holds a line break, quotes and a comma.
"$cli" demo-file "$work/sample.rkm" >/dev/null
TZ=UTC0 "$cli" export --format csv --delimiter ';' --decimal-comma --to "$work/csv" "$work/sample.rkm" >"$work/csv.out"
check "csv status" 0 $?
check "csv files" 4 "$(wc -l <"$work/csv.out")"
check "csv read back" "Sample survey
Pipeline section A, \"north\" leg|-1,2|2014-04-19T14:56:08.390Z|CRLF" "$($py - "$work/csv" <<'PY'
import csv, glob, sys
def rows(suffix):
    with open(glob.glob(sys.argv[1] + "/*" + suffix)[0], newline="", encoding="utf-8") as f:
        return list(csv.reader(f, delimiter=";", strict=True))
header = dict(rows("_tidy_header.csv")[1:])
cycles = rows("_tidy_cycles.csv")
raw = open(glob.glob(sys.argv[1] + "/*_tidy_cycles.csv")[0], "rb").read()
print(header["Notes"], cycles[1][1][:4], cycles[1][0], "CRLF" if raw.count(b"\r\n") == raw.count(b"\n") else "LF", sep="|")
PY
)"

# --time-style spreadsheet: the same UTC times without T and Z, which Python
# reads with the pattern a spreadsheet's date recognition takes.
mkdir "$work/csv-sheet"
TZ=UTC0 "$cli" export --format csv --time-style spreadsheet --to "$work/csv-sheet" "$work/sample.rkm" >/dev/null
check "csv spreadsheet times status" 0 $?
check "csv spreadsheet times" "2014-04-19T14:56:08.390000 2014-04-19T14:56:07.890000" "$($py - "$work/csv-sheet" <<'PY'
import csv, datetime, glob, sys
def rows(suffix):
    with open(glob.glob(sys.argv[1] + "/*" + suffix)[0], newline="", encoding="utf-8") as f:
        return list(csv.reader(f, strict=True))
read = lambda text: datetime.datetime.strptime(text, "%Y-%m-%d %H:%M:%S.%f").isoformat()
print(read(rows("_tidy_cycles.csv")[1][0]), read(dict(rows("_tidy_header.csv")[1:])["File Start Date(UTC)"]))
PY
)"
"$cli" export --format csv --time-style excel --to "$work/csv-sheet" "$work/sample.rkm" >/dev/null 2>&1
check "unknown time style" 2 $?

# KML and GPX parse as XML in their namespaces.
for format in kml gpx; do
    "$cli" export --format $format --criterion=-0.9 --to "$work/maps" "$work/sample.rkm" >/dev/null
    check "$format status" 0 $?
done
check "map files parse" "{http://www.opengis.net/kml/2.2}kml {http://www.topografix.com/GPX/1/1}gpx" "$($py - "$work/maps" <<'PY'
import glob, sys, xml.etree.ElementTree as ET
print(ET.parse(glob.glob(sys.argv[1] + "/*.kml")[0]).getroot().tag, ET.parse(glob.glob(sys.argv[1] + "/*.gpx")[0]).getroot().tag)
PY
)"
# Names of files that are not stored copies: local time unless --utc.
utcName="$(TZ=UTC0 "$cli" export --format gpx --to "$work/maps" "$work/sample.rkm")"
mkdir "$work/maps-local" "$work/maps-utc"
localName="$(TZ=XST-5:30 "$cli" export --format gpx --to "$work/maps-local" "$work/sample.rkm")"
check "export --utc at +05:30" "$(basename "$utcName")" \
    "$(basename "$(TZ=XST-5:30 "$cli" export --format gpx --utc --to "$work/maps-utc" "$work/sample.rkm")")"
check "export local name differs" yes "$([ "$(basename "$localName")" != "$(basename "$utcName")" ] && echo yes)"
# A negative criterion may follow its option as the next word, like any value.
mkdir "$work/maps-spaced"
"$cli" export --format kml --criterion -0.9 --to "$work/maps-spaced" "$work/sample.rkm" >/dev/null
check "criterion as the next word" 0 $?
check "same map either way" "" "$(diff -r "$work/maps" "$work/maps-spaced" 2>&1 | grep -v '\.gpx' )"
usage="$("$cli" export --help)"
check "export usage names --utc" 1 "$(head -n 1 <<<"$usage" | grep -c -- '\[--utc\]')"
check "no call for '=' before a negative criterion" 0 "$(grep -c "written with '='" <<<"$usage")"

# Different recordings that share a header's name: the later ones take _2, _3
# and say so; none overwrites what an earlier one wrote. The same file again
# keeps its name.
"$cli" demo-file "$work/seed2.rkm" --seed 2 >/dev/null
"$cli" demo-file "$work/seed3.rkm" --seed 3 >/dev/null
mkdir "$work/shared"
out="$(TZ=UTC0 "$cli" export --format gpx --to "$work/shared" "$work/sample.rkm" "$work/seed2.rkm" "$work/seed3.rkm" \
      "$work/sample.rkm" 2>"$work/shared.err")"
check "shared stem status" 0 $?
stem="$work/shared/0000042_001500_20140419_145607"
check "shared stem names" "$stem.gpx
$stem""_2.gpx
$stem""_3.gpx
$stem.gpx" "$out"
check "shared stem lines" "kelsit-cli: $work/seed2.rkm: another recording of this export has the name 0000042_001500_20140419_145607; this one is named 0000042_001500_20140419_145607_2
kelsit-cli: $work/seed3.rkm: another recording of this export has the name 0000042_001500_20140419_145607; this one is named 0000042_001500_20140419_145607_3" "$(cat "$work/shared.err")"
for n in 2 3; do # each file holds its own recording: the same bytes as its export alone
  mkdir "$work/alone$n"
  TZ=UTC0 "$cli" export --format gpx --to "$work/alone$n" "$work/seed$n.rkm" >/dev/null
  cmp -s "$stem""_$n.gpx" "$work/alone$n/0000042_001500_20140419_145607.gpx"
  check "shared stem _$n holds its own recording" 0 $?
done
cmp -s "$stem.gpx" "$stem""_2.gpx"
check "shared stem: different recordings, different files" 1 $?

# A full disk: an error and no file left behind.
mkdir "$work/full"
err="$( (ulimit -f 1; trap '' XFSZ; "$cli" export --format csv --to "$work/full" "$work/sample.rkm") 2>&1 >/dev/null)"
check "full disk status" 1 $?
check "full disk message" yes "$(grep -q "cannot write .*': File too large; nothing of it was kept" <<<"$err" && echo yes)"
check "full disk leaves nothing" 0 "$(ls -A "$work/full" | wc -l)"

# Usage errors.
"$cli" export --format pdf --to "$work/out" "$damaged" >/dev/null 2>&1
check "unknown format" 2 $?
"$cli" export --format csv --decimal-comma --delimiter , --to "$work/out" "$damaged" >/dev/null 2>&1
check "comma with decimal comma" 2 $?
"$cli" export --format kml --criterion volts --to "$work/out" "$damaged" >/dev/null 2>&1
check "bad criterion" 2 $?
"$cli" info >/dev/null 2>&1
check "info without file" 2 $?

# convert --delete-source: a source goes only after its copy is stored.
cp "$work/sample.rkm" "$work/s1.rkm"
TZ=UTC0 "$cli" convert --delete-source --to "$work/csv" "$work/s1.rkm" "$work/missing.rkm" >/dev/null 2>&1
check "delete-source status" 1 $?
check "converted source deleted" no "$([ -e "$work/s1.rkm" ] && echo yes || echo no)"
stored="$work/csv/0000042_001500_20140419_145607.RKM"
TZ=UTC0 "$cli" convert --delete-source --extract-only --to "$work/csv" "$stored" >/dev/null 2>&1
check "stored copy converted in place" 0 $?
check "stored copy kept" yes "$([ -e "$stored" ] && echo yes)"
cp "$work/sample.rkm" "$work/s2.rkm"
"$cli" convert --delete-source --to "$work/no-such-folder" "$work/s2.rkm" >/dev/null 2>&1
check "failed source kept" "1 yes" "$? $([ -e "$work/s2.rkm" ] && echo yes)"

exit $((failures > 0))
