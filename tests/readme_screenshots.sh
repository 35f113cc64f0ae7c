#!/usr/bin/env bash
# The README's pictures of the main window (docs/screenshots/) are the ones
# that the build makes from the program (tools/screenshots.sh), pixel for
# pixel. Usage: readme_screenshots.sh MADE-DIR KEPT-DIR
set -euo pipefail
made="$1"
kept="$2"
for name in main-window-light.png main-window-dark.png; do
    if [ ! -s "$made/$name" ]; then
        echo "the build made no $made/$name (the dark one needs adwaita-qt6)" >&2
        exit 1
    fi
    differ=$(compare -metric AE "$made/$name" "$kept/$name" null: 2>&1) || true
    if [ "$differ" != 0 ]; then
        echo "$kept/$name is not what the program shows now ($differ pixels differ);" \
            "if the change is meant: cp $made/$name $kept/" >&2
        exit 1
    fi
done
echo "the README's pictures match the program"
