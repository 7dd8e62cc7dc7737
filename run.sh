#!/usr/bin/env bash
# Install what is missing, build, and run a demonstration: write a sample
# logger data file, convert it into ./demo-output/ and list what it wrote.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/common.sh

install_missing_packages
build_project

cli=build/bin/kelsit-cli
sample=build/demo/DRVX0001.rkm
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
