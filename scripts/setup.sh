#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quarzel
# need, and only those that are missing. Safe to run again and again.
# Only the packages named here and what they depend on: what they merely
# recommend (a Java runtime, R, Qt and half a desktop, for diffoscope,
# Ansible and ImageMagick's other uses) would double what a new machine
# downloads and installs, and nothing here uses it.
# `setup.sh package` adds what building and checking the Debian package needs,
# `setup.sh release` that and what scripts/release.sh needs.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang            # the build, with both compilers
  libgtk-3-dev fonts-dejavu-core         # the windows (GTK 3), and a font to draw them with
  fonts-urw-base35                       # Nimbus Sans: the Helvetica the windows ask for
  python3-pyatspi at-spi2-core dbus      # reading the windows as a screen reader does
  weston                                 # a headless Wayland compositor for the Wayland test
  libgtest-dev googletest                # unit tests (sources too, for the cross builds)
  xvfb xdotool x11-utils imagemagick     # a virtual display, driving it, screenshots
  x11-xserver-utils xsettingsd           # a larger text and a high-contrast theme set as a desktop
                                         # sets them: X resources (xrdb) and XSETTINGS
  libglib2.0-bin                         # gresource: the colours of GTK's high-contrast themes
  libmagickcore-6.q16-6-extra            # ImageMagick's SVG reader: the icons are made from SVG
  openbox                                # a window manager, for what focus does under one
  orca speech-dispatcher zenity          # a real screen reader, its speech server, and another
                                         # program for it to speak for (tests/e2e/orca.sh)
  g++-multilib qemu-user-static          # the 32-bit build and the emulator that runs it
  appstream desktop-file-utils           # checking the installed desktop metadata
  locales                                # locale sources: the decimal-comma test builds one
  mingw-w64 wine64 fonts-wine            # the Windows programs, and running them here with
                                         # the fonts Windows draws its windows with
  libclang-rt-14-dev                     # libFuzzer and the sanitizer runtimes for clang (scripts/fuzz.sh)
  nlohmann-json3-dev                     # the fuzzer's reader of the JSON quarzel-report writes
  python3-jsonschema                     # validating that JSON against its schema
  ansible-core                           # gathering the Ansible local fact it feeds, the fleet playbook
  prometheus                             # promtool, checking what quarzel-report --prometheus writes
  hyperfine                              # timing quarzel-report against lscpu (benchmarks/details.sh)
  prometheus-node-exporter               # its binary alone: the test scrapes the metrics the
                                         # package's service writes for its textfile collector
  clang-format                           # the code's format (scripts/format.sh)
  time                                   # /usr/bin/time -v: peak memory in benchmarks/recording.sh
  stress-ng                              # a busy machine: scripts/soak.sh and the clock's benchmark
)
package=(
  debhelper dpkg-dev lintian             # building the package and checking it
  build-essential                        # which building a Debian package takes for granted
  autopkgtest                            # running the package's tests on this machine
  xauth                                  # xvfb-run, which the package's window test uses
)
case ${1:-} in
  "") ;;
  package) packages+=("${package[@]}") ;;
  release)
    packages+=("${package[@]}"
      zip unzip                          # the Windows ZIPs, and unpacking them to check
      diffoscope-minimal                 # showing how two builds differ
    ) ;;
  *) echo "usage: setup.sh [package|release]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done

if ((${#missing[@]} == 0)); then
  echo "setup: every package Quarzel needs is installed"
  exit 0
fi

echo "setup: installing ${missing[*]}"
sudo=()
if ((EUID != 0)); then
  command -v sudo >/dev/null || { echo "setup: run as root or install sudo" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "${missing[@]}"
