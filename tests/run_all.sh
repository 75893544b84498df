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

# Runs a command that must fail and say EXPECTED. CMake wraps its messages:
# the lines are joined, and runs of spaces made one, before looking.
must_refuse() {  # LOG EXPECTED COMMAND...
    local log=$1 expected=$2
    shift 2
    if "$@" >"$log" 2>&1; then
        cat "$log" >&2
        echo "'$*' did not fail" >&2
        exit 1
    fi
    if ! tr -s '\n ' '  ' <"$log" | grep -F -- "$expected" >/dev/null; then
        cat "$log" >&2
        echo "'$*' did not say \"$expected\"" >&2
        exit 1
    fi
}

echo "== the house style (.clang-format)"
# Checked, never rewritten, and only with the clang-format whose output the
# style was written for (tests/format.sh says how to fix what it finds).
command -v clang-format >/dev/null || { echo "clang-format is missing" >&2; exit 1; }
bash tests/format.sh --check

echo "== optimised build, warnings as errors"
# Every build here that runs tests asks for them (TAILPACK_TESTS=ON): without
# GoogleTest it stops rather than build the tool alone.
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DTAILPACK_WERROR=ON -DTAILPACK_TESTS=ON >/dev/null
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"
# Without the file of one of Dormann's tests, as in a clone with no
# ../shared beside it, the test reports itself skipped by name and says
# where the file comes from; with TAILPACK_REQUIRE_ALL_TESTS=1 it fails.
no_testdata=$PWD/build/release/no-testdata
skips_without_its_file() {  # TEST LOG WHAT SAYS
    local test=$1 log=build/release/$2 what=$3 says=$4
    local run=(ctest --test-dir build/release -R "^${test//./\\.}\$" --output-on-failure)
    env -u TAILPACK_REQUIRE_ALL_TESTS TAILPACK_TESTDATA_DIR="$no_testdata" "${run[@]}" >"$log" 2>&1 &&
        grep -q "${test//./\\.} \.*\*\*\*Skipped" "$log" &&
        env -u TAILPACK_REQUIRE_ALL_TESTS TAILPACK_TESTDATA_DIR="$no_testdata" build/release/tests/unit_tests \
            --gtest_filter="$test" 2>&1 |
        grep -F "$test needs Klaus Dormann's $says" >/dev/null ||
        { cat "$log" >&2; echo "$what without its file did not report itself skipped" >&2; exit 1; }
    must_refuse "$log" "TAILPACK_REQUIRE_ALL_TESTS=1: $test needs Klaus Dormann's" \
        env TAILPACK_REQUIRE_ALL_TESTS=1 TAILPACK_TESTDATA_DIR="$no_testdata" "${run[@]}"
    echo "without its file $what reports itself skipped, and fails when TAILPACK_REQUIRE_ALL_TESTS=1"
}
skips_without_its_file Cpu6502.PassesFunctionalTest functional-skip.log "the functional test" \
    "6502_functional_test.bin (bin_files/ of https://github.com/Klaus2m5/6502_65C02_functional_tests), not found as '$no_testdata/6502_functional_test.bin'"
skips_without_its_file Cpu65C02.PassesExtendedOpcodesTest extended-skip.log "the 65C02 extended opcodes test" \
    "65C02_extended_opcodes_test.bin, assembled from 65C02_extended_opcodes_test.a65 of https://github.com/Klaus2m5/6502_65C02_functional_tests"

echo "== the tool alone, from a C++17 compiler and CMake"
# Without GoogleTest the tests are off, configure says so and why, and the
# tool builds; asked for, they stop the configuration with the package to
# install. Without gzip the tool builds too, and cpack stops rather than make
# a package without its gzipped manual page.
bare=build/bare
rm -rf "$bare"
cmake -S . -B "$bare" -DTAILPACK_WERROR=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DTAILPACK_GZIP= >"$bare.log" 2>&1 ||
    { cat "$bare.log" >&2; echo "the build without GoogleTest and gzip did not configure" >&2; exit 1; }
for expected in "-- Tests: off, since GoogleTest was not found (Debian's package libgtest-dev;" \
                "-- gzip was not found when the build was configured"; do
    grep -qF -- "$expected" "$bare.log" || { cat "$bare.log" >&2; echo "configure did not say \"$expected\"" >&2; exit 1; }
done
cmake --build "$bare" -j "$jobs" >/dev/null
# It runs: without arguments it prints the usage of the messages' catalogue,
# which docs_tests holds to the documents.
TAILPACK_PROGRAM="$PWD/$bare/tailpack" build/release/tests/docs/docs_tests \
    --gtest_filter=DocMessages.TheBuiltToolPrintsTheCataloguesUsage >"$bare/usage.log" 2>&1 ||
    { cat "$bare/usage.log" >&2; echo "the tool built without GoogleTest does not print its usage" >&2; exit 1; }
ctest --test-dir "$bare" -N | grep -x 'Total Tests: 0' >/dev/null || { echo "the build without GoogleTest has tests" >&2; exit 1; }
must_refuse "$bare.cpack.log" "gzip was not found when the build was configured: the .deb holds the manual page" \
    env -C "$bare" cpack -G DEB
must_refuse "$bare.cpack.log" "gzip was not found when the build was configured: the .tar.gz holds the manual page" \
    env -C "$bare" cpack -G TGZ
[ -z "$(find "$bare" -maxdepth 1 \( -name '*.deb' -o -name '*.tar.gz' \))" ] ||
    { echo "cpack made a package without gzip" >&2; exit 1; }
rm -rf "$bare.on"
must_refuse "$bare.on.log" "TAILPACK_TESTS is ON, but GoogleTest was not found (Debian's package libgtest-dev;" \
    cmake -S . -B "$bare.on" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DTAILPACK_TESTS=ON
# The refused request is not kept: the same folder, configured again as the
# README's later commands do, builds the tool alone.
cmake -S . -B "$bare.on" >"$bare.on.log" 2>&1 &&
    grep -qF -- "-- Tests: off, since GoogleTest was not found" "$bare.on.log" ||
    { cat "$bare.on.log" >&2; echo "a refused -DTAILPACK_TESTS=ON stays in the cache and stops the next configure" >&2; exit 1; }
rm -rf "$bare.on"
must_refuse "$bare.on.log" "TAILPACK_TESTS is ON, but GoogleTest's source is not in '$PWD/$bare/no-googletest' (Debian's package googletest puts it in /usr/src/googletest;" \
    cmake -S . -B "$bare.on" -DTAILPACK_GTEST_FROM_SOURCE=ON -DTAILPACK_GTEST_SOURCE="$PWD/$bare/no-googletest" -DTAILPACK_TESTS=ON
echo "without GoogleTest the tool builds and configure says why the tests are off; asked for, they stop it"

echo "== the example's Makefile, run with make -j by the built tailpack and the stand-in"
# In a copy of examples/, so that the sources stay clean, with a TEMP of its
# own that the runs share. Skipped without cl65, but not when
# TAILPACK_REQUIRE_ALL_TESTS=1.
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
elif [ "${TAILPACK_REQUIRE_ALL_TESTS:-}" = 1 ]; then
    echo "cl65 is missing: TAILPACK_REQUIRE_ALL_TESTS=1 runs the example's Makefile with it (apt-get install cc65)" >&2
    exit 1
else
    echo "skipped: cl65 is not installed"
fi

echo "== the README's example, its commands as written, in a copy of the source"
# A fresh copy of the source (git's files in a clone, the tree less build/
# elsewhere), where the commands of "Trying it on the example" run one after
# the other as a reader pastes them, cd and all, with a TEMP of their own:
# the stand-in run must print what the README shows, and the Makefile must
# make both programs. The first run needs exomizer, which the gate has not:
# its status is not looked at.
readme_copy=$PWD/build/readme-example
rm -rf "$readme_copy"
mkdir -p "$readme_copy/source" "$readme_copy/tmp"
if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
    git ls-files -z | tar --null -T - -cf -
else
    tar --exclude=./build -cf - .
fi | tar -xf - -C "$readme_copy/source"
readme_block() {  # N: the Nth indented block of the section, unindented
    awk -v want="$1" '/^## /{in_section = ($0 == "## Trying it on the example")}
        in_section { if (/^    /) { if (!in_block) { block++; in_block = 1 } if (block == want) print substr($0, 5) }
                     else if ($0 != "") in_block = 0 }' README.md
}
{
    readme_block 1
    echo "$(readme_block 2) >'$readme_copy/stand-in.out'"
    echo "echo \$? >'$readme_copy/stand-in.status'"
    readme_block 4
    echo "echo \$? >'$readme_copy/make.status'"
} >"$readme_copy/commands.sh"
if command -v cl65 >/dev/null; then
    (cd "$readme_copy/source" && TEMP="$readme_copy/tmp" bash "$readme_copy/commands.sh") >"$readme_copy.log" 2>&1 || true
    readme_block 3 | sed "s|/tmp/|$readme_copy/tmp/|g" >"$readme_copy/stand-in.expected"
    if [ "$(cat "$readme_copy/stand-in.status" 2>/dev/null)" != 0 ] ||
            ! cmp -s "$readme_copy/stand-in.expected" "$readme_copy/stand-in.out" ||
            [ ! -s "$readme_copy/source/build/try/HELLO#fc0801" ] ||
            [ "$(cat "$readme_copy/make.status" 2>/dev/null)" != 0 ] ||
            [ ! -s "$readme_copy/source/build/example/GREET#fc0801" ] ||
            [ ! -s "$readme_copy/source/build/example/HELLO#fc0801" ]; then
        cat "$readme_copy/commands.sh" "$readme_copy.log" >&2
        diff "$readme_copy/stand-in.expected" "$readme_copy/stand-in.out" >&2 || true
        echo "the README's example does not work as written" >&2
        exit 1
    fi
    echo "the README's example works as written and prints what it shows"
elif [ "${TAILPACK_REQUIRE_ALL_TESTS:-}" = 1 ]; then
    echo "cl65 is missing: TAILPACK_REQUIRE_ALL_TESTS=1 runs the README's example with it (apt-get install cc65)" >&2
    exit 1
else
    echo "skipped: cl65 is not installed"
fi

echo "== packages"
# The Debian changelog and copyright file, made from CHANGELOG.md and LICENSE
# at build time, on fixtures.
bash tests/packaging/check_debian_docs.sh build/release/debian-docs-test
# What a user downloads, by the names the README gives: each package holds
# the program, the manual page (gzipped), the README, the copyright file and
# the changelog, and no exomizer. The .tar.gz holds the README as it is and
# LICENSE too; the .deb has the README gzipped, as Debian's policy asks of a
# document of over 4 kB, and the licence in its copyright file.
version=$(sed -n 's/^project(tailpack VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
deb=build/release/tailpack_${version}_amd64.deb
tgz_name=tailpack-$version-Linux-$(uname -m)
tgz=build/release/$tgz_name.tar.gz
rm -f build/release/tailpack_*.deb build/release/tailpack-*.tar.gz
# Without dpkg-shlibdeps, cpack stops rather than make a .deb with no
# Depends field. It is hidden in a mount namespace of the check's own, under
# a file that cannot be run, which needs root.
shlibdeps=$(command -v dpkg-shlibdeps)
if [ "$(id -u)" = 0 ] && unshare -m true 2>/dev/null; then
    must_refuse build/release/no-shlibdeps.log "dpkg-shlibdeps was not found: the .deb's Depends field needs it. Install it (Debian's dpkg-dev)" \
        unshare -m sh -c 'mount --bind /dev/null "$1" && cd build/release && cpack -G DEB' sh "$shlibdeps"
    [ -z "$(find build/release -maxdepth 1 -name '*.deb')" ] || { echo "cpack made a .deb without dpkg-shlibdeps" >&2; exit 1; }
    echo "without dpkg-shlibdeps cpack stops and names it"
elif [ "${TAILPACK_REQUIRE_ALL_TESTS:-}" = 1 ]; then
    echo "cpack without dpkg-shlibdeps is checked as root, in a mount namespace: TAILPACK_REQUIRE_ALL_TESTS=1 needs it" >&2
    exit 1
else
    echo "skipped: cpack without dpkg-shlibdeps, which needs root and a mount namespace to hide it"
fi
(cd build/release && cpack >/dev/null)
packages=$(cd build/release && echo tailpack_*.deb tailpack-*.tar.gz)
[ "$packages" = "${deb#build/release/} ${tgz#build/release/}" ] ||
    { echo "cpack made $packages, not ${deb#build/release/} and ${tgz#build/release/}" >&2; exit 1; }
deb_files=$(dpkg-deb -c "$deb")
tgz_files=$(tar tzf "$tgz")
for file in bin/tailpack share/man/man1/tailpack.1.gz share/doc/tailpack/copyright share/doc/tailpack/changelog.gz; do
    grep -q " \./usr/$file\$" <<<"$deb_files" || { echo "the .deb lacks /usr/$file" >&2; exit 1; }
    grep -q "^$tgz_name/$file\$" <<<"$tgz_files" || { echo "the .tar.gz lacks $file" >&2; exit 1; }
done
for file in README.md LICENSE; do
    grep -q "^$tgz_name/share/doc/tailpack/$file\$" <<<"$tgz_files" || { echo "the .tar.gz lacks $file" >&2; exit 1; }
    if grep -q " \./usr/share/doc/tailpack/$file\$" <<<"$deb_files"; then
        echo "the .deb holds $file as it is" >&2
        exit 1
    fi
done
grep -q " \./usr/share/doc/tailpack/README\.md\.gz\$" <<<"$deb_files" || { echo "the .deb lacks README.md.gz" >&2; exit 1; }
if grep -qi exomizer <<<"$deb_files$tgz_files"; then
    echo "a package holds exomizer" >&2
    exit 1
fi
# Looked into, never installed: each unpacked into a scratch folder.
unpacked=build/release/package-check
rm -rf "$unpacked"
mkdir -p "$unpacked/deb" "$unpacked/tgz"
dpkg-deb -x "$deb" "$unpacked/deb"
tar xzf "$tgz" -C "$unpacked/tgz"
tgz_root=$unpacked/tgz/$tgz_name
# gzip -n -9: no name and no time in the header, so the same sources give
# the same bytes.
for gz in "$unpacked"/deb/usr/share/man/man1/tailpack.1.gz "$unpacked"/deb/usr/share/doc/tailpack/*.gz \
          "$tgz_root"/share/man/man1/tailpack.1.gz "$tgz_root"/share/doc/tailpack/*.gz; do
    header=$(od -An -tx1 -N9 "$gz" | tr -s ' ')
    [ "$header" = " 1f 8b 08 00 00 00 00 00 02" ] ||
        { echo "$gz: gzip header$header, not that of gzip -n -9" >&2; exit 1; }
done
zcat "$unpacked/deb/usr/share/doc/tailpack/README.md.gz" | cmp -s - README.md ||
    { echo "the .deb's README.md.gz is not README.md" >&2; exit 1; }
for root in "$unpacked/deb/usr" "$tgz_root"; do
    # man reads the page, which is man/tailpack.1.
    page=$root/share/man/man1/tailpack.1.gz
    zcat "$page" | cmp -s - man/tailpack.1 || { echo "$page is not man/tailpack.1" >&2; exit 1; }
    if ! MANWIDTH=80 man -l "$page" >"$unpacked/page.txt" 2>"$unpacked/page.err" || [ -s "$unpacked/page.err" ] ||
            ! grep -q 'tailpack \[-s\] FILENAME1#06addr BASENAME' "$unpacked/page.txt"; then
        cat "$unpacked/page.err" >&2
        echo "man -l does not read $page" >&2
        exit 1
    fi
done
# The Debian changelog names the package's version first; the copyright file
# is in the machine-readable format.
zcat "$unpacked/deb/usr/share/doc/tailpack/changelog.gz" >"$unpacked/changelog"
changelog_version=$(dpkg-parsechangelog -l "$unpacked/changelog" -S Version)
deb_version=$(dpkg-deb -f "$deb" Version)
[ "$changelog_version" = "$deb_version" ] ||
    { echo "the .deb is version $deb_version, its changelog's newest entry $changelog_version" >&2; exit 1; }
deb_maintainer=$(dpkg-deb -f "$deb" Maintainer)
changelog_maintainer=$(dpkg-parsechangelog -l "$unpacked/changelog" -S Maintainer)
[ "$deb_maintainer" = "tailpack project <packages@tailpack.invalid>" ] && [ "$changelog_maintainer" = "$deb_maintainer" ] ||
    { echo "maintainer: the .deb's '$deb_maintainer', its changelog's '$changelog_maintainer'" >&2; exit 1; }
copyright=$unpacked/deb/usr/share/doc/tailpack/copyright
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    { echo "the .deb's copyright file is not in the machine-readable format" >&2; exit 1; }
# Its licence is LICENSE's, past the copyright line and the blank line.
sed -n '/^License: Zlib$/,$p' "$copyright" | tail -n +2 | sed 's/^ //; s/^\.$//' | cmp -s - <(tail -n +3 LICENSE) ||
    { echo "the .deb's copyright file does not hold LICENSE's licence" >&2; exit 1; }
# The maintainer is set when building; one that is not "Name <address>"
# stops the configuration.
maintainer_test=build/release/maintainer-test
rm -rf "$maintainer_test"
cmake -S . -B "$maintainer_test" -DTAILPACK_TESTS=OFF -DTAILPACK_BENCH=OFF \
      "-DTAILPACK_MAINTAINER=Example Packagers <packagers@example.org>" >/dev/null
cmake --build "$maintainer_test" --target package_docs >/dev/null
grep -qx ' -- Example Packagers <packagers@example.org>  .*' <(zcat "$maintainer_test/package-docs/changelog.gz") &&
    grep -qx 'set(CPACK_PACKAGE_CONTACT "Example Packagers <packagers@example.org>")' "$maintainer_test/CPackConfig.cmake" ||
    { echo "-DTAILPACK_MAINTAINER does not reach the changelog and the .deb's Maintainer" >&2; exit 1; }
for maintainer in the "tailpack authors" "<packagers@example.org>" "Packagers packagers@example.org"; do
    rm -rf "$maintainer_test"
    if cmake -S . -B "$maintainer_test" -DTAILPACK_TESTS=OFF "-DTAILPACK_MAINTAINER=$maintainer" >"$maintainer_test.log" 2>&1 ||
            ! grep -qF "TAILPACK_MAINTAINER is '$maintainer', not" "$maintainer_test.log"; then
        cat "$maintainer_test.log" >&2
        echo "a maintainer '$maintainer' was not refused" >&2
        exit 1
    fi
done
# Debian's own check of a package, pedantic: no error, and no hardening tag
# (the Release build is hardened as dpkg-buildflags hardens a package).
if command -v lintian >/dev/null; then
    lintian_report=$(lintian --pedantic -I "$deb" 2>/dev/null || true)
    [ -z "$lintian_report" ] || echo "$lintian_report"
    if grep -q '^E:' <<<"$lintian_report"; then
        echo "lintian reports errors on $deb" >&2
        exit 1
    fi
    if grep -q '^[A-Z]: [^ ]*: hardening-' <<<"$lintian_report"; then
        echo "lintian finds $deb's program not hardened" >&2
        exit 1
    fi
elif [ "${TAILPACK_REQUIRE_ALL_TESTS:-}" = 1 ]; then
    echo "lintian is missing: .ci/run installs it" >&2
    exit 1
else
    echo "lintian is not installed: the .deb is not checked against Debian's policy"
fi
# The .tar.gz's reach: the newest glibc and libstdc++ symbol versions its
# program needs are those the README's Packages section names as the oldest
# it runs with. A change that needs newer ones narrows the reach, and the
# README must say so.
needed=$(objdump -T "$tgz_root/bin/tailpack")
readme_packages=$(sed -n '/^## Packages$/,/^## /p' README.md)
for library in GLIBC GLIBCXX; do
    need=$(grep -o "${library}_[0-9][0-9.]*" <<<"$needed" | sort -uV | tail -n 1)
    named=$(grep -o "${library}_[0-9][0-9.]*" <<<"$readme_packages" | sort -u)
    if [ -z "$need" ] || [ "$(wc -l <<<"$named")" -ne 1 ] || [ -z "$named" ]; then
        echo "the program needs '$need'; the README's Packages section should name one ${library}_ version, names '$named'" >&2
        exit 1
    fi
    if [ "$need" != "$named" ]; then
        if [ "$(printf '%s\n%s\n' "$need" "$named" | sort -V | tail -n 1)" = "$need" ]; then
            echo "the program needs $need, newer than the README's $named: it no longer runs where the README says" >&2
        else
            echo "the program needs only $need, older than the README's $named: the README understates its reach" >&2
        fi
        exit 1
    fi
    echo "the .tar.gz's program needs $need, as the README says"
done
echo "packages hold what they should"

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAILPACK_WERROR=ON \
      -DTAILPACK_SANITIZE=ON -DTAILPACK_TESTS=ON >/dev/null
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"

echo "== clang with libc++, the nearest check here of the toolchain on macOS"
# GoogleTest built along from its source, for libc++.
cmake -S . -B build/libcxx -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DTAILPACK_WERROR=ON \
      -DCMAKE_CXX_FLAGS=-stdlib=libc++ -DCMAKE_EXE_LINKER_FLAGS=-stdlib=libc++ -DTAILPACK_GTEST_FROM_SOURCE=ON \
      -DTAILPACK_BENCH=OFF -DTAILPACK_TESTS=ON >/dev/null
cmake --build build/libcxx -j "$jobs"
ctest --test-dir build/libcxx --output-on-failure -j "$jobs"

echo "== fuzzers, ${fuzz_seconds} s each"
cmake -S . -B build/fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTAILPACK_WERROR=ON -DTAILPACK_SANITIZE=ON -DTAILPACK_FUZZ=ON -DTAILPACK_TESTS=OFF >/dev/null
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
      -DTAILPACK_WERROR=ON -DTAILPACK_TESTS=ON -DTAILPACK_CC65_FIXTURES="$PWD/build/release/tests/cc65" >/dev/null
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
# Without groff the Windows build still builds, and cpack stops rather than
# make a .zip without the manual as text.
rm -rf "$windows-no-groff"
cmake -S . -B "$windows-no-groff" --toolchain cmake/mingw-w64.cmake -DTAILPACK_TESTS=OFF -DTAILPACK_GROFF= >/dev/null
must_refuse "$windows-no-groff.log" "groff was not found when the build was configured: the .zip holds the manual as text (tailpack.txt), which groff makes. Install groff (Debian's groff-base)" \
    env -C "$windows-no-groff" cpack -G ZIP
[ -z "$(find "$windows-no-groff" -maxdepth 1 -name '*.zip')" ] || { echo "cpack made a .zip without groff" >&2; exit 1; }
echo "without groff cpack stops and names it"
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
# The wrapper through which ctest starts each Windows test program: a run
# that ends at once without a word is run again, and says so; a run that
# printed anything, a failed assertion say, is never run again.
wrapper_check=$windows/wine-start-check
rm -rf "$wrapper_check"
mkdir -p "$wrapper_check"
# Fails without a word on its first run only.
cat >"$wrapper_check/first-run-silent.sh" <<'SCRIPT'
[ -e "$1" ] || { : >"$1"; exit 3; }
echo "started"
SCRIPT
tests/wine_start.sh bash "$wrapper_check/first-run-silent.sh" "$wrapper_check/ran" >"$wrapper_check/out" 2>"$wrapper_check/err" &&
    [ "$(cat "$wrapper_check/out")" = started ] &&
    grep -q '^Wine retry: first-run-silent\.sh ended with status 3 after [0-9]* ms without output: Wine did not start it; try 2 of 3$' "$wrapper_check/err" ||
    { cat "$wrapper_check/err" >&2; echo "tests/wine_start.sh did not run again a program that ended at once without a word" >&2; exit 1; }
wrapper_status=0
tests/wine_start.sh bash -c 'echo "[  FAILED  ] Case.Name"; exit 1' >"$wrapper_check/out" 2>"$wrapper_check/err" || wrapper_status=$?
[ "$wrapper_status" = 1 ] && [ ! -s "$wrapper_check/err" ] && [ "$(cat "$wrapper_check/out")" = "[  FAILED  ] Case.Name" ] ||
    { cat "$wrapper_check/err" >&2; echo "tests/wine_start.sh ran again, or hid, a failed test" >&2; exit 1; }
# Each test runs once. Wine on a loaded machine now and then fails to start
# a program at all, and only that is tried again, where it is seen: by the
# harness when CreateProcessW fails as Wine starts tailpack.exe, and by
# tests/wine_start.sh when a test program ends within a moment without a
# word. Every retry says so in the test's log, listed here after the run.
# A test run with TEMP unset uses the machine's /tmp, under Wine too, and
# Wine's lock on /tmp/tailpack.lock is a POSIX record lock, which a native
# tailpack's flock does not see: the suite holds the native lock while it
# runs, so that a native run elsewhere on the machine waits rather than use
# the same temp files at the same moment.
# Wine takes the ANSI code page from the locale, and the Unix names of files
# from its character set: C.UTF-8, which every Debian system has, gives code
# page 1252, which has no Ł, and names in UTF-8, so that a TEMP with one is
# made and has to reach exomizer by its short name.
windows_status=0
flock /tmp/tailpack.lock env -u LC_ALL -u LC_CTYPE LANG=C.UTF-8 \
    ctest --test-dir "$windows" --output-on-failure -j "$jobs" || windows_status=$?
grep -h '^Wine retry: ' "$windows/Testing/Temporary/LastTest.log" || echo "no test needed Wine to start a program again"
[ "$windows_status" = 0 ] || exit "$windows_status"

echo "== all tests passed"
