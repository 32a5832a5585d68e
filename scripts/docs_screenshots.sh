#!/usr/bin/env bash
# Makes the README's pictures again: the main window beside a few of Wine's
# own programs with a row selected, and the About box, in a private Xvfb.
# It overwrites the tracked files docs/main_window.png and docs/about_box.png
# and ends by naming each one and whether it now differs from the committed
# picture (git diff shows the change; git checkout -- <file> undoes it).
# (docs/splash.png comes from the end-to-end run:
# <cross dir>/e2e-run/e2e/startup.splash_timer/splash.png.)
#   scripts/docs_screenshots.sh   (VX_CROSS_DIR: the cross build, default build/cross)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
export VX_CROSS_DIR=${VX_CROSS_DIR:-$root/build/cross}
cross_dir=$VX_CROSS_DIR
bash scripts/build.sh cross
[[ -f $cross_dir/vantorix.exe ]] || { echo "docs_screenshots: $cross_dir/vantorix.exe was not built" >&2; exit 1; }
source scripts/wine_env.sh
vx_wine_up "$cross_dir"
wine notepad >/dev/null 2>&1 &
sleep 1.5
wine taskmgr >/dev/null 2>&1 &
sleep 1.5
wine winemine >/dev/null 2>&1 &
sleep 1.5
wine "$cross_dir/vantorix.exe" >/dev/null 2>&1 &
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
# Which tracked pictures were rewritten, and whether they changed.
for f in docs/main_window.png docs/about_box.png; do
  if ! git ls-files --error-unmatch "$f" >/dev/null 2>&1; then
    echo "docs_screenshots: wrote $f (not tracked)"
  elif git diff --quiet -- "$f"; then
    echo "docs_screenshots: rewrote tracked $f (same as the committed picture)"
  else
    echo "docs_screenshots: rewrote tracked $f (differs from the committed picture: git diff -- $f)"
  fi
done
