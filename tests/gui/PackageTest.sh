#!/usr/bin/env bash
# cmake --install puts the programs, the icon, the .desktop file, the AppStream
# metainfo, the MIME type, the man pages, the bash completion and the documents
# in place, and cpack -G DEB makes a package that declares its dependencies and
# describes itself in prose. Debian's own checkers pass them without an error
# or a warning: appstreamcli, desktop-file-validate, mandoc and lintian.
# Usage: PackageTest.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/usr" >/dev/null
for file in bin/kelsit bin/kelsit-cli share/applications/kelsit.desktop \
    share/icons/hicolor/scalable/apps/kelsit.svg share/metainfo/invalid.drovane.kelsit.metainfo.xml \
    share/man/man1/kelsit.1.gz share/man/man1/kelsit-cli.1.gz share/bash-completion/completions/kelsit-cli \
    share/doc/kelsit/copyright share/doc/kelsit/changelog.gz share/doc/kelsit/README.md; do
    test -f "$work/usr/$file" || { echo "not installed: $file"; exit 1; }
done
for size in 16 22 24 32 48 64 128 256; do
    png="$work/usr/share/icons/hicolor/${size}x${size}/apps/kelsit.png"
    test -f "$png" || { echo "not installed: $png"; exit 1; }
    # The PNG header's width field says the size the folder promises.
    width=$(od -An -tu1 -j16 -N4 "$png" | awk '{print $1*16777216 + $2*65536 + $3*256 + $4}')
    test "$width" = "$size" || { echo "$png is $width pixels wide"; exit 1; }
done
desktop="$work/usr/share/applications/kelsit.desktop"
grep -qx 'Exec=kelsit' "$desktop" && grep -qx 'Icon=kelsit' "$desktop" && grep -qx 'Type=Application' "$desktop"
"$work/usr/bin/kelsit" --version | grep -qx 'kelsit 1.0.0.10'

# The viewer: its program, .desktop entry and icon variant.
if [ -e "$build/bin/kelsit-viewer" ]; then
    for file in bin/kelsit-viewer share/applications/kelsit-viewer.desktop \
        share/icons/hicolor/scalable/apps/kelsit-viewer.svg share/icons/hicolor/48x48/apps/kelsit-viewer.png \
        share/metainfo/invalid.drovane.kelsit.viewer.metainfo.xml share/mime/packages/kelsit.xml; do
        test -f "$work/usr/$file" || { echo "not installed: $file"; exit 1; }
    done
    viewer_desktop="$work/usr/share/applications/kelsit-viewer.desktop"
    grep -qx 'Exec=kelsit-viewer %F' "$viewer_desktop" && grep -qx 'Icon=kelsit-viewer' "$viewer_desktop"
    "$work/usr/bin/kelsit-viewer" --version | grep -qx 'kelsit-viewer 1.0.0.10'
    # The recordings' MIME type: shared-mime-info takes the package file and
    # matches *.rkm in either case; the viewer's entry offers to open it.
    XDG_DATA_DIRS="$work/usr/share" update-mime-database "$work/usr/share/mime" 2>"$work/mime-errors"
    [ ! -s "$work/mime-errors" ] || { echo "update-mime-database: $(cat "$work/mime-errors")"; exit 1; }
    grep -qx '50:application/x-rkm1-recording:\*\.rkm' "$work/usr/share/mime/globs2" ||
        { echo "no *.rkm glob: $(cat "$work/usr/share/mime/globs2")"; exit 1; }
    grep -qx 'MimeType=application/x-rkm1-recording;' "$viewer_desktop" ||
        { echo "the viewer's .desktop file names no recording type"; exit 1; }
fi
# The .desktop files and the metainfo as the desktop's own tools read them.
for entry in "$work"/usr/share/applications/*.desktop; do
    out=$(desktop-file-validate "$entry" 2>&1) || { echo "$out"; exit 1; }
    ! grep -E 'error:|warning:|hint:' <<<"$out" || exit 1
done
for metainfo in "$work"/usr/share/metainfo/*.metainfo.xml; do
    out=$(appstreamcli validate --no-net "$metainfo" 2>&1) || { echo "$out"; exit 1; }
    ! grep -E '^[EW]: ' <<<"$out" || exit 1
done
# The man pages parse without a warning (their dates among them).
for page in "$work"/usr/share/man/man1/*.1.gz; do
    zcat "$page" | mandoc -Tlint -W warning || { echo "mandoc: $(basename "$page")"; exit 1; }
done
# bash-completion loads the completion by the command's name.
[ "$(bash -c '. "$1"; complete -p kelsit-cli' - "$work/usr/share/bash-completion/completions/kelsit-cli")" = \
    "complete -F _kelsit_cli kelsit-cli" ] || { echo "the completion does not complete kelsit-cli"; exit 1; }
# Documents: compressed where Debian wants it, the changelog naming this version.
for file in share/man/man1/kelsit.1.gz share/man/man1/kelsit-cli.1.gz share/doc/kelsit/changelog.gz; do
    gzip -t "$work/usr/$file" || { echo "not a gzip file: $file"; exit 1; }
done
zcat "$work/usr/share/doc/kelsit/changelog.gz" | head -n 1 | grep -q '^kelsit (1.0.0.10) ' ||
    { echo "the changelog does not start with this version"; exit 1; }
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    "$work/usr/share/doc/kelsit/copyright" || { echo "copyright is not in Debian's format"; exit 1; }
cmp -s "$work/usr/share/doc/kelsit/README.md" "$(dirname "$0")/../../README.md" || { echo "README differs"; exit 1; }
# Each man page names its program; kelsit-cli's lists exactly the commands of its --help.
zcat "$work/usr/share/man/man1/kelsit.1.gz" | grep -q '^\.TH KELSIT 1 ' || { echo "kelsit.1 has no title"; exit 1; }
zcat "$work/usr/share/man/man1/kelsit-cli.1.gz" | grep -q '^\.TH KELSIT-CLI 1 ' || { echo "kelsit-cli.1 has no title"; exit 1; }
zcat "$work/usr/share/man/man1/kelsit-viewer.1.gz" | grep -q '^\.TH KELSIT-VIEWER 1 ' || { echo "kelsit-viewer.1 has no title"; exit 1; }
# The viewer's settings file, as its FILES section tells it, holds what the
# viewer remembers (ViewerSettings): thresholds, IR drop and CSV style among them.
viewer_files=$(zcat "$work/usr/share/man/man1/kelsit-viewer.1.gz" | sed -n '/^\.SH FILES/,/^\.SH SEE/p' | tr -s ' \n' ' ')
for setting in "criterion" "check thresholds" "IR drop" "CSV style"; do
    grep -q "$setting" <<<"$viewer_files" || { echo "kelsit-viewer.1 FILES leaves out the $setting: $viewer_files"; exit 1; }
done
help_commands=$("$work/usr/bin/kelsit-cli" --help | awk '/^Commands:/ { f = 1; next } /^$/ { f = 0 } f && /^  [^ ]/ { print $1 }' | sort | xargs)
man_commands=$(zcat "$work/usr/share/man/man1/kelsit-cli.1.gz" |
    awk '/^\.SH/ { f = /COMMANDS/ } f && last == ".TP" && /^\.B / { print $2 } { last = $0 }' | sed 's/\\-/-/g' | sort | xargs)
[ -n "$help_commands" ] && [ "$help_commands" = "$man_commands" ] ||
    { echo "kelsit-cli.1 lists [$man_commands], --help lists [$help_commands]"; exit 1; }
# AppStream metainfo: well-formed, launching the installed .desktop file.
metainfo="$work/usr/share/metainfo/invalid.drovane.kelsit.metainfo.xml"
if command -v xmllint >/dev/null; then
    xmllint --noout "$metainfo" || { echo "metainfo is not well-formed XML"; exit 1; }
fi
grep -q '<component type="desktop-application">' "$metainfo" &&
    grep -q '<launchable type="desktop-id">kelsit.desktop</launchable>' "$metainfo" &&
    grep -q '<release version="1.0.0.10"' "$metainfo" || { echo "metainfo lacks its component, launchable or release"; exit 1; }

if ! command -v dpkg-shlibdeps >/dev/null; then
    echo "dpkg-shlibdeps missing: the package itself is not checked"
    exit 0
fi
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/kelsit_1.0.0.10_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins; do
    grep -q "$package" <<<"$depends" || { echo "the package does not depend on $package"; exit 1; }
done
[ "$(dpkg-deb -f "$deb" Recommends)" = "xdg-utils, bash-completion" ] ||
    { echo "the package does not recommend xdg-utils and bash-completion"; exit 1; }
# The description: the summary, then prose (no CMake list separators).
description=$(dpkg-deb -f "$deb" Description)
head -n 1 <<<"$description" | grep -qx 'RKM1 data logger utility: extraction, CSV conversion, schedules, calibration' ||
    { echo "description summary: $(head -n 1 <<<"$description")"; exit 1; }
! grep -q ';' <<<"$description" || { echo "description holds list separators: $description"; exit 1; }
grep -q 'Provides the desktop program kelsit, the recordings viewer kelsit-viewer, .* and the command-line program kelsit-cli, whose list, info and export commands' \
    <<<"$(tr -s ' \n' ' ' <<<"$description")" || { echo "description is not the prose: $description"; exit 1; }
# What the package, the metainfo and the changelog say covers the survey check,
# the report and the baseline comparison.
texts=("$description" "$(zcat "$work/usr/share/doc/kelsit/changelog.gz")")
for metainfo in "$work"/usr/share/metainfo/*.metainfo.xml; do texts+=("$(cat "$metainfo")"); done
for text in "${texts[@]}"; do
    for word in check report baseline; do
        grep -qi "$word" <<<"$text" || { echo "never mentions $word: $(head -n 3 <<<"$text")"; exit 1; }
    done
done
dpkg-deb -c "$deb" >"$work/contents"
grep -q './usr/bin/kelsit$' "$work/contents"
if [ -e "$build/bin/kelsit-viewer" ]; then
    grep -q './usr/bin/kelsit-viewer$' "$work/contents"
    grep -q './usr/share/man/man1/kelsit-viewer.1.gz$' "$work/contents"
    grep -q './usr/share/applications/kelsit-viewer.desktop$' "$work/contents"
    grep -q './usr/share/metainfo/invalid.drovane.kelsit.viewer.metainfo.xml$' "$work/contents"
    grep -q './usr/share/mime/packages/kelsit.xml$' "$work/contents"
fi
for file in usr/bin/kelsit usr/bin/kelsit-cli usr/share/metainfo/invalid.drovane.kelsit.metainfo.xml \
    usr/share/man/man1/kelsit-cli.1.gz usr/share/bash-completion/completions/kelsit-cli \
    usr/share/doc/kelsit/copyright usr/share/doc/kelsit/changelog.gz usr/share/doc/kelsit/README.md; do
    grep -q "\./$file\$" "$work/contents" || { echo "not in the package: $file"; exit 1; }
done
# lintian: no error or warning; and none of the notes on hardening or on the
# compiler's .comment section in the programs.
lintian --display-info "$deb" >"$work/lintian" 2>&1 || { cat "$work/lintian"; exit 1; }
! grep -E '^[EW]: |hardening-|binary-has-unneeded-section' "$work/lintian" || exit 1
echo "package checked: $(basename "$deb")"
