#!/bin/bash
# Builds what the tests and bench/run need beside dist/ (which build.sh makes
# first): the Windows-side helpers (the VM doubles, the drivers, the launch
# and registry tools, the Windows unit test program) into build/<triple>/testbin,
# and the bench's empty programs into build/<triple>/bench. The same build
# folders as build.sh's, with TANDEM_TESTS on: the shipped programs in them
# stay built, and build.sh turns the option off again without rebuilding them.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f build/x86_64/CMakeCache.txt ] && [ -f build/i686/CMakeCache.txt ] || ./build.sh >/dev/null
for triple in x86_64 i686; do
    cmake -S . -B "build/$triple" -DTANDEM_TESTS=ON >/dev/null
    cmake --build "build/$triple" -j "$(nproc 2>/dev/null || echo 2)"
done
