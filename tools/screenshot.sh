#!/usr/bin/env bash
# Makes the README's picture of the data editor: the editor on the bundled A9L example under a
# virtual X server of its own, with --no-splash, its tag tree shown and a table selected; the
# main window is captured with ImageMagick's import. Needs xvfb, xdotool and imagemagick.
#   tools/screenshot.sh [BUILD_DIR] [OUT.png]   (defaults: build, docs/images/editor.png)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$root/build}
out=${2:-$root/docs/images/editor.png}
for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || {
        echo "screenshot.sh: $tool is not installed" >&2
        exit 1
    }
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# die LOG TEXT: shows what the program said and stops.
die() {
    cat "$1" >&2
    echo "screenshot.sh: $2" >&2
    exit 1
}
# wait_for TENTHS COMMAND...: runs COMMAND every tenth of a second until it succeeds.
wait_for() {
    local tries=$1
    shift
    for _ in $(seq "$tries"); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Xvfb picks a free display and writes its number to descriptor 3.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
wait_for 100 test -s "$work/display" || die "$work/xvfb.log" "Xvfb did not start"
export DISPLAY=":$(cat "$work/display")"

# A program folder of its own, seeded as ./run seeds build/home; the settings in the same
# temporary home, without the search for devices at start-up.
home=$work/home
mkdir -p "$home/bins" "$home/definitions"
cp "$root/examples/definitions/"* "$home/definitions/"
cp "$root/examples/bins/eec4_a9l.bin" "$home/bins/"
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data CALVANE_HOME=$home
"$build/bin/calvane-cli" settings set SearchAtStartup 0
"$build/bin/calvane" --no-splash "$home/bins/eec4_a9l.bin" >"$work/editor.log" 2>&1 &
pids+=($!)

wait_for 300 xdotool search --onlyvisible --name Calvane >/dev/null 2>&1 ||
    die "$work/editor.log" "the editor's window did not appear"
sleep 2 # the data editor opens the bin once the event loop runs
# The tool bar's Tile Horizontally lets the one data editor fill the frame (without a window
# manager xdotool's keys reach the editor, not the main menu, so the button is clicked where
# it is drawn; the check below notices when it moved). Typing in the tag tree, which has the
# focus, selects the spark table by the start of its name. xdotool says it finds no focused window where
# no window manager runs; the keys still go to the one with the focus.
pixel() { import -window root -display "$DISPLAY" png:- | convert png:- -format '%[pixel:p{1270,700}]' info:; }
background=$(pixel)
xdotool mousemove 242 38 click 1 2>/dev/null
sleep 1
xdotool mousemove 1279 799 type --delay 50 spark_b 2>/dev/null
sleep 2

mkdir -p "$(dirname "$out")"
# The frame's empty background, seen before the tiling, is covered by a data editor that
# fills the frame.
if [ "$(pixel)" = "$background" ]; then
    echo "screenshot.sh: the data editor does not fill the frame (Tile Horizontally moved?)" >&2
    exit 1
fi
import -window root -display "$DISPLAY" "$work/screen.png"
# Without the time stamps and other chunks ImageMagick writes.
convert "$work/screen.png" -strip "$out"
echo "$out"
