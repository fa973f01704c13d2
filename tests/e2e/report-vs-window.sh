#!/usr/bin/env bash
# The report of quarzel-report against the one the window writes: quarzel on a
# private X server, a click on "Infofile", and quarzel-report on the same
# machine give the same 27 lines, CR LF included, except the measured speeds
# (lines 10, 22 and 23).
# Usage: report-vs-window.sh <the built quarzel program>; quarzel-report is
# taken from the same folder.
set -euo pipefail

quarzel=$(realpath "$1")
report_tool=$(dirname "$quarzel")/quarzel-report
work=$(mktemp -d)
pids=()
cleanup() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "report-vs-window: $*" >&2
  exit 1
}

# Waits up to $1 seconds for the command that follows to succeed.
within() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.1
  done
}

[[ -x $report_tool ]] || fail "no quarzel-report beside $quarzel"

# A display of our own, on a number nobody uses, never the session's.
session=${DISPLAY:-}
session=${session#*:}
session=${session%%.*}
for ((number = 60; number < 250; number++)); do
  [[ $number != "$session" && ! -e /tmp/.X$number-lock && ! -e /tmp/.X11-unix/X$number ]] || continue
  Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp 2>"$work/xvfb.log" &
  xvfb=$!
  if within 20 bash -c "kill -0 $xvfb 2>/dev/null && test -e /tmp/.X11-unix/X$number"; then
    pids+=("$xvfb")
    break
  fi
  kill "$xvfb" 2>/dev/null || true # lost the number to someone else: try the next
done
((number < 250)) || fail "no free display for Xvfb: $(cat "$work/xvfb.log")"
export DISPLAY=:$number

mkdir "$work/window" "$work/tool"
(cd "$work/window" && exec "$quarzel") >"$work/quarzel.log" 2>&1 &
program=$!
pids+=("$program")
# The tool measures this machine as the window does; both at once saves time,
# and only the speeds, which are not compared, can feel it.
(cd "$work/tool" && exec "$report_tool") >"$work/tool/report.txt" 2>"$work/tool.log" &
tool=$!

main_window() { xdotool search --onlyvisible --name '^Quarzel$' 2>/dev/null | head -n1; }
has_main_window() { [[ -n $(main_window) ]]; }
within 120 has_main_window || fail "no main window: $(cat "$work/quarzel.log")"
window=$(main_window)
geometry=$(xwininfo -id "$window")
left=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
top=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
sleep 0.5 # let the window take its first events

# "Infofile" is at 248,0, 43 x 33, in the window's client area.
xdotool mousemove --sync $((left + 248 + 21)) $((top + 16)) click 1
info=$work/window/info.txt
within 20 bash -c "[[ -f '$info' && \$(wc -l <'$info') -eq 27 ]]" ||
  fail "no 27-line info.txt after a click on Infofile"
# "Exit", at 248,80.
xdotool mousemove --sync $((left + 248 + 21)) $((top + 80 + 16)) click 1
within 15 bash -c "! kill -0 $program 2>/dev/null" || fail "quarzel did not end on Exit"

status=0
wait "$tool" || status=$?
((status == 0)) || fail "quarzel-report failed with $status: $(cat "$work/tool.log")"
[[ ! -s $work/tool.log ]] || fail "quarzel-report wrote to standard error: $(cat "$work/tool.log")"

report=$work/tool/report.txt
[[ $(wc -l <"$report") -eq 27 ]] || fail "quarzel-report did not print 27 lines"
[[ $(grep -c $'\r$' "$report") -eq 27 && $(grep -c $'\r$' "$info") -eq 27 ]] ||
  fail "not every line ends in CR LF"
[[ $(tail -c 2 "$report" | od -An -tx1) == " 0d 0a" ]] || fail "the report does not end in CR LF"
unmeasured() { sed '10d;22d;23d' "$1"; }
if ! cmp -s <(unmeasured "$info") <(unmeasured "$report"); then
  diff <(unmeasured "$info" | cat -A) <(unmeasured "$report" | cat -A) >&2 || true
  fail "quarzel-report and Infofile differ beyond the speeds"
fi
for line in 10 22 23; do
  window_line=$(sed -n "${line}p" "$info")
  tool_line=$(sed -n "${line}p" "$report")
  [[ ${window_line%%:*} == "${tool_line%%:*}" ]] || fail "line $line has another label"
done
echo "the same 24 lines from the window and from quarzel-report; the speeds:"
sed -sn '10p;22p;23p' "$info" "$report" | tr -d '\r'
echo "report-vs-window: all checks passed"
