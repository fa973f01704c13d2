#!/usr/bin/env bash
# Makes this machine run 32-bit Windows programs: 32-bit Wine from Debian,
# run through QEMU's user-mode emulator, since the kernels of these machines
# run no 32-bit x86 code. Safe to run again and again; it says what it
# changes.
#
#   scripts/setup-wine32.sh [FOLDER]     (default: build/wine32)
#
# What it changes on the machine, each only when not so already:
#  - dpkg learns the i386 architecture, and wine32:i386 is installed (apt
#    brings the amd64 packages it shares libraries with to the same version);
#  - QEMU 10's static qemu-i386 (Debian's bookworm-backports qemu-user package;
#    Debian 12's own QEMU 7.2 starts Wine only after minutes) is unpacked into
#    FOLDER, fetched with a source list of its own: the machine's apt sources
#    are left as they are;
#  - binfmt_misc is mounted if it is not, and that qemu-i386 registered for
#    32-bit x86 programs, so 32-bit Wine and whatever it starts run
#    transparently;
#  - a Wine prefix is made in FOLDER/prefix.
# When binfmt_misc cannot be had (no root, a kernel without it) it says so in
# one line, writes no FOLDER/ready, and exits 0: the 32-bit Windows tests
# then skip. FOLDER/ready holds the environment the tests run under.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
folder=$(realpath -m "${1:-$root/build/wine32}")
mkdir -p "$folder"
rm -f "$folder/ready"
say() { echo "setup-wine32: $*"; }
skip() { say "32-bit Windows programs cannot run here: $*; their tests are skipped"; exit 0; }

sudo=()
((EUID == 0)) || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
apt_get=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600)

# Before changing anything: without binfmt_misc none of it would help.
binfmt=/proc/sys/fs/binfmt_misc
if [[ ! -e $binfmt/register ]]; then
  "${sudo[@]}" mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null ||
    skip "binfmt_misc cannot be mounted"
  say "mounted binfmt_misc"
fi
[[ -w $binfmt/register ]] || skip "binfmt_misc is not writable"

# 32-bit Wine.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo[@]}" dpkg --add-architecture i386
  say "dpkg now knows the i386 architecture"
  "${apt_get[@]}" update -q
fi
if [[ $(dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null || true) != "install ok installed" ]]; then
  say "installing wine32:i386"
  "${apt_get[@]}" update -q
  "${apt_get[@]}" install -y -q wine32:i386
fi

# QEMU 10's qemu-i386, from the backports suite of the machine's own Debian
# mirror, through a source list and package lists of its own.
qemu=$folder/qemu/usr/bin/qemu-i386
if [[ ! -x $qemu ]]; then
  mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
  [[ -n $mirror ]] || mirror=$(awk '$1 == "deb" && $3 == "bookworm" {print $2; exit}' \
    /etc/apt/sources.list 2>/dev/null)
  [[ -n $mirror ]] || mirror=http://deb.debian.org/debian
  apt=$folder/apt
  rm -rf "$apt"
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial"
  echo "deb $mirror bookworm-backports main" >"$apt/sources.list"
  own=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/none"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache")
  say "fetching qemu-user from $mirror bookworm-backports"
  apt-get "${own[@]}" update -q >/dev/null
  (cd "$apt" && apt-get "${own[@]}" -o APT::Sandbox::User=root download qemu-user >/dev/null)
  dpkg-deb -x "$apt"/qemu-user_*.deb "$folder/qemu"
  rm -rf "$apt"
fi
"$qemu" --version | head -n 1

# The registration: 32-bit x86 ELF programs, through that qemu-i386, opened
# now (F) so the registration holds whatever happens to the file, with the
# program's own name kept as its argv[0] (P).
entry=$binfmt/qemu-i386
if [[ -e $entry ]] && ! grep -qx "interpreter $qemu" "$entry"; then
  echo -1 | "${sudo[@]}" tee "$entry" >/dev/null
  say "replaced the earlier qemu-i386 registration"
fi
if [[ ! -e $entry ]]; then
  magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
  mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
  echo ":qemu-i386:M::$magic:$mask:$qemu:FP" | "${sudo[@]}" tee "$binfmt/register" >/dev/null
  say "registered $qemu for 32-bit x86 programs"
fi

# The prefix: 64-bit Wine with its 32-bit side, so Wine's own helpers run
# natively and only the 32-bit program is emulated. No add-on downloads.
prefix=$folder/prefix
environment="WINEPREFIX=$prefix WINEDLLOVERRIDES=mscoree,mshtml= WINEDEBUG=-all"
# Wineboot has been seen to fail now and then on a busy machine, leaving half
# a prefix that would later pass for a made one: what it made is removed and
# it is tried once more before the setup fails, with what it said.
make_prefix() {
  env $environment DISPLAY= /usr/lib/wine/wine64 wineboot -i >"$folder/wineboot.log" 2>&1 &&
    env $environment /usr/lib/wine/wineserver -w
}
unmake_prefix() {
  env $environment /usr/lib/wine/wineserver -k 2>/dev/null || true
  rm -rf "$prefix"
}
failed() {
  cat "$folder/wineboot.log" >&2
  say "wineboot failed$1"
  exit 1
}
if [[ ! -e $prefix/system.reg ]]; then
  say "making the Wine prefix $prefix"
  if [[ -e $prefix ]]; then
    # Only a prefix this run makes is removed.
    make_prefix || failed " in $prefix, which was there before: it is left as it is"
  elif ! make_prefix; then
    say "wineboot failed; making the prefix again"
    unmake_prefix
    make_prefix || { unmake_prefix; failed " again"; }
  fi
fi
echo "$environment" >"$folder/ready"
say "ready: 32-bit Windows programs run as env $environment wine PROGRAM.exe"
