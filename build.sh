#!/bin/bash
# Builds tandem.exe and tandemw.exe for i686 (dist/x86) and x86_64 (dist/x64),
# with the test helpers beside them in build/. Installs the MinGW-w64 cross
# compilers with apt-get when they are missing.
#
# With --name, builds both programs under the application's name instead:
# <name>.exe (windowed) and <name>c.exe (console), with its icon and version
# block, into dist/<name>/x86 and dist/<name>/x64 (or --out DIR/x86, DIR/x64).
#   ./build.sh --name Viewer [--icon viewer.ico] [--description TEXT]
#              [--product TEXT] [--company TEXT] [--copyright TEXT]
#              [--version 2.1.0.7] [--out DIR]
set -euo pipefail

usage() {
    sed -n '6,11s/^# \{0,1\}//p' "$0" >&2
    exit 2
}
fail() { echo "build.sh: $*" >&2; exit 2; }
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }

name="" icon="" description="" product="" company="" copyright="" version="" out=""
named_only=()
while [ $# -gt 0 ]; do
    option=$1
    case $option in
        -h|--help) usage ;;
        --name|--icon|--description|--product|--company|--copyright|--version|--out) ;;
        *) fail "unknown option $option (--help lists them)" ;;
    esac
    [ $# -ge 2 ] || fail "$option needs a value"
    value=$2
    shift 2
    case $option in
        --name) name=$value; [ -n "$name" ] || fail "--name needs a value"; continue ;;
        --icon) icon=$(absolute "$value") ;;
        --description) description=$value ;;
        --product) product=$value ;;
        --company) company=$value ;;
        --copyright) copyright=$value ;;
        --version) version=$value ;;
        --out) out=$(absolute "$value") ;;
    esac
    named_only+=("$option")
done
if [ -z "$name" ] && [ ${#named_only[@]} -gt 0 ]; then
    fail "${named_only[0]} needs --name: the build under our own name keeps our icon and version block"
fi
if [ -n "$icon" ]; then
    [ -f "$icon" ] || fail "--icon $icon: no such file"
    # An icon file starts with 0 and 1 (reserved, type), then its number of images.
    header=$(head -c 6 "$icon" | od -An -tx1 | tr -d ' \n')
    [[ $header == 00000100???? && $header != *0000 ]] || fail "--icon $icon is no icon (.ico) file"
fi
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

# Every branding variable is passed, empty ones too, so that nothing of an
# earlier build stays in a build folder's cache.
brand=(-DTANDEM_NAME="$name" -DTANDEM_ICON="$icon" -DTANDEM_DESCRIPTION="$description"
       -DTANDEM_PRODUCT="$product" -DTANDEM_COMPANY="$company" -DTANDEM_COPYRIGHT="$copyright"
       -DTANDEM_VERSION="$version")
if [ -z "$name" ]; then
    build=build tests=ON out=dist
else
    # A named build never replaces the default layout or its test helpers.
    case $name in x86|x64|samples) fail "--name $name would mix with the default dist/ layout" ;; esac
    build=build/named tests=OFF out=${out:-dist/$name}
fi

jobs=$(nproc 2>/dev/null || echo 2)
for arch in i686:x86 x86_64:x64; do
    triple=${arch%%:*}; dist=${arch##*:}
    cmake -S . -B "$build/$triple" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-$triple.cmake" \
        -DCMAKE_BUILD_TYPE=MinSizeRel -DTANDEM_TESTS=$tests "${brand[@]}" ${TANDEM_CMAKE_ARGS:-} >/dev/null
    cmake --build "$build/$triple" -j "$jobs"
    rm -rf "${out:?}/$dist"
    cmake --install "$build/$triple" --prefix "$out/$dist" >/dev/null
done
ls -l "$out/x86" "$out/x64"
