#!/usr/bin/env bash
# Sets up, builds (with AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test,
# with a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build_test.sh
build=build-test
# The tests never use the user's display, window manager or desktop settings:
# they run on an Xvfb display of their own (even when DISPLAY is set), with
# Qt's X11 platform and no Qt theme, style, scaling or input method of the
# user's, and keep what Qt saves in a settings folder of their own.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/runtime"
isolated=(env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORMTHEME -u QT_STYLE_OVERRIDE
  -u QT_SCALE_FACTOR -u QT_SCREEN_SCALE_FACTORS -u QT_AUTO_SCREEN_SCALE_FACTOR
  -u QT_ENABLE_HIGHDPI_SCALING -u QT_FONT_DPI -u QT_IM_MODULE -u XMODIFIERS
  QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime")
xvfb-run -a -s "-screen 0 1920x1200x24" "${isolated[@]}" \
  ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
