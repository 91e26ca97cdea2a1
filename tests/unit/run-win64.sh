#!/bin/sh
# run-win64.sh UNIT_TESTS_EXE: runs the Windows build of the unit tests under
# wine64, and fails with a plain message when that build is missing.
exe=$1
if [ ! -f "$exe" ]; then
    echo "unit_win64: $exe does not exist; build it with tests/build-helpers.sh (x86_64 cross build) first"
    exit 1
fi
: "${WINEPREFIX:?WINEPREFIX must be set}"
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
/usr/lib/wine/wine64 "$exe"
rc=$?
# Stop the prefix's wineserver, which would otherwise hold the test's output open.
/usr/lib/wine/wineserver -k >/dev/null 2>&1
# 77 means "skipped" to CTest; a real failure must never read as one.
[ $rc -eq 77 ] && rc=1
exit $rc
