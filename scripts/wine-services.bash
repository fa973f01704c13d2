# Sourced by scripts/wine.sh and scripts/wine32.sh: starts Wine's services for
# the prefix in the environment, unless a session of it is running.
#
# The first program of a session starts Wine's own services, which live until
# the session ends, 5 s after its last program, holding the output they were
# given: a test's, CTest would wait for them, 3 s and more after every test.
# So they are started here with nothing of the caller's to hold. Tests run in
# parallel: the caller holds a lock of the prefix, so that one of them starts
# the services and the others wait.
# Usage: start_wine_services WINE WINESERVER
start_wine_services() {
  local wine=$1 wineserver=$2
  # The server's status: 0 when it started (and stays 5 s after its last
  # program), 2 when one is running.
  if "$wineserver" -p5 </dev/null >/dev/null 2>&1; then
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
  fi
}
