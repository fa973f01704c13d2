# What the end-to-end tests and the start-up benchmark share to run the real
# program on an X server of their own and watch its windows. Sourced, not run:
# tests/CMakeLists.txt registers every e2e/*.sh as a test, hence the suffix.
#
# Source it from a script that runs under `set -euo pipefail`, then call
#   begin_session NAME   first: NAME stands before every fail() message;
#                        $work is a scratch folder and $pids the processes to
#                        end, both cleared away when the script exits.
# and, as the script needs them:
#   build_xprobe                  $work/xprobe, from xprobe.c beside this file
#   start_xvfb                    a private Xvfb on a display number it picks
#                                 itself, exported as DISPLAY; fails if it
#                                 does not come up
#   watch_windows [stamped]       $work/events: `xprobe watch`'s log, each line
#                                 after the moment it arrived in microseconds
#                                 if stamped
#   launch FOLDER LOG [ARGS...]   $quarzel started in FOLDER, its output to LOG;
#                                 sets $program
#   mark_events                   $since: the length of $work/events now
#   first_map, last_map TITLE     the map event of a window titled TITLE logged
#                                 after line $since of $work/events (all of it
#                                 while $since is unset); window_of gives its id
#   client_origin WINDOW          sets $left and $top, the client area's corner
#   painted WINDOW                whether the window shows what it drew: its
#                                 text's shades, not a plain or woven background
#   click X Y                     clicks the 43 x 33 button at X,Y in it
#   shoot WINDOW FILE CHECK...    a screenshot of WINDOW in FILE, taken again
#                                 until the command CHECK... succeeds (10 s)
#   commonest_colour FILE         its most frequent colour, as #RRGGBB
#   pixels_over FILE X Y W H COLOUR BACKGROUND COVERAGE
#                                 how many pixels of the region are COLOUR
#                                 (#RRGGBB) drawn smoothed over BACKGROUND,
#                                 covering COVERAGE (0 to 1) or more of them
# A script may define fail_details to say more when it fails, end_others to
# end what it started that is not its child (before the wait for the rest),
# and set poll_every to change how often within() tries again (0.05 s).

x_session_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$x_session_dir/../../scripts/xvfb.bash"

begin_session() {
  script_name=$1
  work=$(mktemp -d)
  pids=()
  trap end_session EXIT
}

# The newest process first: the program before the X server it talks to.
end_session() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  if declare -F end_others >/dev/null; then end_others; fi
  wait 2>/dev/null || true
  rm -rf "$work"
}

# The message comes again after the details, so that it is a log's last line.
fail() {
  echo "$script_name: $*" >&2
  if declare -F fail_details >/dev/null; then
    fail_details
    echo "$script_name: $*" >&2
  fi
  exit 1
}

# Waits up to $1 seconds for the command that follows to succeed.
within() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep "${poll_every:-0.05}"
  done
}

build_xprobe() {
  ${CC:-cc} -O1 -o "$work/xprobe" "$x_session_dir/xprobe.c" -lX11 || fail "cannot build the X probe"
}

# A display of our own, never the session's.
start_xvfb() {
  start_private_xvfb "$work/xvfb.log" -screen 0 1024x768x24 || return 1
  pids+=("$xvfb_pid")
}

# watch_windows [stamped]: the X probe's log of windows in $work/events;
# "stamped", each event with the time the probe had it (see xprobe.c).
watch_windows() {
  "$work/xprobe" watch ${1:+"$1"} >"$work/events" &
  pids+=($!)
  within 10 grep -qE '^([0-9]+ )?ready$' "$work/events" || fail "the X probe did not start"
}

launch() {
  local folder=$1 log=$2
  shift 2
  (cd "$folder" && exec "$quarzel" "$@") >"$log" 2>&1 &
  program=$!
  pids+=("$program")
}

# Sets $since to the length of the log, so that only what comes after counts.
mark_events() { since=$(wc -l <"$work/events"); }
events_since() { tail -n +$((${since:-0} + 1)) "$work/events"; }
map_pattern() { printf '^([0-9]+ )?map .* title="%s"' "$1"; }
first_map() { events_since | grep -E -m1 "$(map_pattern "$1")"; }
# The last map of a window titled $1, or nothing (not a failure: callers test it).
last_map() { events_since | grep -E "$(map_pattern "$1")" | tail -n1 || true; }
has_mapped() { [[ -n $(last_map "$1") ]]; }
window_of() { sed -E 's/^([0-9]+ )?map ([0-9]+) .*/\2/' <<<"$1"; }

has_ended() { ! kill -0 "$1" 2>/dev/null; }

# Collects process $1, which has ended; sets $status to its exit code.
reap() {
  status=0
  wait "$1" || status=$?
}

# A desktop's settings daemon offering one setting (an xsettingsd line such as
# 'Net/ThemeName "HighContrast"'), until end_desktop; sets $desktop.
start_desktop() {
  printf '%s\n' "$1" >"$work/xsettings.conf"
  xsettingsd -c "$work/xsettings.conf" 2>"$work/xsettings.log" &
  desktop=$!
  pids+=("$desktop")
  within 10 grep -q "Took ownership" "$work/xsettings.log" || fail "xsettingsd did not start"
}
end_desktop() {
  [[ -z ${desktop:-} ]] || { kill "$desktop" && reap "$desktop"; }
  desktop=
}

client_origin() {
  local geometry
  geometry=$(xwininfo -id "$1")
  left=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$geometry")
  top=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$geometry")
}

# A window shows text once painted, in many shades of its antialiasing; before,
# it is its background, or the server's two-coloured weave where it has none.
painted() { (($(import -window "$1" png:- 2>/dev/null | identify -format '%k' - 2>/dev/null || echo 0) > 16)); }

# The middle of the button, which the pointer must reach before it clicks.
click() { xdotool mousemove --sync $((left + $1 + 21)) $((top + $2 + 16)) click 1; }

shoot() {
  local window=$1 file=$2
  shift 2
  shot_taken() { import -window "$window" "$file" 2>/dev/null && "$@"; }
  within 10 shot_taken "$@"
}

commonest_colour() {
  convert "$1" -depth 8 -format %c histogram:info:- | sort -rn | head -n1 |
    grep -oE '#[0-9A-Fa-f]{6}' | head -n1 | tr a-f A-F
}

# Counts the pixels of a region (x, y, w, h) that are colour $6 (#RRGGBB)
# over the background $7 at a coverage of $8 or more (0 to 1): text and lines
# are drawn smoothed.
pixels_over() {
  local file=$1 x=$2 y=$3 w=$4 h=$5 colour=${6#\#} background=${7#\#} least=$8
  # Lines of "x,y: (r,g,b) ...": the channels in decimal.
  convert "$file" -crop "${w}x${h}+${x}+${y}" +repage -depth 8 txt:- |
    awk -v colour="$colour" -v background="$background" -v least="$least" '
    function digit(c) { return index("0123456789ABCDEF", toupper(c)) - 1 }
    function channel(hex, i) { return digit(substr(hex, 2 * i - 1, 1)) * 16 + digit(substr(hex, 2 * i, 1)) }
    NR > 1 {
      gsub(/[()]/, "", $2)
      split($2, pixel, ",")
      low = 1; high = 0
      for (i = 1; i <= 3; i++) {
        from = channel(background, i); to = channel(colour, i)
        if (to - from < 48 && from - to < 48) continue # this channel cannot tell
        coverage = (pixel[i] - from) / (to - from)
        if (coverage < low) low = coverage
        if (coverage > high) high = coverage
      }
      count += low >= least && high - low <= 0.15
    }
    END { print count + 0 }'
}
