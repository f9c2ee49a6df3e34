#!/bin/sh
# Idle load of Velarion with an empty project: the CPU time the process
# uses over a stretch of seconds (default 20), as a percentage of one core,
# with the busiest threads.  Measure a Release build:
#
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELARION_BUILD_TESTS=OFF
#   cmake --build build-release -j4 --target Velarion
#   xvfb-run -a -s "-screen 0 1920x1080x24" bench/idle-cpu.sh build-release/bin/Velarion [seconds] [jack|nodevice]
#
# "jack" (the default) starts a JACK dummy server (48 kHz, 256 frames) of its
# own for the run, and beside Velarion the bare client bench/jack_idle_client
# (from the same build folder) over the same seconds: the floor any JACK
# client pays here for being woken every block.  Beside them runs
# bench/juce_idle_window, one empty JUCE window on the same display at the
# program's frame rate: what the framework's window costs by itself here.
# The goal: Velarion's share of a core less the bare client's at most the
# empty window's share plus 0.3 (percentage points).  Shares are read from
# the scheduler's nanosecond account once a second, over the real time
# elapsed between readings (not the nominal second); the goal is decided
# by the median margin of the seconds, met when its whole 95 % interval is
# within 0.3.  Two more empty windows, one with JUCE's own JACK device
# and a callback that only silences, one with JUCE's device and player
# playing an empty graph, are read the same way second by second (not in
# the goal): what of the margin the framework's audio path takes before
# any program runs.  Whole-stretch shares are printed with the wake-ups a
# second of each process's threads (voluntary and involuntary context
# switches); the status fails when the goal is missed.  "nodevice" runs without any
# audio device (and checks no goal).
# Velarion runs with a home folder of its own, so the user's settings are
# not touched.
set -eu
# shellcheck source=bench/bench-common.sh
. "$(dirname "$0")/bench-common.sh"

velarion=${1:-build-release/bin/Velarion}
seconds=${2:-20}
mode=${3:-jack}

[ -x "$velarion" ] || { echo "no program at $velarion" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "needs a display (run it under xvfb-run)" >&2; exit 1; }

home=$(mktemp -d)
jack_pid=
velarion_pid=
floor_pid=
window_pid=
juce_audio_pid=
juce_device_pid=
cleanup() {
    [ -n "$juce_device_pid" ] && kill "$juce_device_pid" 2>/dev/null && wait "$juce_device_pid" 2>/dev/null || true
    [ -n "$juce_audio_pid" ] && kill "$juce_audio_pid" 2>/dev/null && wait "$juce_audio_pid" 2>/dev/null || true
    [ -n "$window_pid" ] && kill "$window_pid" 2>/dev/null && wait "$window_pid" 2>/dev/null || true
    [ -n "$velarion_pid" ] && kill "$velarion_pid" 2>/dev/null && wait "$velarion_pid" 2>/dev/null || true
    [ -n "$floor_pid" ] && kill "$floor_pid" 2>/dev/null && wait "$floor_pid" 2>/dev/null || true
    [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT

if [ "$mode" = jack ]; then
    export JACK_DEFAULT_SERVER="velarion-idle-$$"
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >/dev/null 2>&1 &
    jack_pid=$!
    jack_wait -s "$JACK_DEFAULT_SERVER" -w -t 10 >/dev/null 2>&1 || { echo "jackd did not start" >&2; exit 1; }
else
    # No server may be found, and ALSA has no cards here.
    export JACK_DEFAULT_SERVER="velarion-idle-none-$$"
fi

HOME="$home" "$velarion" >"$home/stdout.txt" 2>"$home/stderr.txt" &
velarion_pid=$!

floor_client="$(dirname "$velarion")/../bench/jack_idle_client"
if [ "$mode" = jack ] && [ -x "$floor_client" ]; then
    "$floor_client" &
    floor_pid=$!
fi

window_floor="$(dirname "$velarion")/../bench/juce_idle_window"
if [ -x "$window_floor" ]; then
    HOME="$home" "$window_floor" >/dev/null 2>&1 &
    window_pid=$!
    if [ "$mode" = jack ]; then
        HOME="$home" "$window_floor" audio >/dev/null 2>&1 &
        juce_audio_pid=$!
        HOME="$home" "$window_floor" device >/dev/null 2>&1 &
        juce_device_pid=$!
    fi
fi

# Start-up is over when the debug log has its header; the splash screen
# goes after 3 s; then a little more for the first timers to settle.
wait_for_log_header "$home" 300
sleep 5

# One line a thread: id, nanoseconds on a processor, name, wake-ups so far.
snapshot() {
    for task in /proc/"$1"/task/*; do
        printf '%s %s %s %s\n' "${task##*/}" "$(run_ns_of "$task")" "$(tr ' ' '_' <"$task/comm")" \
            "$(wakes_of "$task/status")"
    done | sort
}
# The monotonic clock in seconds: the real time between two readings.
now() { awk '{ print $1 }' /proc/uptime; }
# Wake-ups a second of all threads of $1 that lived over the whole stretch
# of $2 to $3 real seconds.
wakes_per_second() {
    join "$home/$1-before" "$home/$1-after" | awk -v s="$(awk -v a="$2" -v b="$3" 'BEGIN { print b - a }')" \
        '{ n += $7 - $4 } END { printf "%.1f", n / s }'
}
# One reading of the three processes, as close together as the shell
# allows: real seconds, then each one's nanoseconds on a processor (0 for
# one that does not run).
reading() {
    printf '%s %s %s %s %s %s\n' "$(now)" "$(run_ns_of /proc/"$velarion_pid")" \
        "$( [ -n "$floor_pid" ] && run_ns_of /proc/"$floor_pid" || echo 0)" \
        "$( [ -n "$window_pid" ] && run_ns_of /proc/"$window_pid" || echo 0)" \
        "$( [ -n "$juce_audio_pid" ] && run_ns_of /proc/"$juce_audio_pid" || echo 0)" \
        "$( [ -n "$juce_device_pid" ] && run_ns_of /proc/"$juce_device_pid" || echo 0)"
}

# The stretch is read once a second: each second gives every process's
# share of a core over that second's real time, and the goal is decided by
# the median of the seconds' margins with its 95 % interval (order
# statistics), so that one busy second on a shared machine does not decide.
t_start=$(now)
snapshot "$velarion_pid" >"$home/velarion-before"
[ -n "$floor_pid" ] && snapshot "$floor_pid" >"$home/floor-before"
[ -n "$window_pid" ] && snapshot "$window_pid" >"$home/window-before"
[ -n "$juce_audio_pid" ] && snapshot "$juce_audio_pid" >"$home/juce-audio-before"
[ -n "$juce_device_pid" ] && snapshot "$juce_device_pid" >"$home/juce-device-before"
reading >"$home/readings"
i=0
while [ "$i" -lt "$seconds" ]; do
    sleep 1
    reading >>"$home/readings"
    i=$((i + 1))
done
t_end=$(now)
snapshot "$velarion_pid" >"$home/velarion-after"
[ -n "$floor_pid" ] && snapshot "$floor_pid" >"$home/floor-after"
[ -n "$window_pid" ] && snapshot "$window_pid" >"$home/window-after"
[ -n "$juce_audio_pid" ] && snapshot "$juce_audio_pid" >"$home/juce-audio-after"
[ -n "$juce_device_pid" ] && snapshot "$juce_device_pid" >"$home/juce-device-after"

# Per cent of one core over the whole stretch, for column $1 of the readings.
whole() { awk -v c="$1" 'NR == 1 { t0 = $1; n0 = $c } { t1 = $1; n1 = $c } END { printf "%.2f", (n1 - n0) / 1e7 / (t1 - t0) }' "$home/readings"; }

used=$(whole 2)
echo "Velarion idle ($mode, empty project, $seconds s): $used% of one core," \
    "$(wakes_per_second velarion "$t_start" "$t_end") wake-ups a second of its threads"
# The busiest threads of the process whose snapshots are named $1, at
# most $2 of them.
busiest() {
    join "$home/$1-before" "$home/$1-after" | awk -v s="$(awk -v a="$t_start" -v b="$t_end" 'BEGIN { print b - a }')" \
        '{ used = ($5 - $2) / 1e7 / s; wakes = ($7 - $4) / s
           if (used >= 0.005 || wakes >= 1) printf "  %6.2f %7.1f  %s (%s)\n", used, wakes, $3, $1 }' | sort -rn | head -"$2"
}
echo "busiest threads (% of one core, wake-ups a second):"
busiest velarion 10

if [ -n "$window_pid" ]; then
    echo "an empty JUCE window on the same display at the same frame rate over the same seconds:" \
        "$(whole 4)% of one core, $(wakes_per_second window "$t_start" "$t_end") wake-ups a second of its threads"
fi

if [ -n "$juce_audio_pid" ]; then
    echo "the same empty window also playing an empty graph through JUCE's own JACK device and player" \
        "(not in the goal; what the framework's audio path costs): $(whole 5)% of one core," \
        "$(wakes_per_second juce-audio "$t_start" "$t_end") wake-ups a second of its threads; busiest:"
    busiest juce-audio 3
fi
if [ -n "$juce_device_pid" ]; then
    echo "the same empty window with JUCE's JACK device alone, its callback only silencing the outputs" \
        "(not in the goal; the device layer's cost): $(whole 6)% of one core," \
        "$(wakes_per_second juce-device "$t_start" "$t_end") wake-ups a second of its threads; busiest:"
    busiest juce-device 3
fi

# Each second's margin of the process in column $1 of the readings: its
# share less the bare client's less the empty window's, in points of a
# core, sorted.
margins() {
    awk -v c="$1" 'NR > 1 { s = $1 - t; printf "%.4f\n", (($c - v) - ($3 - f) - ($4 - w)) / 1e7 / s }
                   { t = $1; v = $c; f = $3; w = $4 }' "$home/readings" | sort -n
}
# The median of sorted values (one a line) and its 95 % interval, by order
# statistics: "n median low high".
median_interval() {
    awk '{ x[++n] = $1 }
        END {
            # Largest j with P(Binomial(n, 1/2) < j) <= 0.025: the interval
            # [x(j), x(n + 1 - j)] holds the median with at least 95 %
            # confidence.
            p = 0.5 ^ n; cdf = p; j = 1
            for (k = 1; k <= n; ++k) { p = p * (n - k + 1) / k; if (cdf + p > 0.025) break; cdf += p; j = k + 1 }
            if (j < 1) j = 1
            m = n % 2 ? x[(n + 1) / 2] : (x[n / 2] + x[n / 2 + 1]) / 2
            printf "%d %.2f %.2f %.2f\n", n, m, x[j], x[n + 1 - j] }'
}

status=0
if [ -n "$floor_pid" ]; then
    echo "a bare JACK client (2 in, 2 out) on the same server over the same seconds: $(whole 3)% of one core," \
        "$(wakes_per_second floor "$t_start" "$t_end") wake-ups a second of its threads"
    if [ -n "$window_pid" ]; then
        # The framework's own audio paths read the same way, second by
        # second: what of the margin they take before any program runs.
        for column in 6 5; do
            if [ "$column" = 6 ] && [ -n "$juce_device_pid" ]; then
                what="JUCE's JACK device alone (its callback only silencing the outputs)"
            elif [ "$column" = 5 ] && [ -n "$juce_audio_pid" ]; then
                what="JUCE's JACK device and player with an empty graph"
            else
                continue
            fi
            margins "$column" | median_interval | {
                read -r n m lo hi
                echo "not in the goal: the empty window with $what, less the bare client and the empty window:" \
                    "median of $n seconds $m points of a core (95 % interval $lo to $hi)"
            }
        done

        echo "whole stretch: Velarion less the bare client $(whole 2) - $(whole 3) =" \
            "$(awk -v a="$(whole 2)" -v b="$(whole 3)" 'BEGIN { printf "%.2f", a - b }'), the empty window $(whole 4):" \
            "margin $(awk -v a="$(whole 2)" -v b="$(whole 3)" -v c="$(whole 4)" 'BEGIN { printf "%.2f", a - b - c }')"
        margins 2 | median_interval | {
            read -r n m lo hi
            met=$(awk -v h="$hi" 'BEGIN { print (h <= 0.3) ? "met" : "MISSED" }')
            echo "goal: Velarion less the bare client less the empty window at most 0.3 points of a core:" \
                "median of $n seconds $m (95 % interval $lo to $hi): $met"
            [ "$met" = met ]
        } || status=1
    else
        echo "goal not checked: no empty JUCE window ran (build juce_idle_window)"
        status=1
    fi
fi

for pid in "$juce_device_pid" "$juce_audio_pid" "$window_pid" "$floor_pid"; do
    [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null && { wait "$pid"; } 2>/dev/null || true
done
juce_device_pid=
juce_audio_pid=
window_pid=
floor_pid=

kill -TERM "$velarion_pid"
wait "$velarion_pid" || true
velarion_pid=
exit "$status"
