#!/usr/bin/env bash
# packaging_test.sh CASE SOURCE_ROOT BUILD_DIR CMAKE VERSION
#   installed: cmake --install into a temporary prefix; packaging/check_installed.sh passes
#   broken:    the same prefix with one fault at a time; the checker names each one
#   icons:     packaging/tools/draw_icon.py draws exactly the committed icons
# Exits 77 (skipped) when the validators are not installed.
set -u
case_name="$1" source_root="$2" build_dir="$3" cmake="$4" version="$5"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}
check="$source_root/packaging/check_installed.sh"

install_prefix() {
    for tool in desktop-file-validate appstreamcli man; do
        command -v "$tool" >/dev/null || { echo "SKIP: no $tool"; exit 77; }
    done
    "$cmake" --install "$build_dir" --prefix "$dir/prefix" >"$dir/install.log" 2>&1 ||
        fail "cmake --install: $(tail -3 "$dir/install.log")"
}

case "$case_name" in
installed)
    install_prefix
    "$check" "$dir/prefix" "$version" || fail "the installed desktop files"
    ;;
broken)
    install_prefix
    # fault | how it is made, in the copied prefix | what the checker says
    while IFS='|' read -r fault make expected; do
        rm -rf "$dir/broken" && cp -a "$dir/prefix" "$dir/broken"
        (cd "$dir/broken" && eval "$make") || fail "$fault: could not make the fault"
        out="$("$check" "$dir/broken" "$version")" && fail "$fault: the checker passed"
        echo "$out" | grep -q -- "$expected" || fail "$fault: expected '$expected' in: $out"
        [ "$(echo "$out" | grep -c '^FAIL')" -eq 1 ] || fail "$fault: more than one fault: $out"
        echo "ok: $fault"
    done <<'CASES'
desktop entry without Type|sed -i '/^Type=/d' share/applications/org.timberpaw.game.desktop|desktop-file-validate
desktop entry with an unknown category|sed -i 's/^Categories=.*/Categories=Gaem;/' share/applications/org.timberpaw.game.desktop|desktop-file-validate
metainfo without a summary|sed -i '/<summary>/d' share/metainfo/org.timberpaw.game.metainfo.xml|appstreamcli validate
metainfo of another version|sed -i 's/release version="[^"]*"/release version="0.0.0"/' share/metainfo/org.timberpaw.game.metainfo.xml|no release entry for version
64 px icon of the wrong size|cp share/icons/hicolor/48x48/apps/timberpaw.png share/icons/hicolor/64x64/apps/timberpaw.png|48 pixels wide, not 64
manual page missing|rm share/man/man6/timberpaw.6|no manual page
manual page with a broken request|printf '.TP\n.ZZ oops \\fB\n' >>share/man/man6/timberpaw.6|man --warnings
CASES
    ;;
icons)
    python3 "$source_root/packaging/tools/draw_icon.py" "$dir/icons" ||
        fail "packaging/tools/draw_icon.py failed"
    # PNGs are compared by their header and pixels: another zlib may pack the same pixels
    # into other bytes.
    for f in "$dir/icons"/*; do
        python3 - "$f" "$source_root/packaging/icons/$(basename "$f")" <<'PY' ||
import sys, zlib
def content(path):
    data = open(path, "rb").read()
    if not path.endswith(".png"):
        return data
    chunks, at = {}, 8
    while at < len(data):
        n = int.from_bytes(data[at:at + 4], "big")
        kind = data[at + 4:at + 8]
        chunks[kind] = chunks.get(kind, b"") + data[at + 8:at + 8 + n]
        at += 12 + n
    return chunks[b"IHDR"] + zlib.decompress(chunks[b"IDAT"])
try:
    sys.exit(0 if content(sys.argv[1]) == content(sys.argv[2]) else 1)
except (OSError, KeyError, zlib.error):
    sys.exit(1)
PY
            fail "packaging/icons/$(basename "$f") differs from what the script draws; run python3 packaging/tools/draw_icon.py"
    done
    [ "$(ls "$dir/icons" | wc -l)" -eq "$(ls "$source_root/packaging/icons" | wc -l)" ] ||
        fail "packaging/icons holds files the script does not draw"
    ;;
*) fail "unknown case $case_name" ;;
esac
echo "ok: $case_name"
