#!/bin/bash
# run-arch.sh ARCH [--x] -- COMMAND [ARGS...]
# Runs a Linux COMMAND (a test script) where Windows programs of ARCH (x86 or
# x64) can be started with Wine, in the WINEPREFIX of the caller.
#   x64: directly.
#   x86: directly when this kernel runs 32-bit code; otherwise through the
#        shared i686-run tools (every 32-bit process under qemu-i386) when they
#        are beside the project; otherwise the run is skipped: one line that
#        says so, and exit status 77, which CTest reports as skipped.
#        TANDEM_X86_QEMU=1 takes the qemu way on any kernel (after
#        i686-run/prepare --mode qemu-user): the way, and the speed, of a
#        machine that cannot run 32-bit code.
#   --x: COMMAND gets an Xvfb display of its own, stopped by its pid after.
# The prefix's wineserver is stopped when COMMAND is done.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
# The shared tools lie beside the project; a clone of it (as CI makes) finds
# them beside the repository it was cloned from, as test.sh does: so a
# "ctest -R ..." in the build finds them too.
shared=${TANDEM_SHARED_DIR:-$root/../shared}
origin=$(git -C "$root" remote get-url origin 2>/dev/null || true)
if [ ! -d "$shared" ] && [ -d "$origin" ] && [ -d "$origin/../shared" ]; then
    shared=$(cd "$origin/../shared" && pwd)
fi

arch=$1; shift
want_x=0
if [ "${1:-}" = "--x" ]; then want_x=1; shift; fi
[ "${1:-}" = "--" ] && shift
: "${WINEPREFIX:?WINEPREFIX must be set}"
export WINEDEBUG=${WINEDEBUG:--all}

native32() {
    local ld=/usr/lib/i386-linux-gnu/ld-linux.so.2
    [ -x "$ld" ] && "$ld" --version >/dev/null 2>&1
}

# The command runs with one wineserver for all of its Windows programs, and
# Wine's own services started beforehand, away from the command's pipes (a
# service that inherited a pipe would keep it open after its program ended).
# Otherwise each program would start a server and the services anew.
prime='/usr/lib/wine/wineserver -p; /usr/lib/wine/wine64 cmd /c exit </dev/null >/dev/null 2>&1'
finish='/usr/lib/wine/wineserver -k >/dev/null 2>&1'
inner() { sh -c "$prime"; "$@"; local rc=$?; sh -c "$finish"; return $rc; }

with_display() {
    local work display pid rc
    work=$(mktemp -d)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    pid=$!
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
    if [ ! -s "$work/display" ]; then
        echo "run-arch: Xvfb did not start: $(tail -3 "$work/xvfb.log")" >&2
        kill "$pid" 2>/dev/null; rm -rf "$work"; return 1
    fi
    DISPLAY=:$(head -1 "$work/display") inner "$@"
    rc=$?
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    rm -rf "$work"
    return $rc
}

direct() {
    if [ $want_x = 1 ]; then with_display "$@"; else inner "$@"; fi
}

case $arch in
    x64) direct "$@"; exit $? ;;
    x86) ;;
    *) echo "run-arch: unknown architecture $arch" >&2; exit 2 ;;
esac

if native32 && [ "${TANDEM_X86_QEMU:-0}" != 1 ]; then direct "$@"; exit $?; fi
runner=$shared/i686-run/run-i686
if [ -x "$runner" ] && [ -f "${I686RUN_CACHE:-/tmp/i686run}/mode" ]; then
    opts=(--timeout 1200)
    [ $want_x = 1 ] || opts+=(--no-x)
    [ "${TANDEM_X86_QEMU:-0}" = 1 ] && opts+=(--mode qemu-user)
    # run-i686 sets up its own prefix; the test keeps using the caller's.
    "$runner" "${opts[@]}" "$PWD" -- env WINEPREFIX="$WINEPREFIX" WINEDEBUG="$WINEDEBUG" \
        bash -c "$prime; \"\$@\"; rc=\$?; $finish; exit \$rc" inner "$@"
    exit $?
fi
echo "SKIPPED: x86 run: this kernel cannot run 32-bit code and the i686-run tools are not available"
exit 77
