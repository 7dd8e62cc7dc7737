#!/usr/bin/env bash
# Install what is missing, build, and start kelsit: on the attached logger, or on
# a simulated logger drive when none is attached. Without a display, run the
# command-line demonstration instead: a simulated drive extracted and converted
# into ./demo-output/.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh

install_missing_packages
build_programs

cli=build/bin/kelsit-cli
drive=""
trap '[ -z "$drive" ] || rm -rf "$drive"' EXIT
trap 'exit 130' INT TERM

cli_demonstration() {
    drive="$(mktemp -d)"
    rm -rf demo-output
    local started
    started=$(date +%s.%N)

    echo
    echo "== 1. A simulated logger drive in $drive: its data files"
    "$cli" demo-drive "$drive" --seed 1
    echo
    echo "== 2. Extracting and converting them into ./demo-output/, deleting them from the drive"
    # The per-file console lines would only repeat the progress; problems still show.
    "$cli" extract --logger-root "$drive" --to demo-output --convert --delete-source 2> >(sed '/^File: /d' >&2)
    echo
    echo "== 3. Left on the logger's drive: its own schedule and state folders"
    (cd "$drive" && find . -mindepth 1 | sort)
    echo
    echo "== 4. Written into ./demo-output/: per recording its copy (.RKM) and five CSV files"
    ls -l demo-output/
    local rkm composite header
    rkm="$(ls demo-output/*_RKM.CSV | head -n 1)"
    composite="$(ls demo-output/*_COMPOSITE.CSV | head -n 1)"
    echo
    echo "== 5. $rkm: the header line and the first data points"
    head -n 4 "$rkm"
    echo
    echo "== 6. $composite: the column header line and the first on/off pairs"
    header=$(grep -n -m 1 '^Data Point On DC' "$composite" | cut -d: -f1)
    sed -n "${header},$((header + 4))p" "$composite"
    echo
    local recordings files bytes seconds
    recordings=$(find demo-output -name '*.RKM' | wc -l)
    files=$(find demo-output -type f | wc -l)
    bytes=$(find demo-output -type f -printf '%s\n' | awk '{ s += $1 } END { print s + 0 }')
    seconds=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
    echo "Demonstration done: $recordings recordings extracted, $files files written ($bytes bytes) in $seconds s, into ./demo-output/."
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display (DISPLAY and WAYLAND_DISPLAY are empty): running the command-line demonstration instead of kelsit."
    cli_demonstration
    exit 0
fi

if root=$("$cli" locate 2>/dev/null); then
    echo "RKM1 logger found at $root: starting kelsit (the recordings viewer: build/bin/kelsit-viewer)."
    exec build/bin/kelsit
fi

drive="$(mktemp -d "${TMPDIR:-/tmp}/kelsit-demo.XXXXXX")"
"$cli" demo-drive "$drive" --seed 1 >/dev/null
echo "No RKM1 logger attached: starting kelsit on a simulated logger drive in $drive (--logger-root)."
echo "(The calibration button follows EnableCal in ~/.config/Drovane Data Ltd./kelsit.conf.)"
echo "(The recordings viewer on the same drive: build/bin/kelsit-viewer --logger-root $drive)"
build/bin/kelsit --logger-root "$drive"
