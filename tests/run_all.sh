#!/usr/bin/env bash
# Builds tailpack and runs every test: a warning-clean optimised build and its
# tests, the same tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# each fuzzer for a bounded time under both sanitizers, and a warning-clean
# Windows cross build whose tests run under Wine. Any failure, any sanitizer
# report and any fuzzer finding ends it with a non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
fuzz_seconds=${FUZZ_SECONDS:-20}
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

echo "== optimised build, warnings as errors"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTAILPACK_WERROR=ON >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

echo "== the example's Makefile, run with make -j by the built tailpack and the stand-in"
# In a copy of examples/, so that the sources stay clean, with a TEMP of its
# own that the runs share. Skipped without cl65, but not when CI=true.
if command -v cl65 >/dev/null; then
    example=build/release/example
    rm -rf "$example"
    mkdir -p "$example/tmp"
    cp examples/* "$example"/
    if ! PATH="$PWD/build/release:$PWD/build/release/tests/standin/bin:$PATH" TEMP="$PWD/$example/tmp" \
            make -C "$example" -j 4 >"$example.log" 2>&1; then
        cat "$example.log" >&2
        echo "the example's Makefile failed" >&2
        exit 1
    fi
    for name in 'GREET#fc0801' 'HELLO#fc0801'; do
        [ -s "$example/$name" ] || { cat "$example.log" >&2; echo "the example made no $name" >&2; exit 1; }
    done
    if [ "$(grep -c '^Verified: unpacks ' "$example.log")" != 2 ] ||
            ! grep -q '^Found an AppleSingle file: packing its data fork of [0-9]* bytes (ProDOS type 06, aux type 0803)\.$' \
                "$example.log"; then
        cat "$example.log" >&2
        echo "the example's programs were not both packed and verified" >&2
        exit 1
    fi
    echo "the example built and packed GREET and HELLO"
elif [ "${CI:-}" = true ]; then
    echo "cl65 is missing: CI runs the example's Makefile with it (apt-get install cc65)" >&2
    exit 1
else
    echo "skipped: cl65 is not installed"
fi

echo "== packages"
# What a user downloads: each package holds the program, the manual and the
# licence, and no exomizer.
(cd build/release && cpack >/dev/null)
deb_files=$(dpkg-deb -c build/release/tailpack_*_amd64.deb)
tgz_files=$(tar tzf build/release/tailpack-*-Linux.tar.gz)
for file in bin/tailpack share/man/man1/tailpack.1 share/doc/tailpack/LICENSE share/doc/tailpack/README.md; do
    grep -q " \./usr/$file\$" <<<"$deb_files" || { echo "the .deb lacks /usr/$file" >&2; exit 1; }
    grep -q "^tailpack-[^/]*-Linux/$file\$" <<<"$tgz_files" || { echo "the .tar.gz lacks $file" >&2; exit 1; }
done
if grep -qi exomizer <<<"$deb_files$tgz_files"; then
    echo "a package holds exomizer" >&2
    exit 1
fi
echo "packages hold what they should"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAILPACK_WERROR=ON \
      -DTAILPACK_SANITIZE=ON >/dev/null
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

echo "== clang with libc++, the nearest check here of the toolchain on macOS"
# GoogleTest built along from its source, for libc++.
cmake -S . -B build/libcxx -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DTAILPACK_WERROR=ON \
      -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ -DTAILPACK_GTEST_FROM_SOURCE=ON \
      -DTAILPACK_BENCH=OFF >/dev/null
cmake --build build/libcxx -j "$jobs"
ctest --test-dir build/libcxx --output-on-failure -j "$jobs"

echo "== fuzzers, ${fuzz_seconds} s each"
cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTAILPACK_WERROR=ON -DTAILPACK_SANITIZE=ON -DTAILPACK_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build/fuzz -j "$jobs"
for target in fuzz_parse_tail fuzz_detect_header fuzz_convert_output fuzz_verify_program; do
    corpus=build/fuzz/corpus/$target
    mkdir -p "$corpus"
    echo "-- $target"
    log=build/fuzz/$target.log
    if ! build/fuzz/fuzz/$target -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 \
            -artifact_prefix=build/fuzz/ "$corpus" fuzz/seeds/$target >"$log" 2>&1; then
        tail -n 40 "$log" >&2
        echo "fuzzer $target found a fault" >&2
        exit 1
    fi
    tail -n 2 "$log"
done
echo "== Windows: MinGW-w64 cross build, warnings as errors, tests under Wine"
for tool in x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-objdump wine wineserver; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: see the README's Windows section" >&2; exit 1; }
done
windows=build/windows
# Wine cannot run cl65: the Windows tests take the cc65 programs that the
# optimised build made.
cmake -S . -B "$windows" --toolchain cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
      -DTAILPACK_WERROR=ON -DTAILPACK_CC65_FIXTURES="$PWD/build/release/tests/cc65" >/dev/null
cmake --build "$windows" -j "$jobs"
# tailpack.exe must run on a bare Windows: it may import system DLLs only,
# never MinGW's runtime (libstdc++-6, libgcc_s_seh-1, libwinpthread-1).
dlls=$(x86_64-w64-mingw32-objdump -p "$windows/tailpack.exe" | sed -n 's/^\s*DLL Name: //p')
echo "tailpack.exe imports:" $dlls
if grep -qi '^lib' <<<"$dlls"; then
    echo "tailpack.exe needs a MinGW runtime DLL" >&2
    exit 1
fi
# The .zip a Windows user downloads: the program, the README, the licence
# and the manual as text, and no exomizer.
(cd "$windows" && cpack >/dev/null)
zip_files=$(unzip -Z1 "$windows"/tailpack-*-win64.zip)
for file in tailpack.exe README.md LICENSE tailpack.txt; do
    grep -q "^tailpack-[^/]*-win64/$file\$" <<<"$zip_files" || { echo "the .zip lacks $file" >&2; exit 1; }
done
if grep -qi exomizer <<<"$zip_files"; then
    echo "the .zip holds exomizer" >&2
    exit 1
fi
echo "the .zip holds what it should"
# Wine quiet and without dialogs, in a prefix of the build's own: no debug
# channels, no offer to install Mono or Gecko. One wineserver, with Wine's
# own services started by wineboot, serves the whole suite; started here,
# away from ctest's pipes, which a service started by a test program would
# hold open. It is ended however this script ends.
export WINEPREFIX="$PWD/$windows/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wineserver -w  # a server of this prefix may still be ending, after a run just before
wineserver -p >/dev/null 2>&1
wine wineboot -i >/dev/null 2>&1
ctest --test-dir "$windows" --output-on-failure -j "$jobs"

echo "== all tests passed"
