#!/usr/bin/env bash
# Install what is missing, build, and run a demonstration: write a simulated
# logger drive in a temporary folder, extract and convert it into
# ./demo-output/ and list what it wrote.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh

install_missing_packages
build_project

cli=build/bin/kelsit-cli
drive="$(mktemp -d)"
trap 'rm -rf "$drive"' EXIT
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
