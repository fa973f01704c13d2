#!/usr/bin/env bash
# The Debian package, the way a user gets it: builds it from a clean checkout
# (scripts/package.sh), checks it with lintian (source and binary), installs
# it with apt-get, runs its tests (debian/tests) against the installed
# programs with autopkgtest, purges it and checks that nothing of it is left
# behind. Needs root or sudo; a quarzel package installed before is purged.
#
# The package is built without its unit tests (nocheck): CI has just built
# and run the same tests (scripts/package.sh alone runs them).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
start=$SECONDS
say() { printf 'package-check: %s (at %d s)\n' "$*" "$((SECONDS - start))"; }
fail() { say "FAILED: $*" >&2; exit 1; }
sudo=()
((EUID == 0)) || sudo=(sudo)
apt_get() {
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -y -q "$@"
}
# installed, config-files, not-installed, or nothing when dpkg never heard of it.
state() { dpkg-query -W -f='${db:Status-Status}' quarzel 2>/dev/null || true; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" scripts/package.sh
say "built"
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
deb=artifacts/quarzel_${version}_${arch}.deb
changes=artifacts/quarzel_${version}_${arch}.changes

# Errors and warnings fail; each warning that stays is overridden in debian/
# with its reason.
lintian --fail-on error,warning --display-info "$changes"
say "lintian passed"

if [[ -n $(state) && $(state) != not-installed ]]; then
  say "quarzel is $(state) already; purging it first"
  apt_get purge quarzel
fi
apt_get install "./$deb"
[[ $(state) == installed ]] || fail "apt-get did not install $deb"
dpkg-query -W -f='package-check: installed ${Package} ${Version}, ${Installed-Size} KiB\n' quarzel
owned=$(dpkg -L quarzel)

# The tests run from a clean checkout, as the package was built from one.
mkdir "$work/source"
git archive HEAD | tar -x -C "$work/source"
rm -rf artifacts/autopkgtest
status=0
autopkgtest --no-built-binaries --output-dir=artifacts/autopkgtest "$work/source" -- null || status=$?
# 8 means that no test ran, 2 that some were skipped; both fail here.
((status == 0)) || fail "the package's tests failed (autopkgtest exit code $status)"
say "the package's tests passed"

apt_get purge quarzel
[[ -z $(state) || $(state) == not-installed ]] ||
  fail "dpkg still knows quarzel after the purge: $(dpkg -l quarzel | tail -n 1)"
left=()
while IFS= read -r path; do
  [[ $path == /. || ! -e $path ]] && continue
  # A folder that other packages share stays.
  [[ -d $path ]] && dpkg-query -S "$path" >/dev/null 2>&1 && continue
  left+=("$path")
done <<<"$owned"
((${#left[@]} == 0)) || fail "the purge left ${left[*]}"
say "purged; nothing of the package is left"
