#!/usr/bin/env bash
# Lays out every C++ file of the project in the house style of .clang-format,
# or with --check only says which lines are not, and how to fix them. The
# style is written for clang-format 14 (Debian's clang-format), whose layout
# other versions do not give line for line: with another, the check reports
# itself skipped and changes nothing. The CMake targets format and
# format-check run this script.
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
case "${1:-}" in
--check) check=true ;;
"") ;;
*) echo "usage: tests/format.sh [--check]" >&2; exit 2 ;;
esac

style_version=14
clang_format=
for candidate in clang-format-$style_version clang-format; do
    if command -v "$candidate" >/dev/null; then
        clang_format=$candidate
        break
    fi
done
if [ -z "$clang_format" ]; then
    echo "clang-format is missing (Debian's clang-format, version $style_version)" >&2
    exit 1
fi
found_version=$("$clang_format" --version | sed -n 's/.*clang-format version \([0-9]*\)\..*/\1/p')
if [ "$found_version" != "$style_version" ]; then
    echo "style check skipped: clang-format $found_version is not version $style_version, which the style is written for"
    exit 0
fi

# The project's C++ files: git's list in a clone, the source folders' files
# in a tree of its own without git (a source tarball, unpacked anywhere, even
# inside another repository).
list_files() {
    if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
        git ls-files --cached --others --exclude-standard '*.cpp' '*.h'
    else
        find src tests fuzz bench examples \( -name '*.cpp' -o -name '*.h' \) -type f | sort
    fi
}

if $check; then
    if ! list_files | xargs "$clang_format" --dry-run --Werror; then
        echo "Some C++ files are not in the house style. To lay them out, in the top folder: bash tests/format.sh" >&2
        exit 1
    fi
    echo "every C++ file is in the house style"
else
    list_files | xargs "$clang_format" -i
    echo "every C++ file is laid out in the house style"
fi
