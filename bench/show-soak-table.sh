#!/bin/sh
# The figures of several runs of bench/show-soak.sh side by side: one row
# per run (the load at its end, the late cycles a second of Velarion and
# of the equal-work client, their ratio, the bare client's on each server,
# the audio thread's processor time and switches a cycle), and then the late cycles in the second after each
# kind of cue and in the rest, summed over the runs, for both clients.
#
#   bench/show-soak-table.sh <soak output>...
set -eu
[ $# -gt 0 ] || { echo "usage: $0 <output of bench/show-soak.sh>..." >&2; exit 2; }

echo "run   load (1 min)  Velarion late/s  equal-work late/s  ratio  bare clients late/s  audio thread us/cycle  vol/cycle V, W  invol/cycle V, W"
for file in "$@"; do
    grep '^summary:' "$file" | awk -v f="$(basename "$file")" '{
        # summary: load L1 L5 L15 | late a second: Velarion V, equal-work W | audio thread U us a cycle |
        #   switches a cycle (vol, invol): Velarion a b, equal-work c d | bare clients late a second: beside Velarion x, beside the equal-work client y
        gsub(/,/, ""); n = split($0, part, "[|]")
        split(part[1], p1, " "); split(part[2], p2, " "); split(part[3], p3, " "); split(part[4], p4, " ")
        bv = bw = ""; if (n >= 5) { m = split(part[5], p5, " "); bv = p5[8]; bw = p5[m] }
        printf "%-5s %12s  %15.3f  %17.3f  %5.2f  %9s %9s  %21s  %6.3f %6.3f  %7.4f %7.4f\n",
               f, p1[3], p2[5], p2[7], (p2[7] > 0 ? p2[5] / p2[7] : 0), bv, bw, p3[3], p4[7], p4[10], p4[8], p4[11] }'
done

echo
echo "summed over the runs: late cycles in the second after a cue, by kind, and in the rest"
echo "kind                      seconds  Velarion  a second  equal-work  a second"
cat "$@" | awk '
    /^  after |^  rest of the soak/ {
        n = NF; kind = $1; for (i = 2; i <= n - 7; i++) kind = kind " " $i
        s[kind] += $(n - 6); v[kind] += $(n - 5); w[kind] += $(n - 3)
        if (! (kind in seen)) { seen[kind] = 1; order[++k] = kind } }
    END { for (i = 1; i <= k; i++) { x = order[i]
              printf "%-24s %9d %9d %9.3f %11d %9.3f\n", x, s[x], v[x], (s[x] > 0 ? v[x] / s[x] : 0), w[x], (s[x] > 0 ? w[x] / s[x] : 0) } }'
