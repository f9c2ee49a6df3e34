#!/bin/sh
# Idle load of Velarion with an empty project: the CPU time the process
# uses over a stretch of seconds (default 10), as a percentage of one core,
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
# empty window's share plus 0.3 (percentage points).  Every share is the
# CPU time over the real time elapsed between the two readings of that
# process (not the nominal seconds), and each is printed with the wake-ups
# a second of its threads (voluntary and involuntary context switches);
# the status fails when the goal is missed.  "nodevice" runs without any
# audio device (and checks no goal).
# Velarion runs with a home folder of its own, so the user's settings are
# not touched.
set -eu
# shellcheck source=bench/bench-common.sh
. "$(dirname "$0")/bench-common.sh"

velarion=${1:-build-release/bin/Velarion}
seconds=${2:-10}
mode=${3:-jack}

[ -x "$velarion" ] || { echo "no program at $velarion" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "needs a display (run it under xvfb-run)" >&2; exit 1; }

home=$(mktemp -d)
jack_pid=
velarion_pid=
floor_pid=
window_pid=
cleanup() {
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
fi

# Start-up is over when the debug log has its header; the splash screen
# goes after 3 s; then a little more for the first timers to settle.
wait_for_log_header "$home" 300
sleep 5

# One line a thread: id, CPU ticks, name, wake-ups so far.
snapshot() {
    for task in /proc/"$1"/task/*; do
        printf '%s %s %s %s\n' "${task##*/}" "$(cpu_of "$task/stat")" "$(tr ' ' '_' <"$task/comm")" \
            "$(wakes_of "$task/status")"
    done | sort
}
# The monotonic clock in seconds: the real time between two readings.
now() { awk '{ print $1 }' /proc/uptime; }
# CPU ticks from $1 to $2 over the real seconds from $3 to $4, in per cent
# of one core.
percent() { awk -v a="$2" -v b="$1" -v t="$ticks" -v s0="$3" -v s1="$4" 'BEGIN { printf "%.2f", 100 * (a - b) / t / (s1 - s0) }'; }
# Wake-ups a second of all threads of $1 that lived over the whole stretch
# of $2 to $3 real seconds.
wakes_per_second() {
    join "$home/$1-before" "$home/$1-after" | awk -v s="$(awk -v a="$2" -v b="$3" 'BEGIN { print b - a }')" \
        '{ n += $7 - $4 } END { printf "%.1f", n / s }'
}

v_start=$(now); before=$(cpu_of /proc/"$velarion_pid"/stat)
snapshot "$velarion_pid" >"$home/velarion-before"
if [ -n "$floor_pid" ]; then
    f_start=$(now); floor_before=$(cpu_of /proc/"$floor_pid"/stat)
    snapshot "$floor_pid" >"$home/floor-before"
fi
if [ -n "$window_pid" ]; then
    w_start=$(now); window_before=$(cpu_of /proc/"$window_pid"/stat)
    snapshot "$window_pid" >"$home/window-before"
fi
sleep "$seconds"
if [ -n "$window_pid" ]; then
    window_after=$(cpu_of /proc/"$window_pid"/stat); w_end=$(now)
    snapshot "$window_pid" >"$home/window-after"
fi
after=$(cpu_of /proc/"$velarion_pid"/stat); v_end=$(now)
snapshot "$velarion_pid" >"$home/velarion-after"
if [ -n "$floor_pid" ]; then
    floor_after=$(cpu_of /proc/"$floor_pid"/stat); f_end=$(now)
    snapshot "$floor_pid" >"$home/floor-after"
fi

used=$(percent "$before" "$after" "$v_start" "$v_end")
echo "Velarion idle ($mode, empty project, $seconds s): $used% of one core," \
    "$(wakes_per_second velarion "$v_start" "$v_end") wake-ups a second of its threads"
echo "busiest threads (% of one core, wake-ups a second):"
join "$home/velarion-before" "$home/velarion-after" | awk -v t="$ticks" -v s="$(awk -v a="$v_start" -v b="$v_end" 'BEGIN { print b - a }')" \
    '{ used = 100 * ($5 - $2) / t / s; wakes = ($7 - $4) / s
       if (used > 0 || wakes >= 1) printf "  %6.2f %7.1f  %s (%s)\n", used, wakes, $3, $1 }' | sort -rn | head -10

window_used=
if [ -n "$window_pid" ]; then
    window_used=$(percent "$window_before" "$window_after" "$w_start" "$w_end")
    echo "an empty JUCE window on the same display at the same frame rate over the same seconds:" \
        "$window_used% of one core, $(wakes_per_second window "$w_start" "$w_end") wake-ups a second of its threads"
    kill -TERM "$window_pid"
    { wait "$window_pid"; } 2>/dev/null || true
    window_pid=
fi

status=0
if [ -n "$floor_pid" ]; then
    floor_used=$(percent "$floor_before" "$floor_after" "$f_start" "$f_end")
    echo "a bare JACK client (2 in, 2 out) on the same server over the same seconds: $floor_used% of one core," \
        "$(wakes_per_second floor "$f_start" "$f_end") wake-ups a second of its threads"
    kill -TERM "$floor_pid"
    wait "$floor_pid" || true
    floor_pid=
    if [ -n "$window_used" ]; then
        awk -v v="$used" -v f="$floor_used" -v w="$window_used" 'BEGIN {
            met = v - f <= w + 0.3
            printf "goal: Velarion less the bare client at most the empty window plus 0.3 points of a core: " \
                   "%.2f - %.2f = %.2f <= %.2f + 0.3: %s\n", v, f, v - f, w, met ? "met" : "MISSED"
            exit met ? 0 : 1 }' || status=1
    else
        echo "goal not checked: no empty JUCE window ran (build juce_idle_window)"
        status=1
    fi
fi

kill -TERM "$velarion_pid"
wait "$velarion_pid" || true
velarion_pid=
exit "$status"
