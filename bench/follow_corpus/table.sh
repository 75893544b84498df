#!/bin/bash
# Runs the corpus that build.sh made through two builds of tailpack, with
# the stand-in cruncher, at each program's right load address and at the
# wrong ones a user types, and prints a table per kind of slip: how many runs
# each build warned on, and how many of the second's warnings named the
# right address or a wrong one. At the right address every warning is a
# false one, and is listed.
#
#     bash bench/follow_corpus/table.sh BEFORE/tailpack AFTER/tailpack STANDIN_DIR [IMAGES]
#
# STANDIN_DIR is the folder of the stand-in's exomizer
# (build/release/tests/standin/bin); IMAGES defaults to
# build/follow_corpus/images.
set -euo pipefail
before=$(realpath "$1")
after=$(realpath "$2")
standin=$(realpath "$3")
images=$(realpath "${4:-build/follow_corpus/images}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The wrong names for a program at $1, one "KIND ADDRESS" a line.
slips() {
    local a=$((16#$1))
    printf '+3 %04X\n-3 %04X\n+100 %04X\n-100 %04X\n' $((a + 3)) $((a - 3)) $((a + 0x100)) $((a - 0x100))
    [ "$1" = 0803 ] && printf '0803 named 2000 2000\n'
    [ "$1" = 2000 ] && printf '2000 named 0803 0803\n'
    # The first digit and the third one up by one.
    printf 'a digit off %04X\n' $((((a + 0x1000) & 0xF000) | (a & 0x0FFF))) $(((a & 0xFF0F) | (((a >> 4) + 1) & 0xF) << 4))
}

# Runs tailpack $1 on image $2 named for $3; prints its standard error.
run() {
    local dir=$work/run
    rm -rf "$dir"
    mkdir -p "$dir/tmp"
    cp "$2" "$dir/P#06$3"
    (cd "$dir" && PATH=$standin:$PATH TEMP=$dir/tmp "$1" "P#06$3" p 2>&1 >/dev/null) || true
}

warns() { grep -q -e 'once entered, the program' -e 'the program begins with BRK' <<<"$1"; }

declare -A total warned_before warned_after named_right named_wrong
kinds=()
false_warnings=""
for image in "$images"/*; do
    name=$(basename "$image")
    right=${name##*#06}
    for build in before after; do
        err=$(run "${!build}" "$image" "$right")
        if warns "$err"; then
            false_warnings+="$build $name: $(grep -e 'once entered' -e 'begins with BRK' <<<"$err" | head -n 1)"$'\n'
        fi
    done
    while read -r line; do
        address=${line##* }
        kind=${line% *}
        [ $((16#$address)) -le $((0xBFFF)) ] || continue
        [ -n "${total[$kind]:-}" ] || { kinds+=("$kind"); total[$kind]=0; warned_before[$kind]=0; warned_after[$kind]=0;
                                         named_right[$kind]=0; named_wrong[$kind]=0; }
        total[$kind]=$((total[$kind] + 1))
        err=$(run "$before" "$image" "$address")
        warns "$err" && warned_before[$kind]=$((warned_before[$kind] + 1))
        err=$(run "$after" "$image" "$address")
        warns "$err" && warned_after[$kind]=$((warned_after[$kind] + 1))
        if grep -q "it runs without this at $right:" <<<"$err"; then
            named_right[$kind]=$((named_right[$kind] + 1))
        elif grep -q "it runs without this at " <<<"$err"; then
            named_wrong[$kind]=$((named_wrong[$kind] + 1))
        fi
    done < <(slips "$right")
done

printf '| slip | runs | warned before | warned after | right address named | wrong address named |\n'
printf '|---|---|---|---|---|---|\n'
all=0 wb=0 wa=0 nr=0 nw=0
for kind in "${kinds[@]}"; do
    printf '| %s | %d | %d | %d | %d | %d |\n' "$kind" "${total[$kind]}" "${warned_before[$kind]}" \
        "${warned_after[$kind]}" "${named_right[$kind]}" "${named_wrong[$kind]}"
    all=$((all + total[$kind])) wb=$((wb + warned_before[$kind])) wa=$((wa + warned_after[$kind]))
    nr=$((nr + named_right[$kind])) nw=$((nw + named_wrong[$kind]))
done
printf '| all | %d | %d | %d | %d | %d |\n' $all $wb $wa $nr $nw
printf '\nPrograms: %d. False warnings at the right address:\n%s' "$(ls "$images" | wc -l)" "${false_warnings:-none
}"
