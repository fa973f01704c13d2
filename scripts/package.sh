#!/usr/bin/env bash
# Builds the Debian package, source and binary, from a clean checkout of the
# current commit (what is not committed is not in it) and puts the .deb, its
# debug symbols, the source package (.dsc, .tar.xz), the .changes and the
# .buildinfo file under artifacts/.
# DEB_BUILD_OPTIONS passes through: with DEB_BUILD_OPTIONS=nocheck the unit
# tests are neither built nor run.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup.sh package

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
commit=$(git rev-parse --short HEAD)
[[ -z $(git status --porcelain --untracked-files=no) ]] ||
  echo "package: the working tree has changes that are not committed; building $commit without them"
mkdir "$work/quarzel"
git archive HEAD | tar -x -C "$work/quarzel"

cd "$work/quarzel"
dpkg-checkbuilddeps
echo "package: building $commit"
dpkg-buildpackage -us -uc -jauto

mkdir -p "$root/artifacts"
cd "$work"
version=$(dpkg-parsechangelog -l quarzel/debian/changelog -S Version)
changes=quarzel_${version}_$(dpkg-architecture -q DEB_HOST_ARCH).changes
# The .changes file names everything the build made.
mapfile -t files < <(sed -n '/^Files:/,/^[^ ]/s/^ [0-9a-f]\{32\} [0-9]* [^ ]* [^ ]* //p' "$changes")
files=("$changes" "${files[@]}")
cp "${files[@]}" "$root/artifacts/"
for file in "${files[@]}"; do echo "package: artifacts/$file"; done
