# Sourced by scripts/wine.sh and scripts/wine32.sh: starts a Wine session of
# the prefix in the environment, unless one is running.
#
# The first program of a session starts Wine's own services, which live until
# the session ends, 5 s after its last program, holding the output they were
# given: a test's, CTest would wait for them, 3 s and more after every test.
# So the session is started here with nothing of the caller's to hold.
# Usage: start_wine_session WINE WINESERVER LOCK
start_wine_session() {
  local wine=$1 wineserver=$2 lock=$3
  # Tests run in parallel: one of them starts the session, the others wait.
  exec 9>"$lock"
  flock 9
  # The server's status: 0 when it started (and stays 5 s after its last
  # program), 2 when one is running.
  if "$wineserver" -p5 </dev/null >/dev/null 2>&1; then
    "$wine" cmd /c exit </dev/null >/dev/null 2>&1 || true
  fi
  flock -u 9
  exec 9>&-
}
