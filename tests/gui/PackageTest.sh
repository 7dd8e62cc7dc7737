#!/usr/bin/env bash
# cmake --install puts the programs, the icon and the .desktop file in place, and
# cpack -G DEB makes a package that declares its Qt dependencies.
# Usage: PackageTest.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cmake --install "$build" --prefix "$work/usr" >/dev/null
for file in bin/kelsit bin/kelsit-cli share/applications/kelsit.desktop \
    share/icons/hicolor/scalable/apps/kelsit.svg; do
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
        share/icons/hicolor/scalable/apps/kelsit-viewer.svg share/icons/hicolor/48x48/apps/kelsit-viewer.png; do
        test -f "$work/usr/$file" || { echo "not installed: $file"; exit 1; }
    done
    viewer_desktop="$work/usr/share/applications/kelsit-viewer.desktop"
    grep -qx 'Exec=kelsit-viewer %F' "$viewer_desktop" && grep -qx 'Icon=kelsit-viewer' "$viewer_desktop"
    "$work/usr/bin/kelsit-viewer" --version | grep -qx 'kelsit-viewer 1.0.0.10'
fi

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
dpkg-deb -c "$deb" >"$work/contents"
grep -q './usr/bin/kelsit$' "$work/contents"
if [ -e "$build/bin/kelsit-viewer" ]; then
    grep -q './usr/bin/kelsit-viewer$' "$work/contents"
    grep -q './usr/share/applications/kelsit-viewer.desktop$' "$work/contents"
fi
echo "package checked: $(basename "$deb")"
