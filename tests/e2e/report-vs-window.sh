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
source "$(cd "$(dirname "$0")" && pwd)/x-session.bash"
begin_session report-vs-window
poll_every=0.1

[[ -x $report_tool ]] || fail "no quarzel-report beside $quarzel"

start_xvfb || fail "Xvfb did not start: $(cat "$work/xvfb.log")"

mkdir "$work/window" "$work/tool"
launch "$work/window" "$work/quarzel.log"
# The tool measures this machine as the window does; both at once saves time,
# and only the speeds, which are not compared, can feel it.
(cd "$work/tool" && exec "$report_tool") >"$work/tool/report.txt" 2>"$work/tool.log" &
tool=$!

main_window() { xdotool search --onlyvisible --name '^Quarzel$' 2>/dev/null | head -n1; }
has_main_window() { [[ -n $(main_window) ]]; }
within 120 has_main_window || fail "no main window: $(cat "$work/quarzel.log")"
window=$(main_window)
client_origin "$window"
within 10 painted "$window" || fail "the main window was not painted"

# "Infofile" is at 248,0 in the window's client area.
click 248 0
info=$work/window/info.txt
within 20 bash -c "[[ -f '$info' && \$(wc -l <'$info') -eq 27 ]]" ||
  fail "no 27-line info.txt after a click on Infofile"
# "Exit", at 248,80.
click 248 80
within 15 has_ended "$program" || fail "quarzel did not end on Exit"

reap "$tool"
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
