#!/usr/bin/env bash
# The README's way to a package, after ./run.sh: a build of the three programs
# alone, then cmake --install and cpack -G DEB. In its own folder (default
# build-programs), configured as run.sh configures build/, it builds kelsit,
# kelsit-viewer and kelsit-cli only, installs them into a temporary DESTDIR,
# makes the package, and checks that the man pages and the changelog, which
# only the build makes, are in both. Given a folder that a whole build already
# filled (CI passes build/), it first removes those generated files, so that the
# programs' build alone has to make them again.
# Usage: scripts/install-after-programs.sh [FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

folder=${1:-build-programs}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

install_missing_packages
cmake -S . -B "$folder" -G Ninja >/dev/null
rm -f "$folder"/packaging/*.gz
cmake --build "$folder" --target kelsit kelsit-viewer kelsit-cli

DESTDIR="$work/root" cmake --install "$folder" --prefix /usr >/dev/null
(cd "$folder" && cpack -G DEB -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/kelsit_*.deb)
dpkg-deb -c "$deb" | awk '{ print $NF }' >"$work/contents"

missing=0
for file in share/man/man1/kelsit.1.gz share/man/man1/kelsit-cli.1.gz share/man/man1/kelsit-viewer.1.gz \
    share/doc/kelsit/changelog.gz; do
    if ! gzip -t "$work/root/usr/$file" 2>/dev/null; then
        echo "cmake --install did not install $file" >&2
        missing=1
    fi
    if ! grep -qx "\./usr/$file" "$work/contents"; then
        echo "$(basename "$deb") holds no $file" >&2
        missing=1
    fi
done
[ $missing -eq 0 ] || exit 1
echo "installed and packaged after a build of the programs alone: $(basename "$deb")"
