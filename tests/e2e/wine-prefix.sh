#!/bin/bash
# wine-prefix.sh setup|cleanup
# Makes a fresh Wine prefix in $WINEPREFIX for one test run, or stops its
# wineserver and removes it. Where 32-bit programs run through qemu, the prefix
# is made in the same environment as they will run in.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
: "${WINEPREFIX:?WINEPREFIX must be set}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
case ${1:-} in
    setup)
        /usr/lib/wine/wineserver -k >/dev/null 2>&1
        rm -rf "$WINEPREFIX"
        boot='/usr/lib/wine/wine64 wineboot --init && /usr/lib/wine/wineserver -w'
        "$here/run-arch.sh" x86 -- sh -c "$boot"
        rc=$?
        if [ $rc = 77 ]; then sh -c "$boot"; rc=$?; fi
        [ -f "$WINEPREFIX/system.reg" ] || { echo "wine-prefix: no prefix made in $WINEPREFIX" >&2; exit 1; }
        echo "wine-prefix: made $WINEPREFIX"
        ;;
    cleanup)
        /usr/lib/wine/wineserver -k >/dev/null 2>&1
        rm -rf "$WINEPREFIX"
        ;;
    *) echo "usage: wine-prefix.sh setup|cleanup" >&2; exit 2 ;;
esac
