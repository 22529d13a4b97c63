#!/usr/bin/env bash
# Peak memory of the headless demo over plays: runs `quillmarr --headless --autoplay --plays N
# --seed 1` for every N, several times each, the runs interleaved, on two cores of their own, and
# prints each run's largest resident set in MB of 10^6 bytes (/usr/bin/time), then the growth from
# the fewest plays to the most. It builds nothing (run ./scripts/build.sh first); arguments go to
# the game, e.g. --no-java or --draw-every-frame.
#   QM_SOAK_PLAYS   the numbers of plays (default "1 20")
#   QM_SOAK_RUNS    runs of each (default 3)
#   QM_SOAK_CORES   the two cores (default 0,1)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
game="${QM_BUILD_DIR:-$root/build}/app/quillmarr"
read -r -a plays <<< "${QM_SOAK_PLAYS:-1 20}"
runs="${QM_SOAK_RUNS:-3}"
cores="${QM_SOAK_CORES:-0,1}"
scratch="$(mktemp -d /tmp/qm-soak.XXXXXX)"
trap 'rm -rf "$scratch"' EXIT

declare -A peaks medians
for ((run = 1; run <= runs; run++)); do
    for n in "${plays[@]}"; do
        rm -rf "$scratch/data" "$scratch/gallery"
        LP_NUM_THREADS=2 taskset -c "$cores" /usr/bin/time -f '%M' -o "$scratch/time" \
            "$game" --headless --autoplay --plays "$n" --seed 1 --data-dir "$scratch/data" \
            --gallery "$scratch/gallery" "$@" > /dev/null 2> "$scratch/stderr" ||
            { echo "memory-soak: the run of $n plays failed:" >&2; cat "$scratch/stderr" >&2; exit 1; }
        mb="$(awk '{ printf "%.1f", $1 * 1024 / 1e6 }' "$scratch/time")"
        peaks[$n]="${peaks[$n]:-} $mb"
        echo "plays $n, run $run: $mb MB"
    done
done

echo
echo "| plays | peak MB, run by run | median |"
echo "|---|---|---|"
for n in "${plays[@]}"; do
    median="$(tr ' ' '\n' <<< "${peaks[$n]}" | sed '/^$/d' | sort -n |
        awk '{ v[NR] = $1 } END { printf "%.1f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')"
    medians[$n]="$median"
    echo "| $n |${peaks[$n]} | $median |"
done
first="${plays[0]}"
last="${plays[${#plays[@]} - 1]}"
awk -v a="${medians[$first]}" -v b="${medians[$last]}" -v f="$first" -v l="$last" \
    'BEGIN { printf "\ngrowth of the median from %d to %d plays: %+.1f MB\n", f, l, b - a }'
