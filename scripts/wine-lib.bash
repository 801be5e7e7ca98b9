# Shared by the Wine scripts (sourced, not run): the environment every Wine call
# gets, where a build's prefixes live, and the pool of prefixes that lets the
# Windows tests run side by side.
#
# A build folder B (the folder with CMakeCache.txt) holds:
#   B/wineprefix        the template, made once by scripts/wine-prefix; nothing
#                       runs in it after that, so copying it is always safe
#   B/wine-slots/N      copies of the template, one per test running at once;
#                       N.lock is held (flock) by the run that uses slot N
# A slot is exclusive: a window test may end every Wine process of its slot
# (wineserver -k) without touching a neighbour. Beside them, B/gui-prefix is
# the window wrapper's prefix for a program outside a build, and B/run-prefix
# the one of `make run`. Each prefix's server keeps its socket in a folder of
# its own in the temporary folder (see qav2lnk_name_server_dir): a run that
# ends a prefix's server removes that folder, and scripts/wine-clean B ends the
# servers of the build's prefixes and removes the slots and the servers'
# folders.

qav2lnk_wine_env() {
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  # A Japanese system (code page 932) unless a test asks for another locale.
  export LC_ALL=${QAV2LNK_WINE_LOCALE:-ja_JP.UTF-8}
}

# The build folder that holds PATH: the nearest folder at or above it with a
# CMakeCache.txt. Prints nothing when there is none.
qav2lnk_build_dir_of() {
  local dir
  if [ -d "$1" ]; then dir=$(cd "$1" && pwd); else dir=$(cd "$(dirname "$1")" 2>/dev/null && pwd) || return 0; fi
  while [ -n "$dir" ] && [ "$dir" != "/" ]; do
    if [ -f "$dir/CMakeCache.txt" ]; then echo "$dir"; return 0; fi
    dir=$(dirname "$dir")
  done
}

# Makes DIR a prepared prefix: a copy of the build's template when TEMPLATE is
# given (a copy takes a moment, wineboot twenty seconds), else a new one. Several
# processes may ask at once; one makes it, the others wait.
qav2lnk_prepare_prefix() {
  local dir=$1 template=${2:-}
  local here
  here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
  if [ -z "$template" ]; then "$here/wine-prefix" "$dir"; return; fi
  "$here/wine-prefix" "$template"
  # A copy is ready when it was made from the template's recipe.
  cmp -s "$dir/.qav2lnk-ready" "$template/.qav2lnk-ready" && return 0
  mkdir -p "$(dirname "$dir")"
  (
    exec 8>"$dir.prepare-lock"
    flock 8
    cmp -s "$dir/.qav2lnk-ready" "$template/.qav2lnk-ready" && exit 0
    rm -rf "$dir" "$dir.copying"
    # Folders are copied and files hard-linked: a copy takes no disk and a
    # twentieth of a second, where a full one takes 600 MB and seconds. Wine
    # writes in place to no file of a prepared prefix but its registry (made
    # for this Wine version: the template's recipe names it, so Wine never
    # updates a copy), and the registry and .ini files are copied whole.
    cp -al "$template" "$dir.copying"
    local file
    for file in "$dir.copying"/*.reg "$dir.copying"/drive_c/windows/*.ini; do
      [ -f "$file" ] || continue
      rm -f "$file"
      cp -p "$template/${file#"$dir.copying"/}" "$file"
    done
    # The template's server folder stays the template's: the copy gets one of
    # its own, which scripts/wine-clean can then remove.
    rm -f "$dir.copying/wineserver"
    qav2lnk_name_server_dir "$dir.copying"
    mv "$dir.copying" "$dir"
  )
}

# Takes a free slot of the pool POOL (copied from TEMPLATE on first use) and
# holds it until this shell ends. Sets QAV2LNK_SLOT (the prefix) and
# QAV2LNK_SLOT_FD (the lock's descriptor: close it in every child that may
# outlive the run, such as the wine server, or the slot stays taken).
qav2lnk_take_slot() {
  local pool=$1 template=$2 slot fd attempt
  mkdir -p "$pool"
  for attempt in $(seq 600); do
    for slot in $(seq 0 63); do
      exec {fd}>"$pool/$slot.lock"
      if flock -n "$fd"; then
        QAV2LNK_SLOT="$pool/$slot"
        QAV2LNK_SLOT_FD=$fd
        qav2lnk_prepare_prefix "$QAV2LNK_SLOT" "$template"
        return 0
      fi
      exec {fd}>&-
    done
    sleep 0.5
  done
  echo "wine: no free slot in $pool" >&2
  return 1
}

# The folder Wine keeps its servers' folders in: TMPDIR, else /tmp, as Wine
# itself takes it. A server's socket path may be about 108 bytes at most, which
# is why the folders lie there and not in the build.
qav2lnk_temp_root() {
  local root=${TMPDIR:-/tmp}
  printf '%s\n' "${root%/}"
}

# Gives PREFIX a folder of its own for its server's socket, before Wine first
# starts in it. Debian's Wine names that folder in PREFIX/wineserver, relative
# to the temporary folder, and makes one when the file is missing; but the
# first processes of a prefix start side by side, each makes one, and all but
# the named one would stay behind in the temporary folder. A named folder that
# is gone is made again, under the same name, by the next Wine process.
qav2lnk_name_server_dir() {
  local root parent
  root=$(qav2lnk_temp_root)
  parent=$(mktemp -d "$root/wine-XXXXXX")
  rm -f "$1/wineserver"
  printf '%s' "${parent#"$root"/}" >"$1/wineserver"
  # Wine takes the name only from a file that no one else could have written.
  chmod 400 "$1/wineserver"
}

# The folder in the temporary folder where the server of PREFIX keeps its
# socket, or nothing when it never had one. Debian's Wine names its parent in
# PREFIX/wineserver; the folder itself is server-<device>-<inode>.
qav2lnk_server_dir_of() {
  local prefix=$1 parent
  [ -f "$prefix/wineserver" ] || return 0
  parent=$(head -c 200 "$prefix/wineserver")
  printf '%s/%s/server-%s-%x\n' "$(qav2lnk_temp_root)" "$parent" "$(stat -c '%D' "$prefix")" "$(stat -c '%i' "$prefix")"
}

# Removes the server's folder of PREFIX and its parent, Wine's folder for the
# prefix, once it is empty: call it only after the server has ended
# (wineserver -w), since a running server still uses its socket.
qav2lnk_remove_server_dir() {
  local server_dir
  server_dir=$(qav2lnk_server_dir_of "$1")
  [ -n "$server_dir" ] || return 0
  rm -rf "$server_dir"
  rmdir "$(dirname "$server_dir")" 2>/dev/null || true
}

# Ends the server of PREFIX, and with it every Wine process of the prefix,
# waits until it has gone, and removes its folder in the temporary folder.
qav2lnk_end_server() {
  WINEPREFIX="$1" wineserver -k </dev/null >/dev/null 2>&1 || true
  WINEPREFIX="$1" wineserver -w </dev/null >/dev/null 2>&1 || true
  qav2lnk_remove_server_dir "$1"
}
