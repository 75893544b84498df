#!/bin/sh
# Builds the follow's corpus into OUT (default build/follow_corpus): every
# cc65 sample that builds for apple2 and apple2enh, as a BIN program (cl65's
# default, loading where its AppleSingle header says) and as a SYSTEM
# program (apple2-system.cfg, at 2000), and the assembly programs in asm/,
# each at the address its first line gives. Each is written as a raw image
# named with its CiderPress tail, NAME#06ADDR; samples that do not build are
# listed and left out.
#
#     sh bench/follow_corpus/build.sh [OUT]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-build/follow_corpus}
samples=${CC65_SAMPLES:-/usr/share/cc65/samples}
mkdir -p "$out/work" "$out/images"
out=$(cd "$out" && pwd)
work=$out/work
rm -f "$out/images/"*

# The data fork of cl65's AppleSingle file, whose 58-byte head ends with the
# ProDOS aux type (the load address, big-endian) at bytes 54-57.
unwrap() { # FILE NAME
    addr=$(od -An -tx1 -j56 -N2 "$1" | tr -d ' \n' | tr a-f A-F)
    tail -c +59 "$1" >"$out/images/$2#06$addr"
}

# The samples are built from a copy: cl65 writes its files beside the source.
cp "$samples"/*.c "$work/"
for target in apple2 apple2enh; do
    for c in ascii diodemo enumdevdir gunzip65 hello mandelbrot mousedemo multidemo overlaydemo sieve tgidemo; do
        flags=-O
        case $c in
        mandelbrot | tgidemo) flags="$flags --start-addr 0x4000" ;;
        mousedemo) [ $target = apple2 ] && flags="$flags --start-addr 0x4000" ;;
        gunzip65) flags="$flags -D __HIMEM__=0xBF00" ;;
        esac
        # shellcheck disable=SC2086
        if cl65 -t $target $flags -o "$work/$c-$target" "$work/$c.c" >"$work/$c-$target.log" 2>&1; then
            unwrap "$work/$c-$target" "$c-$target"
        else
            echo "not built: $c for $target (see $work/$c-$target.log)"
        fi
        # A SYSTEM program loads at 2000: no other start address.
        system_flags=$(echo "$flags" | sed 's/--start-addr 0x4000//')
        # shellcheck disable=SC2086
        if cl65 -t $target -C $target-system.cfg $system_flags -o "$work/$c-$target-system" "$work/$c.c" \
            >"$work/$c-$target-system.log" 2>&1; then
            unwrap "$work/$c-$target-system" "$c-$target-system"
        else
            echo "not built: $c for $target as SYSTEM (see $work/$c-$target-system.log)"
        fi
    done
done
rm -f "$work"/*.o "$work"/*.s

# The assembly programs: "Loads at XXXX." in their head.
for s in "$here"/asm/*.s; do
    name=$(basename "$s" .s)
    addr=$(grep -o 'Loads at [0-9A-F]\{4\}' "$s" | head -n 1 | cut -c10-)
    cl65 -t none -C "$here/asm/at.cfg" --start-addr "0x$addr" -o "$out/images/$name#06$addr" "$s" \
        >"$work/$name.log" 2>&1 || { echo "not built: $name (see $work/$name.log)"; continue; }
    rm -f "$here/asm/$name.o"
done
ls "$out/images" | wc -l | sed 's/^ */programs: /'
