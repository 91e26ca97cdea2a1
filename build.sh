#!/bin/bash
# Builds tandem.exe and tandemw.exe for i686 (dist/x86) and x86_64 (dist/x64),
# with the test helpers beside them in build/. Installs the MinGW-w64 cross
# compilers with apt-get when they are missing.
set -euo pipefail
cd "$(dirname "$0")"

need=()
for p in g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 cmake; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
    echo "build.sh: installing ${need[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

jobs=$(nproc 2>/dev/null || echo 2)
for arch in i686:x86 x86_64:x64; do
    triple=${arch%%:*}; dist=${arch##*:}
    cmake -S . -B "build/$triple" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-$triple.cmake" \
        -DCMAKE_BUILD_TYPE=MinSizeRel -DTANDEM_TESTS=ON ${TANDEM_CMAKE_ARGS:-} >/dev/null
    cmake --build "build/$triple" -j "$jobs"
    rm -rf "dist/$dist"
    cmake --install "build/$triple" --prefix "dist/$dist" >/dev/null
done
ls -l dist/x86 dist/x64
