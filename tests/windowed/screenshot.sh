#!/bin/bash
# Takes the README's pictures (see screenshot.py) in a scratch Wine prefix and an
# Xvfb display of its own. Needs dist/x64 and
# the x64 test helpers (tests/build-helpers.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# Without Wine's own fonts (Marlett draws the title bar's buttons, Tahoma the
# text) the buttons come out as letters.
if ! dpkg-query -W -f='${Status}' fonts-wine 2>/dev/null | grep -q "ok installed"; then
    echo "screenshot.sh: installing fonts-wine"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends fonts-wine >/dev/null
fi

export WINEPREFIX
WINEPREFIX=$(mktemp -d /tmp/tandemw-shot.XXXXXX)
trap '"$here/../e2e/wine-prefix.sh" cleanup' EXIT
"$here/../e2e/wine-prefix.sh" setup >/dev/null
# Debian's Wine does not take them from fonts-wine's folder by itself; a
# prefix uses every font in its own Fonts folder.
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
WINEDLLOVERRIDES="mscoree,mshtml=" "$here/../e2e/run-arch.sh" x64 --x -- python3 "$here/screenshot.py" "$@"
