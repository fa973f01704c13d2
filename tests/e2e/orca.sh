#!/usr/bin/env bash
# Quarzel with a real screen reader: Orca on openbox, in an X server, a D-Bus
# session and a home of their own, speaking through speech-dispatcher (whose
# one module writes text). What Orca speaks is what its debug log lists as
# "SPEECH OUTPUT:". Keys are pressed as a user would, with xdotool.
#
# Checks that
#   - the splash window is spoken while it is up, before the main window;
#   - while Quarzel measures, Down pressed in another program (a zenity list)
#     is spoken before Quarzel has measured, and within a second where Orca
#     alone is quick: the measurement never holds the screen reader up;
#   - when the main window opens, its facts are spoken, the vendor and the
#     clock each after its caption;
#   - Down moves through the facts one by one, each spoken with its caption,
#     on to the dimmed L3 rows, each spoken as dimmed;
#   - "Infofile" is followed by "info.txt was written" (and the file is
#     there), "Update" by the free memory;
#   - "Exit" ends the program with code 0.
# Every check is made and every failure named, then what Orca spoke is
# printed. Skipped (exit code 77, with the reason) where Orca, its speech
# server, zenity or openbox is missing, or where Orca cannot start.
# Usage: orca.sh <the built quarzel program>
set -euo pipefail

quarzel=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
for tool in orca speech-dispatcher zenity openbox; do
  if ! command -v "$tool" >/dev/null; then
    echo "orca: skipped: $tool is not installed (scripts/setup.sh installs it)"
    exit 77
  fi
done
source "$here/at-spi.bash"
own_bus orca "$@"

source "$here/x-session.bash"
begin_session orca
spoken() {
  grep -a 'SPEECH OUTPUT: ' "$work/orca.log" 2>/dev/null | tr -d '\r' |
    sed -E "s/^.*SPEECH OUTPUT: '(.*)' ?\{.*$/\1/"
}
fail_details() {
  echo "Orca spoke:" >&2
  spoken >&2 || true
  cat "$work/output" >&2 2>/dev/null || true
}
start_xvfb || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

# A desktop of its own: settings in memory, a fresh home, its own runtime
# folder (where speech-dispatcher's socket goes).
export HOME=$work/home GSETTINGS_BACKEND=memory XDG_RUNTIME_DIR=$work/run
export XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_CACHE_HOME=$HOME/.cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME/speech-dispatcher/modules" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
# The speech server, with one speech module: it writes each text it is
# given to $work/speech instead of saying it.
speechd=$XDG_CONFIG_HOME/speech-dispatcher
printf '%s\n' 'AddModule "text" "sd_generic" "text.conf"' 'DefaultModule text' \
  'AudioOutputMethod "libao"' >"$speechd/speechd.conf"
printf '%s\n' "GenericExecuteSynth \"printf '%s\\\\n' \\'\$DATA\\' >>$work/speech\"" \
  'AddVoice "en" "MALE1" "text"' >"$speechd/modules/text.conf"
speech-dispatcher --run-single --timeout 0 --config-dir "$speechd" >"$work/speechd.log" 2>&1 &
pids+=($!)
# Orca writes its log through a buffer that a file would hold back until it
# fills; a terminal's takes every line at once. So its log goes to the
# terminal that `script` gives it, which writes each line to orca.log.
script --quiet --flush --command "orca --debug-file=/dev/tty" "$work/orca.log" \
  </dev/null >"$work/orca.out" 2>&1 &
pids+=($!)
# Not grep -q or -m: it would leave before the log is read, failing the pipe.
said() { spoken | grep -E "$1" >/dev/null; }
# Whether Orca has spoken a line matching $1 since it had spoken $heard lines
# (set by `heard=$(spoken | wc -l)` before a key).
said_since() { spoken | tail -n +$((heard + 1)) | grep -E "$1" >/dev/null; }
# The number of the first line Orca spoke that matches $1; empty if none.
first_said() { spoken | awk -v re="$1" '$0 ~ re && !n { n = NR } END { print n }'; }
if ! within 60 said '^Screen reader on\.$'; then
  echo "orca: skipped: Orca did not start: $(tail -n 5 "$work/orca.out")"
  exit 77
fi

# Another program, with the focus: a list whose Down key Orca speaks.
zenity --list --title=Other --column=Item a b c d e f >/dev/null 2>&1 &
pids+=($!)
within 60 said '^table with 6 rows' || fail "Orca did not speak the zenity list"

failures=()
check() { failures+=("$1"); }

# Seconds since midnight of a clock time (HH:MM:SS.ffffff).
seconds_of() { awk -F: '{ printf "%.6f\n", $1 * 3600 + $2 * 60 + $3 }' <<<"$1"; }

# Seconds from clock time $1 to when Orca spoke text $2 (the first time),
# once it has; fails when it has not within a minute.
spoken_after() {
  local line="SPEECH OUTPUT: '${2//./\\.}'" at
  within 60 grep -aqE "$line" "$work/orca.log" || return 1
  at=$(grep -aE -m1 "$line" "$work/orca.log" | cut -d' ' -f1)
  awk -v a="$(seconds_of "$at")" -v p="$(seconds_of "$1")" \
    'BEGIN { d = a - p; if (d < 0) d += 86400; printf "%.2f\n", d }'
}

# How quickly Orca speaks a key in the other program with Quarzel not running.
pressed=$(date +%T.%6N)
xdotool key Down
baseline=$(spoken_after "$pressed" 'b.') || fail "Down in zenity was not spoken"

folder=$(mktemp -d "$work/run.XXXX")
launch "$folder" "$work/output"
splash_up() { xdotool search --onlyvisible --name '^Wait calculating cpu speed$' >/dev/null 2>&1; }
main_up() { xdotool search --onlyvisible --name '^Quarzel$' >/dev/null 2>&1; }
within 60 splash_up || fail "no splash window"

# A key for the other program while Quarzel measures, once Orca has begun to
# handle the splash window's arrival (asking the program about it).
splash_handled() { grep -aq "Dequeued window:create \[frame | Wait calculating cpu speed\]" "$work/orca.log"; }
within 20 splash_handled || check "Orca did not handle the splash window's arrival"
pressed=$(date +%T.%6N)
xdotool key Down
measuring=yes
main_up && measuring=no
if late=$(spoken_after "$pressed" 'c.'); then
  # Spoken while Quarzel measures, never held up until it has measured;
  # and within a second wherever Orca alone is quick (a quarter of a second
  # without Quarzel): on a machine kept far busier than its two cores, Orca
  # alone may take a second, and the busy wait takes one of the cores.
  echo "orca: Down in zenity spoken after $late s while Quarzel measured, $baseline s without it"
  awk -v d="$late" -v b="$baseline" 'BEGIN { exit !(d <= 1.0 || b > 0.25) }' ||
    check "Down in zenity, pressed while Quarzel measured, was spoken after $late s (without Quarzel: $baseline s)"
  within 20 said '^Quarzel frame' || fail "the main window was not spoken"
  key_line=$(first_said '^c\.$')
  main_line=$(first_said '^Quarzel frame')
  ((key_line < main_line)) || check "Down in zenity, pressed while Quarzel measured, was spoken only once it had measured"
else
  check "Down in zenity, pressed while Quarzel measured, was never spoken"
fi
[[ $measuring == yes ]] || check "the main window was up before the key could be pressed while measuring"

within 20 said '^Quarzel frame' || fail "the main window was not spoken"
splash_line=$(first_said 'Wait calculating cpu speed')
main_line=$(first_said '^Quarzel frame')
if [[ -z $splash_line ]]; then
  check "the splash window was not spoken"
elif ((splash_line > main_line)); then
  check "the splash window was spoken only after the main window"
fi

# The facts as the window opens: the vendor and the clock with their captions.
vendor=$(sed -n 's/^vendor_id[[:space:]]*: //p' /proc/cpuinfo | head -n1)
if within 20 said "^notification .*Vendor +$vendor\."; then
  said "Vendor +$vendor\. .*Cpu speed +[0-9]+[.,][0-9]+ Mhz" ||
    check "the clock was not spoken with its caption: $(spoken | grep "Vendor $vendor" | head -n1)"
else
  check "the facts were not spoken as the main window opened (no \"Vendor $vendor\")"
fi

# One fact after the other, each with its caption.
heard=$(spoken | wc -l)
xdotool key Down
within 20 said_since "^Vendor +$vendor" || check "Down did not move to the vendor, said with its caption"
heard=$(spoken | wc -l)
xdotool key Down
if within 20 said_since .; then
  after=$(spoken | tail -n +$((heard + 1)) | sed -n 1p)
  grep -qE '^(Processor|Family|Model|Stepping|Codename|Cpu speed) ' <<<"$after" ||
    check "the second Down said \"$after\", not the next fact after its caption"
else
  check "the second Down said nothing"
fi

# On through the facts, the dimmed ones too, to the L3 rows, which have no
# value and are drawn dimmed: Orca says so.
reached=no
for ((i = 0; i < 40; i++)); do
  heard=$(spoken | wc -l)
  xdotool key Down
  within 20 said_since . || break
  if said_since '^L3 Cache size'; then
    reached=yes
    break
  fi
done
if [[ $reached == yes ]]; then
  said_l3() { spoken | tail -n +$((heard + 1)) | tr '\n' ' ' | grep -E "$1" >/dev/null; }
  within 5 said_l3 '^L3 Cache size( static)?\. dimmed\.' ||
    check "L3 Cache size, dimmed, was said as \"$(spoken | tail -n +$((heard + 1)) | tr '\n' ' ')\""
else
  check "Down did not reach the dimmed L3 Cache size: $(spoken | tail -n 1)"
fi

# Infofile: Tab goes back to the buttons, the first of which is Infofile.
heard=$(spoken | wc -l)
xdotool key Tab
within 20 said_since '^Infofile push button' || check "Tab did not go back to Infofile"
heard=$(spoken | wc -l)
xdotool key Return
within 20 said_since 'info.txt was written' ||
  check "Infofile was not followed by \"info.txt was written\""
[[ -s $folder/info.txt ]] || check "Infofile wrote no info.txt"

# Update (Infofile, Exit, Update in Tab order), then Exit.
heard=$(spoken | wc -l)
xdotool key Tab Tab
within 20 said_since '^Update push button' || check "Tab Tab did not reach Update"
heard=$(spoken | wc -l)
xdotool key Return
within 20 said_since 'Free: [0-9.,]+ mb Ram' || check "Update was not followed by the free memory"
heard=$(spoken | wc -l)
xdotool key Tab Tab
within 20 said_since '^Exit push button' || check "Tab Tab did not reach Exit"
xdotool key Return
within 15 has_ended "$program" || check "Exit did not end quarzel"
if has_ended "$program"; then
  reap "$program"
  ((status == 0)) || check "Exit ended quarzel with code $status"
fi

echo "Orca spoke:"
spoken
if ((${#failures[@]})); then
  printf 'orca: %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "orca: all checks passed"
