#!/usr/bin/env bash
# check_installed.sh PREFIX VERSION: the desktop files of an installed game under PREFIX (a
# cmake --install prefix, or /usr after the Debian package): the menu entry passes
# desktop-file-validate and starts timberpaw, the AppStream metainfo passes
# appstreamcli validate --no-net and has a release entry for VERSION, every icon size is there
# at its size, and the manual page timberpaw(6) formats without a warning. Prints one line per
# fault and exits 1, or "ok: ..." and 0.
set -u
prefix="$1" version="$2"
app_id=org.timberpaw.game
faults=0
fault() {
    echo "FAIL: $*"
    faults=$((faults + 1))
}
png_width() {
    od -An -j16 -N4 -tu1 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }'
}

desktop="$prefix/share/applications/$app_id.desktop"
if [ ! -f "$desktop" ]; then
    fault "no desktop entry $desktop"
else
    out="$(desktop-file-validate "$desktop" 2>&1)" && [ -z "$out" ] ||
        fault "desktop-file-validate $desktop: $out"
    grep -qx 'Exec=timberpaw' "$desktop" || fault "$desktop does not start timberpaw"
    grep -qx 'Icon=timberpaw' "$desktop" || fault "$desktop does not show the timberpaw icon"
fi

metainfo="$prefix/share/metainfo/$app_id.metainfo.xml"
if [ ! -f "$metainfo" ]; then
    fault "no metainfo $metainfo"
else
    out="$(appstreamcli validate --no-net "$metainfo" 2>&1)" ||
        fault "appstreamcli validate --no-net $metainfo: $out"
    grep -q "<release version=\"$version\"" "$metainfo" ||
        fault "$metainfo has no release entry for version $version"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fault "$metainfo does not launch $app_id.desktop"
fi

for size in 48 64 128 256 512; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/timberpaw.png"
    if [ ! -f "$icon" ]; then
        fault "no icon $icon"
    elif [ "$(head -c 8 "$icon" | od -An -tx1 | tr -d ' ')" != 89504e470d0a1a0a ]; then
        fault "$icon is not a PNG"
    elif [ "$(png_width "$icon")" != "$size" ]; then
        fault "$icon is $(png_width "$icon") pixels wide, not $size"
    fi
done
svg="$prefix/share/icons/hicolor/scalable/apps/timberpaw.svg"
grep -q '<svg' "$svg" 2>/dev/null || fault "no scalable icon $svg"

# Minimal systems may be set to leave out /usr/share/man when they install a package.
page="$prefix/share/man/man6/timberpaw.6"
if [ -d "$prefix/share/man/man6" ] || [ "$prefix" != /usr ]; then
    if [ ! -f "$page" ]; then
        fault "no manual page $page"
    else
        out="$(man --warnings -l "$page" 2>&1 >/dev/null)" && [ -z "$out" ] ||
            fault "man --warnings -l $page: $out"
        grep -q "^\.TH TIMBERPAW 6 .*\"Timberpaw $version\"" "$page" ||
            fault "$page is not the page of version $version"
    fi
fi

[ "$faults" -eq 0 ] || exit 1
echo "ok: desktop entry, metainfo, icons and manual page under $prefix"
