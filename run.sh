#!/usr/bin/env bash
# Install what is missing, build, and start kelsit: on the attached logger, or on
# a demo drive when none is attached. Without a display, run the command-line
# demonstration instead.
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
    work=$(mktemp -d "${TMPDIR:-/tmp}/kelsit-demo.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    if ! make_demo_drive "$work/RKM1" || ! has_command extract; then
        echo "kelsit-cli has no demo-drive or extract command in this build: nothing more to show."
        return 0
    fi
    echo "Extracting and converting a demo logger drive into demo-output/:"
    rm -rf demo-output
    mkdir -p demo-output
    "$cli" extract --logger-root "$work/RKM1" --to demo-output/ --convert
    ls -l demo-output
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
if make_demo_drive "$demo/RKM1"; then
    echo "No RKM1 logger attached: starting kelsit on a demo drive in $demo/RKM1 (--logger-root)."
else
    mkdir -p "$demo/RKM1/schedule" "$demo/RKM1/state"
    echo "No RKM1 logger attached: starting kelsit on an empty stand-in drive in $demo/RKM1 (--logger-root)."
fi
echo "(The calibration button follows EnableCal in ~/.config/Drovane Data Ltd./kelsit.conf.)"
build/bin/kelsit --logger-root "$demo/RKM1"
