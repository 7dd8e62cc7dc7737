#!/usr/bin/env bash
# docs/ARCHITECTURE.md is the map of the code: every folder of src/core (as
# `NAME/`) and every header of src/viewer and src/viewer/report (by its base
# name) must appear in it, so a new layer or viewer part cannot go unmentioned.
# Usage: ArchitectureCoverageTest.sh SOURCE_DIR [ARCHITECTURE_FILE]
set -u

source_dir=${1:?usage: ArchitectureCoverageTest.sh SOURCE_DIR [ARCHITECTURE_FILE]}
doc=${2:-$source_dir/docs/ARCHITECTURE.md}

if [[ ! -r $doc ]]; then
    echo "cannot read $doc" >&2
    exit 1
fi

missing=0
checked=0

for folder in "$source_dir"/src/core/*/; do
    name=$(basename "$folder")
    checked=$((checked + 1))
    if ! grep -qF "\`$name/\`" "$doc"; then
        echo "core folder not in $doc: \`$name/\`"
        missing=$((missing + 1))
    fi
done

for header in "$source_dir"/src/viewer/*.h "$source_dir"/src/viewer/report/*.h; do
    [[ -e $header ]] || continue
    name=$(basename "$header" .h)
    checked=$((checked + 1))
    if ! grep -qw -- "$name" "$doc"; then
        echo "viewer header not in $doc: $name (${header#"$source_dir"/})"
        missing=$((missing + 1))
    fi
done

# An empty tree would pass vacuously: the source folder must have been found.
if ((checked == 0)); then
    echo "no core folders or viewer headers under $source_dir" >&2
    exit 1
fi

if ((missing > 0)); then
    echo "$missing of $checked names missing from $doc"
    exit 1
fi
echo "all $checked core folders and viewer headers are in $doc"
