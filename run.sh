#!/usr/bin/env bash
# Install what is missing, build, and start kelsit: on the attached logger, or on
# a simulated logger drive when none is attached. Without a display, run the
# command-line demonstration instead: a simulated drive extracted and converted
# into ./demo-output/.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh

install_missing_packages
build_project

cli=build/bin/kelsit-cli
drive=""
trap '[ -z "$drive" ] || rm -rf "$drive"' EXIT
trap 'exit 130' INT TERM

cli_demonstration() {
    drive="$(mktemp -d)"
    rm -rf demo-output

    echo
    echo "== Writing a simulated logger drive into $drive"
    "$cli" demo-drive "$drive" --seed 1
    echo
    echo "== Extracting and converting it into ./demo-output/, deleting the sources"
    "$cli" extract --logger-root "$drive" --to demo-output --convert --delete-source
    echo
    echo "== Left on the logger's drive"
    (cd "$drive" && find . -mindepth 1 | sort)
    echo
    echo "== What it wrote"
    ls -l demo-output/
    echo
    echo "== First lines of a data point file"
    head -n 4 "$(ls demo-output/*_RKM.CSV | head -n 1)"
    echo
    echo "== First rows of a composite file"
    sed -n '30,33p' "$(ls demo-output/*_COMPOSITE.CSV | head -n 1)"
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display (DISPLAY and WAYLAND_DISPLAY are empty): running the command-line demonstration instead of kelsit."
    cli_demonstration
    exit 0
fi

if root=$("$cli" locate 2>/dev/null); then
    echo "RKM1 logger found at $root: starting kelsit."
    exec build/bin/kelsit
fi

drive="$(mktemp -d "${TMPDIR:-/tmp}/kelsit-demo.XXXXXX")"
"$cli" demo-drive "$drive" --seed 1 >/dev/null
echo "No RKM1 logger attached: starting kelsit on a simulated logger drive in $drive (--logger-root)."
echo "(The calibration button follows EnableCal in ~/.config/Drovane Data Ltd./kelsit.conf.)"
build/bin/kelsit --logger-root "$drive"
