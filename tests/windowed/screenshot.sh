#!/bin/bash
# Takes the README's pictures (see screenshot.py) in a scratch Wine prefix and an
# Xvfb display of its own. Needs dist/x64 and
# the x64 test helpers (tests/build-helpers.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

export WINEPREFIX
WINEPREFIX=$(mktemp -d /tmp/tandemw-shot.XXXXXX)
trap '"$here/../e2e/wine-prefix.sh" cleanup' EXIT
"$here/../e2e/wine-prefix.sh" setup >/dev/null
WINEDLLOVERRIDES="mscoree,mshtml=" "$here/../e2e/run-arch.sh" x64 --x -- python3 "$here/screenshot.py" "$@"
