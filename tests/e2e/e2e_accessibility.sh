#!/usr/bin/env bash
# The built program read through the desktop's accessibility bus (AT-SPI), as a
# screen reader reads it: every control has a name of its own, the text fields
# show no parts of their own, the colors can be heard, before and after a hex
# value is typed with real keys, and the names are in the user's language.
# Everything is private to the test: the session bus, the accessibility bus
# and the X display.
set -euo pipefail

# shellcheck source=../../tools/lib/atspi_bus.sh
source "$(dirname "$0")/../../tools/lib/atspi_bus.sh"
run_in_own_session_bus "$0" "$@"

source "$(dirname "$0")/../../tools/lib/e2e_x11.sh"
READ=("/usr/bin/python3" "$(dirname "$0")/atspi_read.py")
trap 'stop_atspi_bus; cleanup' EXIT

start_xvfb 1024x768
start_atspi_bus

# Qt serves the accessibility bus when a screen reader says so, or always with this.
start_app QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

# role | name | description | text or value | focused
expect_tree() {
    local got="$E2E_TMP/tree.txt"
    "${READ[@]}" tree >"$got" || fail "could not read the program through AT-SPI"
    diff -u - "$got" || fail "the accessible tree differs ($1)"
}

expect_tree "at start" <<'EOF'
filler | Kromlo v1.03
  image | Current color | FFFFFF
  push button | Screencolor
  push button | Color dialog
  push button | Help
  push button | Close |  |  | focused
  label | Kromlo on www | Go to hompage for latest version
  panel | Color slots
    image | Color slot 1 | FFFFFF
    image | Color slot 2 | FFFFFF
    image | Color slot 3 | FFFFFF
    image | Color slot 4 | FFFFFF
    image | Color slot 5 | FFFFFF
    image | Color slot 6 | FFFFFF
    image | Color slot 7 | FFFFFF
  panel | Settings
    label | R
    label | G
    label | B
    label | RGB:
    label | HEX:
    text | Hex |  | text=FFFFFF
    scroll bar | Red |  | value=255 [0..255]
    scroll bar | Green |  | value=255 [0..255]
    scroll bar | Blue |  | value=255 [0..255]
    text | Red |  | text=255
    text | Green |  | text=255
  text | Blue |  | text=255
EOF

# A screen reader hears the new color when the preview announces it.
"${READ[@]}" watch "Current color" 12A4C8 >"$E2E_TMP/watch.txt" 2>&1 &
WATCH_PID=$!
# listening: the listener says it is ready, or has ended.
listening() {
    grep -q ready "$E2E_TMP/watch.txt" || ended "$WATCH_PID"
}
poll listening || true # the file tells
grep -q ready "$E2E_TMP/watch.txt" || fail "the listener did not start: $(cat "$E2E_TMP/watch.txt")"

xdotool key alt+e # S&ettings: the hex field, its text selected
xdotool type --delay 20 12a4c8
wait "$WATCH_PID" || fail "$(grep -v '^ready$' "$E2E_TMP/watch.txt")"

expect_tree "after typing 12a4c8" <<'EOF'
filler | Kromlo v1.03
  image | Current color | 12A4C8
  push button | Screencolor
  push button | Color dialog
  push button | Help
  push button | Close
  label | Kromlo on www | Go to hompage for latest version
  panel | Color slots
    image | Color slot 1 | FFFFFF
    image | Color slot 2 | FFFFFF
    image | Color slot 3 | FFFFFF
    image | Color slot 4 | FFFFFF
    image | Color slot 5 | FFFFFF
    image | Color slot 6 | FFFFFF
    image | Color slot 7 | FFFFFF
  panel | Settings
    label | R
    label | G
    label | B
    label | RGB:
    label | HEX:
    text | Hex |  | text=12a4c8 | focused
    scroll bar | Red |  | value=18 [0..255]
    scroll bar | Green |  | value=164 [0..255]
    scroll bar | Blue |  | value=200 [0..255]
    text | Red |  | text=18
    text | Green |  | text=164
  text | Blue |  | text=200
EOF

xdotool key Escape
wait_app_exit

# In the language of the locale the desktop gives: the same controls under
# their German names, then under their Hebrew ones.
start_app QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=de_DE.UTF-8
expect_tree "in German" <<'EOF'
filler | Kromlo v1.03
  image | Aktuelle Farbe | FFFFFF
  push button | Bildschirmfarbe
  push button | Farbdialog
  push button | Hilfe
  push button | Schließen |  |  | focused
  label | Kromlo im Web | Zur Homepage mit der neuesten Version
  panel | Farbspeicher
    image | Farbspeicher 1 | FFFFFF
    image | Farbspeicher 2 | FFFFFF
    image | Farbspeicher 3 | FFFFFF
    image | Farbspeicher 4 | FFFFFF
    image | Farbspeicher 5 | FFFFFF
    image | Farbspeicher 6 | FFFFFF
    image | Farbspeicher 7 | FFFFFF
  panel | Einstellungen
    label | R
    label | G
    label | B
    label | RGB:
    label | HEX:
    text | Hex |  | text=FFFFFF
    scroll bar | Rot |  | value=255 [0..255]
    scroll bar | Grün |  | value=255 [0..255]
    scroll bar | Blau |  | value=255 [0..255]
    text | Rot |  | text=255
    text | Grün |  | text=255
  text | Blau |  | text=255
EOF
xdotool key Escape
wait_app_exit

start_app QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 LC_ALL=he_IL.UTF-8
expect_tree "in Hebrew" <<'EOF'
filler | Kromlo v1.03
  image | הצבע הנוכחי | FFFFFF
  push button | צבע מהמסך
  push button | חלון צבעים
  push button | עזרה
  push button | סגירה |  |  | focused
  label | Kromlo ברשת | מעבר לאתר הבית לגרסה העדכנית
  panel | תאי צבע
    image | תא צבע 1 | FFFFFF
    image | תא צבע 2 | FFFFFF
    image | תא צבע 3 | FFFFFF
    image | תא צבע 4 | FFFFFF
    image | תא צבע 5 | FFFFFF
    image | תא צבע 6 | FFFFFF
    image | תא צבע 7 | FFFFFF
  panel | הגדרות
    label | R
    label | G
    label | B
    label | RGB:
    label | HEX:
    text | Hex |  | text=FFFFFF
    scroll bar | אדום |  | value=255 [0..255]
    scroll bar | ירוק |  | value=255 [0..255]
    scroll bar | כחול |  | value=255 [0..255]
    text | אדום |  | text=255
    text | ירוק |  | text=255
  text | כחול |  | text=255
EOF
xdotool key Escape
wait_app_exit
echo "e2e accessibility: ok"
