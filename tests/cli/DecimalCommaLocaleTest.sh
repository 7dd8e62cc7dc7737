#!/usr/bin/env bash
# kelsit-cli in a decimal-comma locale writes the same files as in C: the
# converter's CSV files and copy byte for byte, the tidy tables, KML and GPX
# byte for byte, the workbook's cells as openpyxl reads them.
set -u
cli="$1"
. "$(dirname "$0")/CheckHelpers.bash"
py=/usr/bin/python3 # Debian's, which has python3-openpyxl
german=de_DE.UTF-8

check "the $german locale is installed (./test.sh generates it)" yes \
    "$(locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8' && echo yes)"

"$cli" demo-file "$work/sample.rkm" --seed 7 >/dev/null
cells() { # the workbook's filled cells in its first 200 rows, one per line
    "$py" - "$1" <<'PY'
import sys, openpyxl
for sheet in openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets:
    for number, row in enumerate(sheet.iter_rows(max_row=200, values_only=True), 1):
        for column, value in enumerate(row, 1):
            if value is not None:
                print(sheet.title, number, column, repr(value))
PY
}
for locale in C "$german"; do
    out="$work/$locale"
    mkdir -p "$out/convert" "$out/export" "$out/xlsx"
    LANG=$locale LC_ALL=$locale TZ=UTC0 "$cli" convert --to "$out/convert" "$work/sample.rkm" >/dev/null
    check "convert in $locale" 0 $?
    for format in csv kml gpx; do
        LANG=$locale LC_ALL=$locale TZ=UTC0 "$cli" export --format $format --to "$out/export" "$work/sample.rkm" >/dev/null
        check "export $format in $locale" 0 $?
    done
    LANG=$locale LC_ALL=$locale TZ=UTC0 "$cli" export --format xlsx --to "$out/xlsx" "$work/sample.rkm" >/dev/null
    check "export xlsx in $locale" 0 $?
    cells "$out/xlsx/"*.xlsx >"$out/cells.txt"
    check "workbook read in $locale" 0 $?
done
check "converted files" 6 "$(ls "$work/C/convert" | wc -l)"
check "exported files" 6 "$(ls "$work/C/export" | wc -l)"
check "converted files alike" "" "$(diff -r "$work/C/convert" "$work/$german/convert" 2>&1)"
check "exports alike" "" "$(diff -r "$work/C/export" "$work/$german/export" 2>&1)"
check "workbook cells alike" "" "$(diff "$work/C/cells.txt" "$work/$german/cells.txt" 2>&1)"
check "firmware version as text" "Header 4 2 '1.11'" "$(grep '^Header 4 2 ' "$work/C/cells.txt")"

exit $((failures > 0))
