# Starts a private X server the one way every script here does: the server
# picks a free display number itself and tells us which (-displayfd), so two
# scripts or tests starting at the same moment never want the same number.
# Sourced, not run.
#
#   start_private_xvfb LOG [Xvfb options...]
#
# starts Xvfb (errors to LOG), waits until it accepts connections, sets
# $xvfb_pid and exports DISPLAY. Returns 1, with the server stopped, if it
# did not come up within 30 seconds.
start_private_xvfb() {
  local log=$1 told number deadline=$((SECONDS + 30))
  shift
  told=$(mktemp)
  Xvfb -displayfd 3 -nolisten tcp "$@" 3>"$told" 2>"$log" &
  xvfb_pid=$!
  # The number arrives as a whole line once the server listens.
  until read -r number <"$told" 2>/dev/null; do
    if ! kill -0 "$xvfb_pid" 2>/dev/null || ((SECONDS >= deadline)); then
      kill "$xvfb_pid" 2>/dev/null || true
      rm -f "$told"
      return 1
    fi
    sleep 0.05
  done
  rm -f "$told"
  export DISPLAY=:$number
}
