#!/usr/bin/env bash
# Makes the README's pictures again: the main window beside a few of Wine's
# own programs with a row selected, and the About box, in a private Xvfb.
# (docs/splash.png comes from the end-to-end run: build/cross/e2e-out/splash.png.)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/build.sh cross
source scripts/wine_env.sh
vx_wine_up build/cross
wine notepad >/dev/null 2>&1 &
sleep 1.5
wine taskmgr >/dev/null 2>&1 &
sleep 1.5
wine winemine >/dev/null 2>&1 &
sleep 1.5
wine build/cross/vantorix.exe >/dev/null 2>&1 &
sleep 5
main=$(xdotool search --onlyvisible --name '^Vantorix$' | tail -1)
xdotool windowraise "$main"
sleep 0.3
eval "$(xdotool getwindowgeometry --shell "$main")"
# The first click activates the window, whose repaint rebuilds the list;
# the second one selects a row that stays selected.
xdotool mousemove $((X + 40)) $((Y + 60)) click 1
sleep 0.8
xdotool mousemove $((X + 40)) $((Y + 88)) click 1
sleep 0.8
xdotool mousemove $((X + 300)) $((Y + 380))
sleep 0.5
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage docs/main_window.png
xdotool key alt+h Return
sleep 1.5
about=$(xdotool search --onlyvisible --name '^About Vantorix$' | tail -1)
eval "$(xdotool getwindowgeometry --shell "$about")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage docs/about_box.png
echo "docs/main_window.png docs/about_box.png"
