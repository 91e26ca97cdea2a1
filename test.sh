#!/bin/bash
# Runs every test: builds dist/ (build.sh), the tests' Windows-side helpers
# (tests/build-helpers.sh) and the native test build, then CTest over all of
# it (unit tests natively and under wine64, the real-JVM contract test, the
# end-to-end tables under Wine on dist/x64 and dist/x86, named and signed
# builds, the sample, and a few seconds of each fuzz target).
# Installs what it needs with apt-get when it is missing: Wine (64- and 32-bit),
# Xvfb, GoogleTest, clang with libFuzzer (for the fuzz smoke runs), and the
# locales that the tests use. Where this kernel cannot run 32-bit code, the
# shared i686-run tools beside the project (../shared/i686-run), or beside the
# repository a clone was made from, run the 32-bit side under qemu; without
# them the x86 runs are reported as skipped.
set -euo pipefail
cd "$(dirname "$0")"
# The shared tools lie beside the project; a clone of it (as CI makes) finds
# them beside the repository it was cloned from. run-arch.sh gets the folder.
shared=${TANDEM_SHARED_DIR:-$(pwd)/../shared}
origin=$(git remote get-url origin 2>/dev/null || true)
if [ ! -d "$shared" ] && [ -d "$origin" ] && [ -d "$origin/../shared" ]; then
    shared=$(cd "$origin/../shared" && pwd)
fi
export TANDEM_SHARED_DIR=$shared

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "ok installed"; }
updated=0
apt_install() {
    local need=() p
    for p in "$@"; do installed "$p" || need+=("$p"); done
    [ ${#need[@]} -gt 0 ] || return 0
    if [ $updated = 0 ]; then apt-get update -qq; updated=1; fi
    echo "test.sh: installing ${need[*]}"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
}
native32() {
    local ld=/usr/lib/i386-linux-gnu/ld-linux.so.2
    [ -x "$ld" ] && "$ld" --version >/dev/null 2>&1
}

apt_install cmake g++ python3 googletest libgtest-dev xvfb wine wine64 openssl
command -v javac >/dev/null || apt_install openjdk-17-jdk-headless
if ! apt_install clang libclang-rt-14-dev; then
    echo "test.sh: clang and libclang-rt-14-dev could not be installed; the fuzz runs will be skipped"
fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
    updated=0
fi
if ! apt_install wine32:i386; then
    echo "test.sh: wine32:i386 could not be installed; the x86 runs depend on the shared i686-run tools"
fi
if ! native32 && [ -x "$shared/i686-run/prepare" ]; then
    echo "test.sh: this kernel cannot run 32-bit code: preparing qemu for the x86 runs"
    "$shared/i686-run/prepare" || echo "test.sh: i686-run prepare failed; the x86 runs will be skipped"
fi

# The contract tests decode arguments under a locale whose character set is
# not UTF-8, as a Western Windows system's code page is not.
if ! locale -a 2>/dev/null | grep -qix 'en_US.iso88591'; then
    apt_install locales
    localedef -i en_US -f ISO-8859-1 en_US.ISO-8859-1 || echo "test.sh: could not generate en_US.ISO-8859-1"
fi
# Under a Japanese locale Wine gives Windows programs code page 932, whose
# double-byte characters the hostile-input tests put in paths and names.
if ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
    apt_install locales
    localedef -i ja_JP -f UTF-8 ja_JP.UTF-8 || echo "test.sh: could not generate ja_JP.UTF-8; the code page 932 tests are skipped"
fi

./build.sh
tests/build-helpers.sh
cmake -S . -B build/native -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build/native -j "$(nproc 2>/dev/null || echo 2)"
cd build/native
ctest --output-on-failure -j 2 "$@"
