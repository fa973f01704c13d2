# What the tests of quarzel.exe under Wine share, after x-session.bash's
# begin_session: Wine's loader for the program's kind, a prefix of the
# build's own, and the prefix's build number put back if a run changed it.
#
#   wine_session QUARZEL.EXE PREFIX   sets $wine and exports WINEPREFIX (the
#                                     folder PREFIX beside the program),
#                                     made on first use; returns 1 when it
#                                     was made now, 0 when it was there

# Wine's server is no child of ours: it goes before the wait for the
# programs that talk to it.
end_others() { [[ -n ${WINEPREFIX:-} ]] && /usr/lib/wine/wineserver -k 2>/dev/null || true; }
# The build number as the prefix has it, put back if a run changed it.
numberKey='HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion'
buildNumber=
restore_build_number() {
  [[ -n $buildNumber ]] || return 0
  "$wine" reg add "$numberKey" /v CurrentBuildNumber /t REG_SZ /d "$buildNumber" /f >/dev/null 2>&1
}
trap 'restore_build_number; end_session' EXIT

wine_session() {
  # Wine's loader for the program's kind: a 32-bit one runs through qemu-i386
  # (scripts/setup-wine32.sh).
  if file -b "$1" | grep -q '^PE32+'; then
    wine=/usr/lib/wine/wine64
  else
    wine=/usr/lib/wine/wine
  fi
  export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEPREFIX=$(dirname "$1")/$2
  [[ ! -f $WINEPREFIX/system.reg ]] || return 0
  DISPLAY= /usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || fail "wineboot did not make $WINEPREFIX"
  return 1
}
