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
# client pays here for being woken every block.  The goal: Velarion's share
# of a core less the bare client's at most 0.5 (percentage points); both
# are printed with the wake-ups a second of their threads (voluntary and
# involuntary context switches).  Beside them runs bench/juce_idle_window,
# one empty JUCE window on the same display at the program's frame rate:
# what the framework's window costs by itself here; printed for reference,
# the goal stays against the bare client.  "nodevice" runs without any
# audio device.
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
percent() { awk -v a="$2" -v b="$1" -v t="$ticks" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * (a - b) / t / s }'; }
# Wake-ups a second of all threads that lived over the whole stretch.
wakes_per_second() {
    join "$home/$1-before" "$home/$1-after" | awk -v s="$seconds" '{ n += $7 - $4 } END { printf "%.1f", n / s }'
}

before=$(cpu_of /proc/"$velarion_pid"/stat)
snapshot "$velarion_pid" >"$home/velarion-before"
if [ -n "$floor_pid" ]; then
    floor_before=$(cpu_of /proc/"$floor_pid"/stat)
    snapshot "$floor_pid" >"$home/floor-before"
fi
if [ -n "$window_pid" ]; then
    window_before=$(cpu_of /proc/"$window_pid"/stat)
    snapshot "$window_pid" >"$home/window-before"
fi
sleep "$seconds"
if [ -n "$window_pid" ]; then
    window_after=$(cpu_of /proc/"$window_pid"/stat)
    snapshot "$window_pid" >"$home/window-after"
fi
after=$(cpu_of /proc/"$velarion_pid"/stat)
snapshot "$velarion_pid" >"$home/velarion-after"
if [ -n "$floor_pid" ]; then
    floor_after=$(cpu_of /proc/"$floor_pid"/stat)
    snapshot "$floor_pid" >"$home/floor-after"
fi

used=$(percent "$before" "$after")
echo "Velarion idle ($mode, empty project, $seconds s): $used% of one core," \
    "$(wakes_per_second velarion) wake-ups a second of its threads"
echo "busiest threads (% of one core, wake-ups a second):"
join "$home/velarion-before" "$home/velarion-after" | awk -v t="$ticks" -v s="$seconds" \
    '{ used = 100 * ($5 - $2) / t / s; wakes = ($7 - $4) / s
       if (used > 0 || wakes >= 1) printf "  %6.2f %7.1f  %s (%s)\n", used, wakes, $3, $1 }' | sort -rn | head -10

if [ -n "$window_pid" ]; then
    echo "an empty JUCE window on the same display over the same seconds (for reference):" \
        "$(percent "$window_before" "$window_after")% of one core, $(wakes_per_second window) wake-ups a second of its threads"
    kill -TERM "$window_pid"
    { wait "$window_pid"; } 2>/dev/null || true
    window_pid=
fi

if [ -n "$floor_pid" ]; then
    floor_used=$(percent "$floor_before" "$floor_after")
    echo "a bare JACK client (2 in, 2 out) on the same server over the same seconds: $floor_used% of one core," \
        "$(wakes_per_second floor) wake-ups a second of its threads"
    kill -TERM "$floor_pid"
    wait "$floor_pid" || true
    floor_pid=
    awk -v v="$used" -v f="$floor_used" 'BEGIN {
        printf "goal: Velarion within 0.5%% of one core of the bare client: %.2f - %.2f = %.2f <= 0.5: %s\n",
               v, f, v - f, v - f <= 0.5 ? "met" : "NOT met" }'
fi

kill -TERM "$velarion_pid"
wait "$velarion_pid" || true
velarion_pid=
