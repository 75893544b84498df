#!/usr/bin/env bash
# Runs a Windows test program under Wine for ctest, and runs it again when
# Wine could not start it at all: on a loaded machine Wine now and then ends
# such a run within a moment, with a failing status and not a word of
# output. A GoogleTest program that starts prints before any test runs, and
# a failed assertion is printed, so neither is ever run again; nor is a run
# that took longer than a moment. Each retry is printed with its cause.
#   wine_start.sh WINE PROGRAM ARGUMENTS...
set -u
tries=3
moment_ms=2000
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for ((try = 1; ; ++try)); do
    start=$(date +%s%N)
    "$@" >"$out" 2>"$err"
    status=$?
    elapsed_ms=$((($(date +%s%N) - start) / 1000000))
    if [ "$status" -ne 0 ] && [ ! -s "$out" ] && [ ! -s "$err" ] && [ "$elapsed_ms" -lt "$moment_ms" ] &&
            [ "$try" -lt "$tries" ]; then
        echo "Wine retry: ${2##*/} ended with status $status after $elapsed_ms ms without output:" \
             "Wine did not start it; try $((try + 1)) of $tries" >&2
        continue
    fi
    cat "$out"
    cat "$err" >&2
    exit "$status"
done
