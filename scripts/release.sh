#!/usr/bin/env bash
# Makes the release of the current commit in artifacts/release/, from a clean
# checkout of it (what is not committed is not in it). V is the version of
# cmake/Version.cmake:
#
#   quarzel-V-windows-x86_64.zip   the 64-bit Windows programs (windows preset)
#   quarzel-V-windows-x86.zip      the 32-bit ones, which run on Windows XP too
#                                  (windows-xp preset)
#   quarzel_V_amd64.deb            the Debian package,
#   quarzel_V_amd64.buildinfo      and what it was built with
#   quarzel-V.tar.gz               the source, from which all of it is built
#   SHA256SUMS
#
# Each ZIP holds one folder quarzel-V/ with quarzel.exe and quarzel-report.exe,
# stripped, README.txt, LICENSE.txt and quarzel-report.schema.json. The same commit gives the same bytes in
# any folder at any time: every time in them is the commit's
# (SOURCE_DATE_EPOCH), and nothing else of the build's moment or place is kept.
#
#   scripts/release.sh [--check]
#
# --check builds the release twice, in two folders one after the other, and
# fails naming the files that differ (the second build is then kept in
# artifacts/release-again/ for diffoscope) unless both SHA256SUMS are the
# same. Then it unpacks each ZIP and runs its quarzel-report.exe --replay on a
# recorded processor under Wine against the golden report: the 32-bit one
# under 32-bit Wine where scripts/setup-wine32.sh set that up in build/wine32.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
usage() { echo "usage: release.sh [--check]" >&2; exit 2; }
check=false
case $# in
  0) ;;
  1) [[ $1 == --check ]] || usage; check=true ;;
  *) usage ;;
esac
start=$SECONDS
say() { printf 'release: %s (at %d s)\n' "$*" "$((SECONDS - start))"; }
fail() { echo "release: FAILED: $*" >&2; exit 1; }
scripts/setup.sh release

commit=$(git rev-parse HEAD)
[[ -z $(git status --porcelain --untracked-files=no) ]] ||
  say "the working tree has changes that are not committed; releasing ${commit:0:7} without them"
version=$(sed -n 's/^set(QUARZEL_VERSION \([0-9.]*\))$/\1/p' cmake/Version.cmake)
[[ -n $version ]] || fail "cmake/Version.cmake names no QUARZEL_VERSION"
name=quarzel-$version
# What Debian's tools and ours take as the time of everything made.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C.UTF-8
unset LANG LANGUAGE
umask 022

work=$(mktemp -d "${TMPDIR:-/tmp}/quarzel-release.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Runs a command with its output in a log of the build, shown when it fails.
quietly() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; fail "$* (the log's end above)"; }
}

# What the release says of itself agrees, in the source it is built from:
# one version, one licence.
check_source() {
  local source=$1 changelog licence
  changelog=$(dpkg-parsechangelog -l "$source/debian/changelog" -S Version)
  [[ $changelog == "$version" ]] ||
    fail "debian/changelog is at $changelog, cmake/Version.cmake at $version"
  grep -q "<release version=\"$version\"" "$source/data/org.example.Quarzel.metainfo.xml" ||
    fail "the AppStream metadata names no release $version"
  grep -qx '  <project_license>MIT</project_license>' \
    "$source/data/org.example.Quarzel.metainfo.xml" ||
    fail "the AppStream metadata's project_license is not MIT"
  # debian/copyright's Expat text, as plain text, is LICENSE's after its
  # title and copyright line; both name the same holders.
  licence=$(sed -n '/^License: Expat$/,/^$/{/^License: Expat$/d;/^$/d;s/^ //;s/^\.$//;p}' \
    "$source/debian/copyright")
  [[ $licence == "$(tail -n +5 "$source/LICENSE")" ]] ||
    fail "debian/copyright's Expat text is not LICENSE's"
  local holders
  holders=$(sed -n '/^Files: \*$/,/^$/s/^Copyright: //p' "$source/debian/copyright")
  [[ $(sed -n 3p "$source/LICENSE") == "Copyright (c) $holders" ]] ||
    fail "LICENSE's copyright line is not debian/copyright's ($holders)"
}

# One Windows ZIP: the preset's programs, stripped, and the two texts with
# Windows' line ends, in one folder, with the commit's time. The build's own
# files go to the folder $here.
windows_zip() {
  local source=$1 preset=$2 zip=$3
  local install=$here/install-$preset stage=$here/stage-$preset
  (cd "$source" && quietly "$here/$preset.log" \
    cmake --preset "$preset" -DQUARZEL_TESTS=OFF)
  (cd "$source" && quietly "$here/$preset-build.log" \
    cmake --build --preset "$preset" --target quarzel quarzel-report)
  quietly "$here/$preset-install.log" \
    cmake --install "$source/build/$preset" --prefix "$install" --strip
  mkdir -p "$stage/$name"
  cp "$install/bin/quarzel.exe" "$install/bin/quarzel-report.exe" \
    "$install/bin/quarzel-report.schema.json" "$stage/$name/"
  local text
  for text in README.txt LICENSE.txt; do
    sed 's/$/\r/' "$install/bin/$text" >"$stage/$name/$text"
  done
  chmod 0755 "$stage/$name" "$stage/$name"/*.exe
  chmod 0644 "$stage/$name"/*.txt "$stage/$name"/*.json
  touch -h -d "@$SOURCE_DATE_EPOCH" "$stage/$name" "$stage/$name"/*
  # -X: no owner or extra times; -D: no entry for the folder itself; the
  # files in sorted order.
  (cd "$stage" && LC_ALL=C zip -q -X -D -9 "$zip" $(LC_ALL=C ls -d "$name"/*))
}

# The Debian package from the source, without its unit tests (CI runs them on
# the same commit), its .buildinfo dated with the commit's time like the rest.
debian_package() {
  local source=$1 out=$2 arch
  mkdir "$here/debian"
  tar -x -z -C "$here/debian" -f "$out/$name.tar.gz"
  (cd "$here/debian/$name" &&
    quietly "$here/debian.log" env DEB_BUILD_OPTIONS="nocheck parallel=2" \
      dpkg-buildpackage -us -uc -b)
  arch=$(dpkg-architecture -q DEB_HOST_ARCH)
  cp "$here/debian/quarzel_${version}_$arch.deb" "$out/"
  sed "s/^Build-Date: .*/Build-Date: $(date -R -d "@$SOURCE_DATE_EPOCH")/" \
    "$here/debian/quarzel_${version}_$arch.buildinfo" >"$out/quarzel_${version}_$arch.buildinfo"
}

# The whole release into the empty folder OUT, built in the new folder HERE
# from the source tarball it ships.
build() {
  local out=$1 source
  here=$2
  mkdir "$here" "$here/source"
  git archive --format=tar --prefix="$name/" "$commit" | gzip -9 -n >"$out/$name.tar.gz"
  tar -x -z -C "$here/source" -f "$out/$name.tar.gz"
  source=$here/source/$name
  check_source "$source"
  say "building ${commit:0:7} as $name in $out"
  windows_zip "$source" windows "$out/$name-windows-x86_64.zip"
  say "made $name-windows-x86_64.zip"
  windows_zip "$source" windows-xp "$out/$name-windows-x86.zip"
  say "made $name-windows-x86.zip"
  debian_package "$source" "$out"
  say "made the Debian package"
  (cd "$out" && LC_ALL=C ls | grep -vx SHA256SUMS | xargs sha256sum >SHA256SUMS)
}

# A release that fails half way leaves nothing behind in artifacts/.
release=$root/artifacts/release
rm -rf "$release" "$root/artifacts/release-again"
mkdir "$work/release"
build "$work/release" "$work/first"
mkdir -p "$root/artifacts"
mv "$work/release" "$release"
(cd "$release" && ls -l --time-style=+ | sed 's/^/release: /' && cat SHA256SUMS)
$check || exit 0

again=$work/again
mkdir "$again"
build "$again" "$work/second-build"
if ! cmp -s "$release/SHA256SUMS" "$again/SHA256SUMS"; then
  cp -r "$again" "$root/artifacts/release-again"
  echo "release: two builds of ${commit:0:7} differ in:" >&2
  diff "$release/SHA256SUMS" "$again/SHA256SUMS" | sed -n 's/^< [0-9a-f]*  /  /p' >&2
  fail "not reproducible; diffoscope artifacts/release/FILE artifacts/release-again/FILE shows how"
fi
say "built twice, the same bytes"

# What is shipped runs: each ZIP's quarzel-report.exe on a recorded processor,
# its JSON against the schema in the same ZIP.
recording=pentium-iii-katmai.txt
mkdir "$work/recordings" "$work/golden"
cp "tests/fixtures/cpuid/$recording" "$work/recordings/"
cp "tests/tools/golden/$recording" "$work/golden/"
replay() {
  local zip=$1
  shift
  rm -rf "$work/unpacked"
  unzip -q "$release/$zip" -d "$work/unpacked"
  bash tests/tools/goldens.sh "$work/recordings" "$work/golden" \
    "$@" "$work/unpacked/$name/quarzel-report.exe" || fail "$zip's quarzel-report.exe"
  python3 tests/tools/json-report.py --schema "$work/unpacked/$name/quarzel-report.schema.json" \
    --recordings "$work/recordings" -- "$@" "$work/unpacked/$name/quarzel-report.exe" ||
    fail "$zip's quarzel-report.exe --json against the ZIP's schema"
  say "$zip: quarzel-report.exe gives the golden report, its JSON valid against the ZIP's schema"
}
replay "$name-windows-x86_64.zip" scripts/wine.sh build/release/wineprefix
if [[ -f build/wine32/ready ]]; then
  replay "$name-windows-x86.zip" scripts/wine32.sh build/wine32
else
  say "$name-windows-x86.zip: not run, 32-bit Wine is not set up here (scripts/setup-wine32.sh)"
fi
say "checked"
