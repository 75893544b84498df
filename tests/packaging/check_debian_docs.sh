#!/usr/bin/env bash
# Checks cmake/debian_docs.cmake, which makes the packages' Debian changelog
# from CHANGELOG.md and their copyright file from LICENSE, on the small
# fixtures beside this script: the bytes it writes, and the faults in a
# changelog that stop the build.
#   check_debian_docs.sh SCRATCH_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script=$here/../../cmake/debian_docs.cmake
scratch=$1
rm -rf "$scratch"
mkdir -p "$scratch"

make_docs() {  # CHANGELOG VERSION OUTPUT_DIR
    mkdir -p "$3"
    cmake -DCHANGELOG="$1" -DLICENSE="$here/LICENSE" -DVERSION="$2" \
          "-DMAINTAINER=Test Maintainer <test@example.invalid>" -DOUTPUT_DIR="$3" -P "$script"
}

make_docs "$here/CHANGELOG.md" 1.1.0 "$scratch/good" >/dev/null
for file in changelog copyright; do
    if ! cmp -s "$here/$file.expected" "$scratch/good/$file"; then
        diff -u "$here/$file.expected" "$scratch/good/$file" >&2 || true
        echo "debian_docs.cmake: $file differs from tests/packaging/$file.expected" >&2
        exit 1
    fi
done

# Each fault: a sed edit of the fixture changelog, the version built, and
# the words the build must stop with.
faults=(
    "s/^$//|1.2.0|its newest version is 1.1.0, but this is version 1.2.0"
    "s/^## \[1\.1\.0\] - /## 1.1.0 - /|1.1.0|'## 1.1.0 - 2024-02-29' is neither"
    "s/2024-02-29/2024-13-01/|1.1.0|'2024-13-01' is not a date"
    "s/2024-02-29/2024-2-29/|1.1.0|'2024-2-29' is not a date of the form YYYY-MM-DD"
    "/^- An item under no heading/d|1.1.0|version 1.0.0 lists no changes"
    "/^## \[1\./d|1.1.0|no released version"
)
for fault in "${faults[@]}"; do
    IFS='|' read -r edit version expected <<<"$fault"
    case_dir=$scratch/fault
    rm -rf "$case_dir"
    mkdir -p "$case_dir"
    sed "$edit" "$here/CHANGELOG.md" >"$case_dir/CHANGELOG.md"
    if make_docs "$case_dir/CHANGELOG.md" "$version" "$case_dir" >"$case_dir/log" 2>&1; then
        echo "debian_docs.cmake accepted a changelog edited with '$edit' for version $version" >&2
        exit 1
    fi
    # CMake wraps its messages: join the lines before looking.
    if ! tr -s '\n ' '  ' <"$case_dir/log" | grep -F "$expected" >/dev/null; then
        cat "$case_dir/log" >&2
        echo "debian_docs.cmake did not say \"$expected\" for a changelog edited with '$edit'" >&2
        exit 1
    fi
done
echo "debian_docs.cmake: changelog and copyright as expected, ${#faults[@]} faulty changelogs refused"
