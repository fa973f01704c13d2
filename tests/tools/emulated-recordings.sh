#!/usr/bin/env bash
# Recordings of emulated processors replay to their reports. For a few QEMU
# processor models of different vendors and ages, quarzel-report records the
# processor under QEMU's user-mode emulation and prints its report there too;
# the native tool replays the recording at the clock measured under emulation,
# and the two reports must agree on every line but the measured speeds (10,
# 22 and 23). The 64-bit tool runs under qemu-x86_64, the static 32-bit one
# under qemu-i386.
# Usage: emulated-recordings.sh <native quarzel-report> <static 32-bit quarzel-report>
#        [folder to keep the recordings in]
set -euo pipefail

native=$1
tool32=$2
keep=${3:-}
qemu64=$(command -v qemu-x86_64-static || command -v qemu-x86_64)
qemu32=$(command -v qemu-i386-static || command -v qemu-i386)

# The tool (64 or 32 bits) and the model: Intel, AMD, Hygon and QEMU's own,
# from the Pentium II on. The static 32-bit build is for the P6 generation and
# later (i686, as Debian's 32-bit libraries are): a 486 or a Pentium stops at
# its first CMOV.
runs=(
  "64 qemu64" "64 Conroe" "64 Skylake-Client" "64 Opteron_G3" "64 EPYC" "64 Dhyana"
  "32 pentium2" "32 pentium3" "32 athlon" "32 n270" "32 qemu32"
)

# The decimal separator must not differ between the builds: the static one
# cannot load locales and always writes a point.
export LC_ALL=C
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "emulated recordings: $*" >&2
  failures=$((failures + 1))
}
speedless() { sed -e '10d;22d;23d' "$1"; }

for run in "${runs[@]}"; do
  read -r bits model <<<"$run"
  if ((bits == 64)); then
    emulator=$qemu64 tool=$native name=x86_64-$model
  else
    emulator=$qemu32 tool=$tool32 name=i386-$model
  fi
  recording=$work/$name.txt
  # QEMU warns on standard error about features it cannot emulate; the
  # messages are shown only when something fails.
  if ! "$emulator" -cpu "$model" "$tool" --record "$recording" 2>"$work/errors"; then
    fail "$name: --record failed: $(cat "$work/errors")"
    continue
  fi
  if ! "$emulator" -cpu "$model" "$tool" >"$work/emulated" 2>"$work/errors"; then
    fail "$name: the report under emulation failed: $(cat "$work/errors")"
    continue
  fi
  # The measured clock to the nearest MHz; at least 1, as a processor without
  # a time-stamp counter measures none.
  megahertz=$(awk -F': ' 'NR == 10 { mhz = int($2 + 0.5); print mhz < 1 ? 1 : mhz }' \
    "$work/emulated")
  if ! "$native" --replay "$recording" --mhz "$megahertz" >"$work/replayed" 2>"$work/errors"; then
    fail "$name: the replay failed: $(cat "$work/errors")"
    continue
  fi
  if cmp -s <(speedless "$work/emulated") <(speedless "$work/replayed"); then
    printf '%-28s %s\n' "$name" "$(sed -n '3p;25p' "$work/emulated" | tr -d '\r' | paste -sd' ')"
  else
    fail "$name: the replayed report differs from the one under emulation"
    diff <(speedless "$work/emulated" | cat -A) <(speedless "$work/replayed" | cat -A) >&2 || true
  fi
  [[ -z $keep ]] || cp "$recording" "$keep/"
done

if ((failures)); then
  echo "emulated recordings: $failures failed" >&2
  exit 1
fi
echo "emulated recordings: ${#runs[@]} emulated processors replay to their reports"
