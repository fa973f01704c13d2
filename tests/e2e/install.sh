#!/usr/bin/env bash
# `cmake --install` puts the program and what a desktop needs to offer it
# (desktop entry, AppStream metadata, icons) where a Linux desktop looks.
# Usage: install.sh <the built quarzel program>; its folder is the build tree.
set -euo pipefail

build=$(dirname "$1")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "install: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
id=org.example.Quarzel

program=$prefix/bin/quarzel
[[ -x $program ]] || fail "no program at bin/quarzel"
# The version record, entry by entry, the empty ones included.
record=$(readelf -p .quarzel.version "$program" | sed -n 's/^ *\[ *[0-9a-f]*\]  //p')
expected='FixedFileVersion=0.0.0.54
FixedProductVersion=0.0.0.54
FixedFlags=PreRelease
StringFileInfo=040604E4
CompanyName=
FileDescription=
FileVersion=0.0.0.54
InternalName=
LegalCopyright=Copyright (C) the Quarzel authors
LegalTrademarks=
OriginalFilename=
ProductName=Quarzel
ProductVersion=1.0.0.0
Comments='
[[ $record == "$expected" ]] || fail "the program's version record is not as designed:
$record"
version=$(sed -n 's/^FileVersion=//p' <<<"$record")

desktop=$prefix/share/applications/$id.desktop
[[ -f $desktop ]] || fail "no desktop entry"
desktop-file-validate "$desktop" || fail "the desktop entry is not valid"
grep -qx 'Exec=quarzel' "$desktop" || fail "the desktop entry does not start quarzel"
grep -qx "Icon=$id" "$desktop" || fail "the desktop entry names another icon"
# The class GTK gives the program's windows (its program name "quarzel", capitalised).
grep -qx 'StartupWMClass=Quarzel' "$desktop" || fail "the desktop entry names another window class"

metainfo=$prefix/share/metainfo/$id.metainfo.xml
[[ -f $metainfo ]] || fail "no AppStream metadata"
appstreamcli validate --no-net "$metainfo" >/dev/null || {
  appstreamcli validate --no-net "$metainfo"
  fail "the AppStream metadata is not valid"
}
grep -q "<id>$id</id>" "$metainfo" || fail "the AppStream id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the AppStream metadata does not launch the desktop entry"
grep -q "<release version=\"$version\"" "$metainfo" ||
  fail "the AppStream metadata has no release $version, the program's version"

icons=$prefix/share/icons/hicolor
grep -q '<svg' "$icons/scalable/apps/$id.svg" || fail "no scalable icon"
for size in 48 128 256; do
  png=$icons/${size}x${size}/apps/$id.png
  [[ -f $png ]] || fail "no ${size}x${size} icon"
  [[ $(identify -format '%wx%h %m' "$png") == "${size}x${size} PNG" ]] ||
    fail "the ${size}x${size} icon is $(identify -format '%wx%h %m' "$png")"
done
for page in quarzel quarzel-report; do
  grep -q "^\.TH ${page^^} 1" "$prefix/share/man/man1/$page.1" 2>/dev/null || fail "no man page $page.1"
done
echo "install: program, man pages, desktop entry, AppStream metadata and icons are in place"
