#!/usr/bin/env bash
# Install what is missing, build, and start kelsit: on the attached logger, or on
# a demo drive when none is attached. Without a display, run the command-line
# demonstration instead: a sample logger data file converted into ./demo-output/.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh

install_missing_packages
build_project

cli=build/bin/kelsit-cli

has_command() {
    "$cli" --help 2>/dev/null | grep -qw -- "$1"
}

# Writes a simulated logger drive into folder $1; false when this build cannot.
make_demo_drive() {
    has_command demo-drive && "$cli" demo-drive "$1" >/dev/null
}

cli_demonstration() {
    local sample=build/demo/DRVX0001.rkm
    mkdir -p build/demo
    rm -rf demo-output
    mkdir -p demo-output

    echo
    echo "== Writing a sample data file"
    "$cli" demo-file "$sample" --seed 1
    echo
    echo "== Converting it into ./demo-output/"
    "$cli" convert --to demo-output/ "$sample"
    echo
    echo "== What it wrote"
    ls -l demo-output/
    echo
    echo "== First lines of the data point file"
    head -n 4 demo-output/*_RKM.CSV
    echo
    echo "== First rows of the composite file"
    sed -n '30,33p' demo-output/*_COMPOSITE.CSV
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

demo=$(mktemp -d "${TMPDIR:-/tmp}/kelsit-demo.XXXXXX")
trap 'rm -rf "$demo"' EXIT
trap 'exit 130' INT TERM
if make_demo_drive "$demo/RKM1"; then
    echo "No RKM1 logger attached: starting kelsit on a demo drive in $demo/RKM1 (--logger-root)."
else
    # Without the drive simulator: a stand-in drive holding one sample data file.
    mkdir -p "$demo/RKM1/schedule" "$demo/RKM1/state" "$demo/RKM1/S0000001"
    "$cli" demo-file "$demo/RKM1/S0000001/DRVX0001.rkm" --seed 1 >/dev/null
    echo "No RKM1 logger attached: starting kelsit on a stand-in drive in $demo/RKM1 (--logger-root)."
fi
echo "(The calibration button follows EnableCal in ~/.config/Drovane Data Ltd./kelsit.conf.)"
build/bin/kelsit --logger-root "$demo/RKM1"
