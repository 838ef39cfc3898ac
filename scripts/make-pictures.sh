#!/usr/bin/env bash
# Makes the pictures of the program in docs/pictures/ from the demo, so that
# they show the forms as they are now: builds the program (build/ or
# $VESK_BUILD_DIR), prepares a demo start directory of its own as
# scripts/start.sh does (in a temporary folder), starts an X server of its
# own (Xvfb, 1366 x 768, no window manager) and drives the program there with
# xdotool as an operator would: the login, the fuel page and a delivery card
# (the fuel operator of branch 1), the transport page and a waybill card (the
# transport operator of branch 1), and one printed form: the waybill the
# program writes, converted to PDF by LibreOffice and its first page drawn.
#
# The demo's data and the program's "today" are those of a fixed day
# ($VESK_PICTURES_DAY, faked with libfaketime), so the pictures change only
# when the forms do. Each step waits for the window it opens and stops the
# script, naming the picture, when that window does not come.
#
#   ./scripts/make-pictures.sh            # all pictures
#   VESK_PICTURES_KEEP=1 ./scripts/...     # keeps the temporary folder and says where
set -euo pipefail
shopt -s inherit_errexit
top=$(cd "$(dirname "$0")/.." && pwd)
build=${VESK_BUILD_DIR:-$top/build}
out=$top/docs/pictures
day=${VESK_PICTURES_DAY:-2026-12-15 10:00:00}

# ---- What it needs ---------------------------------------------------------------
faketime_lib=/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1
missing=()
for tool in Xvfb:xvfb xdotool:xdotool import:imagemagick convert:imagemagick soffice:libreoffice-calc \
  pdftoppm:poppler-utils cmake:cmake ninja:ninja-build; do
  command -v "${tool%%:*}" >/dev/null 2>&1 || missing+=("${tool#*:}")
done
[ -f "$faketime_lib" ] || missing+=(libfaketime)
if [ ${#missing[@]} -gt 0 ]; then
  echo "make-pictures: install the Debian packages: $(printf '%s\n' "${missing[@]}" | sort -u | tr '\n' ' ')" >&2
  exit 1
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" --parallel --target vesk vesk-db vesk_templates vesk_help

# ---- The demo's start directory ------------------------------------------------------
work=$(mktemp -d -t vesk-pictures.XXXXXX)
run=$work/run
export XDG_CONFIG_HOME=$run/config
export XDG_DATA_HOME=$run/data
export XDG_RUNTIME_DIR=$work/runtime
# Its own instance guard: a copy of the program running elsewhere does not stop it.
export VESK_INSTANCE_DIR=$work/instance
server=$XDG_DATA_HOME/Vesk/server
mkdir -p "$run" "$XDG_CONFIG_HOME" "$server" "$run/documents" "$XDG_RUNTIME_DIR" "$VESK_INSTANCE_DIR"
chmod 700 "$XDG_RUNTIME_DIR" "$VESK_INSTANCE_DIR"
printf 'XDG_DOCUMENTS_DIR="%s"\n' "$run/documents" >"$XDG_CONFIG_HOME/user-dirs.dirs"
cp "$build"/templates/*.xltx "$build"/help/*.html "$build"/help/*.css "$run"/
# The workstation's settings: the embedded server of the demo, and in place of
# the spreadsheet program a script that notes the workbooks the program writes.
mkdir -p "$XDG_CONFIG_HOME/Vesk"
cat >"$work/open-report" <<EOF_OPEN
#!/bin/sh
echo "\$1" >>"$work/opened"
EOF_OPEN
chmod +x "$work/open-report"
cat >"$XDG_CONFIG_HOME/Vesk/workstation.conf" <<EOF_CONF
[central]
server=
login=sa
password=

[local]
server=$server
login=sa
password=

[reports]
folder=
program=$work/open-report
EOF_CONF
chmod 600 "$XDG_CONFIG_HOME/Vesk/workstation.conf"

# Every program of the script reads the same fixed clock, in one time zone.
export TZ=UTC
faked() { LD_PRELOAD=$faketime_lib FAKETIME="@$day" FAKETIME_DONT_RESET=1 "$@"; }
echo demo | faked "$build/tools/vesk-db/vesk-db" demo "$server" Vesk >/dev/null

# ---- The X server --------------------------------------------------------------------
xvfb_pid=
app_pid=
finish() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
  if [ -n "${VESK_PICTURES_KEEP:-}" ]; then
    echo "make-pictures: the demo's folder is kept in $work" >&2
  else
    rm -rf "$work"
  fi
}
trap finish EXIT
for n in $(seq 91 140); do
  if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
    Xvfb ":$n" -screen 0 1366x768x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=:$n
    sleep 1
    kill -0 "$xvfb_pid" 2>/dev/null && break
    xvfb_pid=
  fi
done
[ -n "$xvfb_pid" ] || { echo "make-pictures: no free X display" >&2; exit 1; }

# The id of the visible window whose name matches (a regular expression), once it exists.
window() {
  local pattern=$1 seconds=${2:-30} id
  for _ in $(seq 1 $((seconds * 4))); do
    id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.25
  done
  return 1
}
# Waits for a window or stops, naming what was being made.
expect() {
  local id
  id=$(window "$1" "${3:-30}") || { echo "make-pictures: $2: no window '$1' came" >&2; exit 1; }
  echo "$id"
}
keys() { xdotool windowfocus --sync "$1" 2>/dev/null || true; shift; xdotool key --delay 80 "$@"; }
typed() { xdotool windowfocus --sync "$1" 2>/dev/null || true; shift; xdotool type --delay 40 "$*"; }
# A click at a point of a window (x, y from its top-left corner; negative from its right or bottom).
click() {
  local id=$1 x=$2 y=$3 count=${4:-1} w h
  eval "$(xdotool getwindowgeometry --shell "$id")"
  w=$WIDTH h=$HEIGHT
  [ "$x" -lt 0 ] && x=$((w + x))
  [ "$y" -lt 0 ] && y=$((h + y))
  xdotool mousemove --window "$id" "$x" "$y" click --repeat "$count" --delay 120 1
}
# A window's picture, its colours reduced where that keeps it small.
picture() {
  local id=$1 name=$2 file=$out/$2.png
  sleep 1.5 # the window has painted its last change
  xdotool mousemove 1365 767 # no hover highlight, no tool tip
  sleep 0.5
  import -window "$id" "$work/$name.png"
  store "$work/$name.png" "$file"
}
store() {
  convert "$1" -strip +dither -colors 192 "PNG8:$2"
  if command -v optipng >/dev/null 2>&1; then optipng -quiet -o2 "$2"; fi
  echo "make-pictures: $2 ($(stat -c %s "$2") bytes)" >&2
}

# Starts the program as the operator the parameter file names (workstation's
# branch, role, operator), answers the login with the demo's password and
# sets main to the main window's id; "login" also keeps a picture of the login window.
session() {
  local branch=$1 role=$2 user=$3 shot=${4:-} login
  # Line 1 empty: the catalogue "Vesk"; mode 2, the local (embedded) server.
  printf '\r\n2\r\n%s\r\n%s\r\n%s\r\n0\r\n0\r\n0\r\n0\r\n' "$branch" "$role" "$user" >"$run/param.ini"
  (cd "$run" && exec env LD_PRELOAD=$faketime_lib FAKETIME="@$day" FAKETIME_DONT_RESET=1 "$build/app/vesk" \
    >>"$work/vesk.log" 2>&1) &
  app_pid=$!
  login=$(expect '^Авторизация$' "login")
  [ "$shot" = login ] && picture "$login" login
  typed "$login" demo
  keys "$login" Return
  main=$(expect 'Версия от' "main window")
  sleep 2 # the background load of the page's lists
}
ended() {
  kill "$app_pid" 2>/dev/null || true
  wait "$app_pid" 2>/dev/null || true
  app_pid=
}

mkdir -p "$out"

# ---- The login, the fuel page, a delivery card: the fuel operator of branch 1
session 1 0 6 login
picture "$main" fuel-page
# "Редактировать" under the deliveries and transfers (the left half's lower right corner).
eval "$(xdotool getwindowgeometry --shell "$main")"
click "$main" $((WIDTH / 2 - 60)) -38
card=$(expect '^Приход$' "delivery-card")
picture "$card" delivery-card
keys "$card" Escape
ended

# ---- The transport page, a waybill card, a printed waybill: the transport operator of branch 1
session 1 2 7
picture "$main" transport-page
# The buttons over the waybills lie in the lower half, whose top is the window's middle.
eval "$(xdotool getwindowgeometry --shell "$main")"
buttons=$((HEIGHT / 2 + 96))
click "$main" 200 $buttons # "Редактировать": the current waybill
card=$(expect '^Редактирование путевого листа$' "waybill-card")
picture "$card" waybill-card
keys "$card" Escape
sleep 1
click "$main" 330 $buttons # "Путевой лист": the print of the current waybill
for _ in $(seq 1 60); do [ -s "$work/opened" ] && break; sleep 0.5; done
[ -s "$work/opened" ] || { echo "make-pictures: waybill-print: no workbook was written" >&2; exit 1; }
ended
workbook=$(head -n1 "$work/opened")
soffice -env:UserInstallation="file://$work/office" --headless --convert-to pdf --outdir "$work/pdf" "$workbook" \
  >/dev/null 2>&1
pdf=$(ls "$work"/pdf/*.pdf)
pdftoppm -png -r 80 -f 1 -l 1 -singlefile "$pdf" "$work/waybill-print"
store "$work/waybill-print.png" "$out/waybill-print.png"
