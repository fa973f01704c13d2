#!/usr/bin/env bash
# quarzel.exe under Wine on a virtual display of its own, as a user meets it:
# the splash window first and gone before the main window; the main window
# where it was designed, with the designed client area and border; every
# value the same as quarzel-report.exe's but the measured speeds and the live
# free memory; "Infofile", "Update", "Exit" and the close box; the keyboard
# focus kept as a dialog keeps it; message boxes modal to the program and
# above its splash; one taskbar button, "Quarzel", all along. Wine draws the
# windows' frames itself in a Wine desktop, and the probe asks Windows, not X,
# what its windows are.
#
# Usage: wine-windows.sh QUARZEL.EXE QUARZEL-REPORT.EXE PROBE.EXE ABOUT-BOX.EXE
# Screenshots go to $QUARZEL_ARTIFACTS, or ./artifacts of the current folder.
set -euo pipefail

quarzel=$(realpath "$1") report=$(realpath "$2") probe=$(realpath "$3") about=$(realpath "$4")
here=$(cd "$(dirname "$0")" && pwd)
artifacts=$(realpath -m "${QUARZEL_ARTIFACTS:-$PWD/artifacts}")
source "$here/../../e2e/x-session.bash"
begin_session "windows under wine"
poll_every=0.1
fail_details() {
  echo "--- what the probe saw:" >&2
  cat "$work/events" >&2 2>/dev/null || true
}
source "$here/wine-session.bash"
# A prefix of the build's own whose windows live in a Wine desktop.
if ! wine_session "$quarzel" wineprefix-desktop; then
  /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
  /usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
fi
# Wine's own fonts (fonts-wine): the caption buttons are drawn with Marlett
# and the registry names "MS Sans Serif" as sserife.fon, both looked for in
# the prefix's Fonts folder; this Wine does not look in its data folder, and
# the TrueType "MS Sans Serif" there is only the source of the bitmap font,
# which Wine skips.
for font in /usr/share/wine/fonts/*; do
  ln -sfn "$font" "$WINEPREFIX/drive_c/windows/Fonts/"
done
/usr/lib/wine/wineserver -k 2>/dev/null || true
/usr/lib/wine/wineserver -w

start_xvfb || fail "Xvfb did not start"

# Each line of the probe stamped with the moment it arrived, in microseconds.
"$wine" "$probe" watch 2>/dev/null | while IFS= read -r line; do
  echo "${EPOCHREALTIME/./} $line"
done >"$work/events" &
pids+=($!)
ask() { "$wine" "$probe" "$@"; }
seen() { grep -q "^[0-9]* [0-9]* $1 $2\$" "$work/events"; }
at() { sed -n "s/^\([0-9]*\) [0-9]* $1 $2\$/\1/p" "$work/events" | head -n 1; }

launch_exe() {
  launched=${EPOCHREALTIME/./}
  mkdir -p "$work/run"
  (cd "$work/run" && exec "$wine" "$quarzel") &
  program=$!
  pids+=("$program")
}

splash="Wait calculating cpu speed"
launch_exe
within 60 seen shown "$splash" || fail "no splash window"
splashFacts=$(ask window "$splash") || fail "the splash went before it could be read"
grep -qx "client 297x237 at .*" <<<"$splashFacts" || fail "the splash's client area: $splashFacts"
grep -q "sysmenu 0 minimize 0 maximize 0 sizable 0 topmost 1" <<<"$splashFacts" ||
  fail "the splash is not a caption-only window on top: $splashFacts"
within 120 seen shown Quarzel || fail "no main window"
seen gone "$splash" || fail "the splash window is still there beside the main window"
(($(at gone "$splash") <= $(at shown Quarzel))) || fail "the main window came before the splash went"

firstLaunch=$launched splashShown=$(at shown "$splash") mainShown=$(at shown Quarzel)
main=$(ask window Quarzel)
grep -qx "frame 306,136" <<<"$main" || fail "the main window is not at 306,136: $main"
grep -qx "client 294x479 at .*" <<<"$main" || fail "the main window's client area: $main"
grep -qx "sysmenu 1 minimize 1 maximize 1 sizable 0 topmost 0" <<<"$main" ||
  fail "the main window's border: $main"
focus() { ask focus Quarzel | tr -d '\r'; }
[[ $(focus) == Infofile ]] || fail "the focus is not on Infofile when the window opens: $(focus)"
mkdir -p "$artifacts"
within 10 ask painted Quarzel || fail "the main window was not painted"
import -window root "$artifacts/wine-main-window.png"

# Every value the report tool gives, the same on the window: all but the
# speeds, measured anew, and the free memory, read live.
"$wine" "$report" --json >"$work/report.json" 2>/dev/null || fail "quarzel-report.exe --json failed"
python3 "$here/same-values.py" "$work/report.json" <<<"$main" ||
  fail "the window's values differ from the report tool's"

ask press Quarzel Infofile || fail "no Infofile button"
within 20 test -s "$work/run/info.txt" || fail "Infofile wrote no info.txt"
"$wine" "$report" >"$work/report.txt" 2>/dev/null || fail "quarzel-report.exe failed"
cp "$work/run/info.txt" "$artifacts/wine-info.txt"
# Lines 10, 22 and 23 are the speeds.
diff <(sed '10d;22,23d' "$work/report.txt") <(sed '10d;22,23d' "$work/run/info.txt") >&2 ||
  fail "info.txt differs from quarzel-report.exe's report"
[[ $(wc -l <"$work/run/info.txt") == 27 ]] || fail "info.txt has not 27 lines"

ask press Quarzel Update || fail "no Update button"
ask window Quarzel >/dev/null || fail "the main window went on Update"

# The keyboard focus: on "Infofile" when the window opens, round the three
# buttons with Tab, and where it was after another window was active, after
# minimise and restore, and after an error box.
# (A pressed button has taken the focus: "Update".)
[[ $(focus) == Update ]] || fail "the pressed button has not the focus: $(focus)"
ask key Quarzel TAB 3 || fail "Tab does not move the focus"
[[ $(focus) == Update ]] || fail "Tab three times does not come back to Update: $(focus)"
ask key Quarzel TAB || fail "Tab does not move the focus"
moved=$(focus)
[[ $moved == Infofile || $moved == Exit ]] || fail "Tab does not move to a button: $moved"
ask away Quarzel || fail "no other window could be activated"
[[ $(focus) == "$moved" ]] || fail "the focus is lost after another window was active: $(focus)"
ask minimise Quarzel
within 10 bash -c "! '$wine' '$probe' window Quarzel >/dev/null 2>&1" || fail "minimising left the window"
ask restore || fail "the program could not be restored from its taskbar button"
within 10 ask window Quarzel >/dev/null || fail "restoring did not bring the window back"
# The window is shown before it is made active again.
within 10 ask active Quarzel >/dev/null || fail "restoring did not make the window active"
[[ $(focus) == "$moved" ]] || fail "the focus is lost after minimise and restore: $(focus)"

# An error box is modal: with info.txt read-only, a second click on
# "Infofile" behind the box stacks no second one. Return, pressed after that
# click and so handled after it, answers the one box there should be.
chmod a-w "$work/run/info.txt"
ask click Quarzel Infofile
within 20 bash -c "'$wine' '$probe' boxes | grep -q ." || fail "no error box for a read-only info.txt"
boxes() { ask boxes | tr -d '\r'; }
oneBox="box Quarzel owner Quarzel owner-enabled 0 above 1"
within 10 eval '[[ $(boxes) == "$oneBox" ]]' ||
  fail "not one box owned by the disabled main window: $(boxes)"
import -window root "$artifacts/wine-error-box.png"
ask click Quarzel Infofile
ask enter
within 10 eval '[[ -z $(boxes) ]]' ||
  fail "a click behind the error box stacked another, or Return did not answer it: $(boxes)"
within 10 eval '[[ $(focus) == Infofile ]]' || fail "the focus is lost after the error box: $(focus)"
chmod u+w "$work/run/info.txt"
ask press Quarzel Exit || fail "no Exit button"
within 30 has_ended "$program" || fail "Exit did not end the program"
reap "$program"
((status == 0)) || fail "Exit ended the program with code $status"

# The close box ends it too.
shownBefore=$(grep -c '^[0-9]* [0-9]* shown Quarzel$' "$work/events")
launch_exe
within 120 bash -c "(( \$(grep -c '^[0-9]* [0-9]* shown Quarzel\$' '$work/events') > $shownBefore ))" ||
  fail "no main window the second time"
ask close Quarzel || fail "the main window cannot be closed"
within 30 has_ended "$program" || fail "closing did not end the program"
reap "$program"
((status == 0)) || fail "closing ended the program with code $status"

# An error in the main window's creation shows its box above the splash,
# which stays on top, and start-up goes on when it is closed: the build
# number as a number, not a text, makes reading it fail.
buildNumber=$("$wine" reg query "$numberKey" /v CurrentBuildNumber 2>/dev/null |
  tr -d '\r' | awk '$1 == "CurrentBuildNumber" { print $3 }')
[[ -n $buildNumber ]] || fail "the prefix has no build number"
"$wine" reg add "$numberKey" /v CurrentBuildNumber /t REG_DWORD /d 1 /f >/dev/null 2>&1
launch_exe
within 120 bash -c "'$wine' '$probe' boxes | grep -q ." || fail "no error box at start-up"
boxes=$(ask boxes | tr -d '\r')
[[ $boxes == "box Quarzel owner $splash owner-enabled 0 above 1" ]] ||
  fail "the start-up error box is not above the splash, owned by it: $boxes"
import -window root "$artifacts/wine-start-up-error.png"
ask press-box OK || fail "no OK in the start-up error box"
within 120 ask window Quarzel >/dev/null || fail "start-up did not go on after the error box"
restore_build_number
buildNumber=
ask close Quarzel || fail "the main window cannot be closed after the start-up error"
within 30 has_ended "$program" || fail "closing did not end the program"
reap "$program"
((status == 0)) || fail "the program ended with code $status after the start-up error"

# One taskbar button, "Quarzel", at every moment the program ran: the
# application window's behind the splash, then the main window's; never the
# splash's, a box's or a second form's, never two at once.
others=$(sed -n 's/^[0-9]* [0-9]* buttons //p' "$work/events" | grep -vx 'Quarzel' | grep . || true)
[[ -z $others ]] || fail "other taskbar buttons than one \"Quarzel\": $others"
grep -q '^[0-9]* [0-9]* buttons Quarzel$' "$work/events" || fail "no taskbar button \"Quarzel\""

# The component's about box and first page of methods, as Windows shows them.
"$wine" "$about" &
boxes=$!
pids+=("$boxes")
within 60 seen shown "About TCPUID.." || fail "no about box"
within 10 ask painted "About TCPUID.." || fail "the about box was not painted"
import -window root "$artifacts/wine-about-box.png"
ask press "About TCPUID.." Yes || fail "no Yes in the about box"
within 30 seen shown "ShowPublicMethods(1)" || fail "no first page of methods"
within 10 ask painted "ShowPublicMethods(1)" || fail "the first page of methods was not painted"
import -window root "$artifacts/wine-methods-page-1.png"
ask press "ShowPublicMethods(1)" No || fail "no No on the first page"
within 30 has_ended "$boxes" || fail "the boxes did not end"
reap "$boxes"
((status == 0)) || fail "the about box program ended with code $status"

echo "windows under wine: splash after $(((splashShown - firstLaunch) / 1000)) ms," \
  "main window after $(((mainShown - firstLaunch) / 1000)) ms"
echo "windows under wine: splash, main window, values, Infofile, Update, Exit and close as designed"
