#!/usr/bin/env bash
# Writes the pictures of docs/screenshots/: the chart window with cursors, the About box, the
# battery window and the Communication window by their tools, the rest by the tests, which
# save the windows they check when TAUREX_SCREENSHOT_DIR (or TAUREX_SCREENSHOTS) names a folder.
#   bash scripts/take-screenshots.sh [folder]   (default docs/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
folder=$(realpath "${1:-docs/screenshots}")
mkdir -p "$folder"
scripts/build.sh
export QT_QPA_PLATFORM=offscreen TAUREX_SCREENSHOT_DIR="$folder" TAUREX_SCREENSHOTS="$folder"
build/tool_charts_screenshots "$folder"
build/tool_battery_screenshots "$folder"
build/tool_linkmonitor_screenshots "$folder"
ctest --test-dir build -j2 --timeout 300 --output-on-failure
echo "pictures in $folder"
