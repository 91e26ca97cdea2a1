#!/bin/bash
# Builds what ships, and nothing else: tandem.exe and tandemw.exe for x86_64
# (dist/x64) and i686 (dist/x86), and the sample application for both
# (dist/samples/hello/x64, x86). The tests' helpers are built by test.sh.
# Installs the MinGW-w64 cross compilers with apt-get when they are missing,
# and osslsigncode when --sign is given. ./build.sh --help lists the options.
set -euo pipefail

usage() {
    cat <<'EOF'
Usage: ./build.sh [--name NAME | --console-name NAME] [OPTION...]

Without options: tandem.exe (console) and tandemw.exe (windowed) in dist/x64
and dist/x86, and the sample application in dist/samples/hello/x64 and x86.

With --name, both programs under the application's name instead: NAME.exe
(windowed) and NAMEc.exe (console), into dist/NAME/x64 and dist/NAME/x86.
With --console-name, for a command-line tool: NAME.exe (console) and
NAMEw.exe (windowed). Both programs read NAME.ini when they have no settings
file under their own name.
  --name NAME              the application's name
  --console-name NAME      the application's name, carried by the console program
  --icon FILE.ico          the programs' icon (default: the tandem icon)
  --description TEXT       file description and title of the error boxes
                           (default: NAME)
  --product TEXT           product name (default: NAME)
  --company TEXT           company name (default: none)
  --copyright TEXT         copyright notice (default: empty)
  --version VERSION        MAJOR.MINOR[.PATCH[.BUILD]][-SUFFIX], as 2.1.0 or
                           2.1.0-beta.3 (default: 1.0); the ProductVersion
                           string says all of it, the rest its numbers
  --out DIR                install into DIR/x64 and DIR/x86 instead
  --sign FILE.pfx          sign the four programs (Authenticode, SHA-256) with
                           the certificate and key in FILE.pfx; nothing is
                           installed unless all four are signed
  --sign-password-file F   the password of FILE.pfx, in the file F
  --sign-url URL           a web address that the signature names
  --timestamp URL          timestamp the signatures at this RFC 3161 server
  -h, --help               print this and exit
EOF
}
fail() { echo "build.sh: $*" >&2; exit 2; }
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }

name="" named_program="" icon="" description="" product="" company="" copyright="" version="" out=""
sign="" password_file="" sign_url="" timestamp=""
named_only=()
while [ $# -gt 0 ]; do
    option=$1
    case $option in
        -h|--help) usage; exit 0 ;;
        --name|--console-name|--icon|--description|--product|--company|--copyright|--version|--out) ;;
        --sign|--sign-password-file|--sign-url|--timestamp) ;;
        *) fail "unknown option $option (--help lists them)" ;;
    esac
    [ $# -ge 2 ] || fail "$option needs a value"
    value=$2
    shift 2
    case $option in
        --name|--console-name)
            [ -z "$name" ] || fail "give one of --name and --console-name, once"
            name=$value; [ -n "$name" ] || fail "$option needs a value"
            named_program=windowed; [ "$option" = --name ] || named_program=console
            continue ;;
        --icon) icon=$(absolute "$value") ;;
        --description) description=$value ;;
        --product) product=$value ;;
        --company) company=$value ;;
        --copyright) copyright=$value ;;
        --version) version=$value ;;
        --out) out=$(absolute "$value") ;;
        --sign) sign=$(absolute "$value") ;;
        --sign-password-file) password_file=$(absolute "$value") ;;
        --sign-url) sign_url=$value ;;
        --timestamp) timestamp=$value ;;
    esac
    named_only+=("$option")
done
if [ -z "$name" ] && [ ${#named_only[@]} -gt 0 ]; then
    case ${named_only[0]} in
        --sign*|--timestamp) fail "${named_only[0]} needs --name or --console-name: programs are signed under the application's name" ;;
        *) fail "${named_only[0]} needs --name or --console-name: the build under our own name keeps our icon and version block" ;;
    esac
fi
# One line that says what is accepted, before CMake would stop with its own
# call stack (cmake/branding.cmake checks the same).
version_numbers() {
    # In the C locale, where [A-Za-z] holds the ASCII letters alone.
    local LC_ALL=C
    [[ $1 =~ ^([0-9]+\.[0-9]+(\.[0-9]+)?(\.[0-9]+)?)(-[0-9A-Za-z.+-]+)?$ ]] && echo "${BASH_REMATCH[1]}"
}
if [ -n "$version" ]; then
    accepted="write MAJOR.MINOR[.PATCH[.BUILD]][-SUFFIX], as 2.1.0 or 2.1.0-beta.3: at most four numbers of at most 65535, and a suffix of letters, digits, '.', '-' and '+'"
    numbers=$(version_numbers "$version") || fail "--version $version: $accepted"
    IFS=. read -ra numbers <<<"$numbers"
    for number in "${numbers[@]}"; do
        [[ $number =~ ^0*([0-9]{1,5})$ ]] && [ $((10#${BASH_REMATCH[1]})) -le 65535 ] ||
            fail "--version $version: $accepted"
    done
fi
if [ -n "$icon" ]; then
    [ -f "$icon" ] || fail "--icon $icon: no such file"
    # An icon file starts with 0 and 1 (reserved, type), then its number of images.
    header=$(head -c 6 "$icon" | od -An -tx1 | tr -d ' \n')
    [[ $header == 00000100???? && $header != *0000 ]] || fail "--icon $icon is no icon (.ico) file"
fi
# Whatever signing needs is checked before the build, which it would
# otherwise fail only at its end.
if [ -z "$sign" ]; then
    for option in --sign-password-file:"$password_file" --sign-url:"$sign_url" --timestamp:"$timestamp"; do
        [ -z "${option#*:}" ] || fail "${option%%:*} needs --sign"
    done
else
    [ -f "$sign" ] && [ -r "$sign" ] || fail "--sign $sign: no such file, or not readable"
    if [ -n "$password_file" ]; then
        [ -f "$password_file" ] && [ -r "$password_file" ] ||
            fail "--sign-password-file $password_file: no such file, or not readable"
    fi
fi
cd "$(dirname "$0")"

need=()
packages=(g++-mingw-w64-i686-win32 g++-mingw-w64-x86-64-win32 cmake)
[ -z "$sign" ] || packages+=(osslsigncode)
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
    echo "build.sh: installing ${need[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

# Every branding variable is passed, empty ones too, so that nothing of an
# earlier build stays in a build folder's cache.
brand=(-DTANDEM_NAME="$name" -DTANDEM_NAMED_PROGRAM="$named_program" -DTANDEM_ICON="$icon" -DTANDEM_DESCRIPTION="$description"
       -DTANDEM_PRODUCT="$product" -DTANDEM_COMPANY="$company" -DTANDEM_COPYRIGHT="$copyright"
       -DTANDEM_VERSION="$version")
if [ -z "$name" ]; then
    build=build out=dist
else
    # A named build never replaces the default layout or its test helpers.
    case $name in x86|x64|samples) fail "--name $name would mix with the default dist/ layout" ;; esac
    build=build/named out=${out:-dist/$name}
fi

# Both architectures are installed into a stage first, and replace what is
# installed only once all of it is built (and signed).
stage=$build/stage
rm -rf "$stage"
jobs=$(nproc 2>/dev/null || echo 2)
for arch in x86_64:x64 i686:x86; do
    triple=${arch%%:*}; dist=${arch##*:}
    echo "build.sh: building $dist ($triple) into $out/$dist"
    # The toolchain is taken at the first configuration only: given again,
    # CMake would warn that it was not used.
    toolchain=()
    [ -f "$build/$triple/CMakeCache.txt" ] || toolchain=(-DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-$triple.cmake")
    cmake -S . -B "$build/$triple" "${toolchain[@]}" \
        -DCMAKE_BUILD_TYPE=MinSizeRel -DTANDEM_TESTS=OFF "${brand[@]}" ${TANDEM_CMAKE_ARGS:-} >/dev/null
    cmake --build "$build/$triple" -j "$jobs"
    cmake --install "$build/$triple" --prefix "$stage/$dist" >/dev/null
done

if [ -n "$sign" ]; then
    signer=(osslsigncode sign -pkcs12 "$sign" -h sha256 -n "${description:-$name}")
    [ -z "$password_file" ] || signer+=(-readpass "$password_file")
    [ -z "$sign_url" ] || signer+=(-i "$sign_url")
    [ -z "$timestamp" ] || signer+=(-ts "$timestamp")
    for program in "$stage"/x64/*.exe "$stage"/x86/*.exe; do
        if ! "${signer[@]}" -in "$program" -out "$program.signed" </dev/null >"$stage/sign.log" 2>&1; then
            sed 's/^/    /' "$stage/sign.log" >&2
            rm -rf "$stage"
            fail "cannot sign ${program#"$stage"/} with $sign (a wrong or missing password, no certificate" \
                 "and key in the file${timestamp:+, or the timestamp server $timestamp}); nothing was installed"
        fi
        chmod --reference="$program" "$program.signed"
        mv "$program.signed" "$program"
        echo "build.sh: signed $out/${program#"$stage"/} with $sign${timestamp:+, timestamped by $timestamp}"
    done
    rm -f "$stage/sign.log"
fi

mkdir -p "$out"
for dist in x64 x86; do
    rm -rf "${out:?}/$dist"
    mv "$stage/$dist" "$out/$dist"
done
if [ -d "$stage/samples/hello" ]; then
    rm -rf dist/samples/hello
    mkdir -p dist/samples
    mv "$stage/samples/hello" dist/samples/hello
fi
rm -rf "$stage"
ls -l "$out/x64" "$out/x86"
