# The environment every Wine process of the project runs in: the prefix (the project's own, never
# ~/.wine), quiet output, no Mono or Gecko installer, and no debugger: a crash ends the program at
# once instead of waiting in Wine's debugger. Sourced by the scripts that start Wine,
# so the test programs and the Wine server they share see the same settings.
# The prefix is $VX_WINEPREFIX when set, else build/wineprefix of this tree.
vx_scripts=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
export WINEPREFIX=${VX_WINEPREFIX:-$vx_scripts/../build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winedbg.exe=d}
# The name of the server directory, which Wine keys by the prefix's device and inode (under a
# temporary folder of its choosing); a running server works in it.
vx_wine_server_name() {
  local ids
  ids=$(stat -L -c '%d %i' "$WINEPREFIX" 2>/dev/null) || return 1
  # shellcheck disable=SC2086
  printf 'server-%x-%x' $ids
}
# True when a Wine server of this user serves $WINEPREFIX.
vx_wine_server_up() {
  local name pid
  name=$(vx_wine_server_name) || return 1
  for pid in $(pgrep -u "$(id -u)" -x wineserver64 || true); do
    [ "$(basename "$(readlink "/proc/$pid/cwd" 2>/dev/null)")" = "$name" ] && return 0
  done
  return 1
}
