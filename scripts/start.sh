#!/usr/bin/env bash
# Builds the program, prepares the demo start directory run/ (kept out of
# git) and starts the program there, on the embedded database server.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VESK_BUILD_DIR:-$top/build}
run=$top/run
"$top/scripts/build.sh"

# The demo keeps its workstation settings and its server folder inside run/,
# so it never touches the settings of a real installation of this account.
export XDG_CONFIG_HOME=$run/config
export XDG_DATA_HOME=$run/data
server=$XDG_DATA_HOME/Vesk/server
mkdir -p "$run" "$XDG_CONFIG_HOME" "$server" "$run/documents"
# Its reports go to run/documents/"Отчёты Vesk", not to the account's documents folder.
printf 'XDG_DOCUMENTS_DIR="%s"\n' "$run/documents" > "$XDG_CONFIG_HOME/user-dirs.dirs"

# The demo catalogue "Vesk" with its data set; every demo operator's password is "demo".
echo demo | "$build/tools/vesk-db/vesk-db" demo "$server" Vesk

# The report templates and the help pages live in the start directory.
cp -u "$build"/templates/*.xltx "$build"/help/*.html "$build"/help/*.css "$run"/

# The parameter file of a head-office workstation in mode 2 (the local server),
# the administrator preset; an empty first line means the catalogue "Vesk".
if [ ! -f "$run/param.ini" ]; then
  printf '\r\n2\r\n0\r\n1\r\n1\r\n0\r\n0\r\n0\r\n0\r\n' > "$run/param.ini"
fi

cd "$run"
exec "$build/app/vesk"
