#!/bin/sh
# A show played for a stretch of minutes on a JACK dummy server at 48 kHz and
# 128 frames, the server the script's own: Velarion with a show project (by
# default the one bench/show_project writes: six chains patched between the
# capture and playback ports, 21 plug-in slots, and a cue list of 18 cues:
# gain changes, plug-in snapshots, plug-in states, global snapshots, MIDI
# mutes), and beside it on the same server, over the same time, the bare
# client bench/jack_idle_client.
#
# What reaches the audience: bench/jack_show_probe plays a 440 Hz sine into
# Velarion's inputs and watches its outputs block by block: blocks of
# sound, of exact silence, with a NaN or an infinity, and sample-exact
# copies of the input (the dry signal).  The soak stops at once when no
# signal passes from the inputs to the outputs.
#
# The equal-work client: Velarion's audio thread is measured over the first
# 30 s of the show (its processor time per cycle), and bench/jack_work_client
# burns that much processor time per cycle on a server of its own with the
# same settings, over the same time: how often a plain client doing that
# much work is late on this machine.  Its server has the company
# Velarion's has (a second bare client, and a probe that feeds it and reads
# it), so that every cycle of either server wakes the same chain of
# clients: on a loaded machine the bare client, doing nothing, is late
# almost as often as a busy one, and a lone client would be spared the
# wake-up of the probe before it.
#
# Where the late cycles lie: the soak ends with a table of Velarion's and
# the equal-work client's late cycles in the second after each kind of cue
# and in the rest of the soak, and of the audio thread's voluntary
# (blocked: a lock, a sleep, a system call that waits) and involuntary
# (preempted, or a yield) switches per cycle over those seconds (read right
# before each cue and 1 s after it).  Cues do not touch the equal-work
# client: its late cycles after a cue are what the cue's load on the
# machine alone costs.  A last "summary:" line gives the run's figures on
# one line, for a table of runs (bench/show-soak-table.sh puts runs side by
# side).  What a recall costs the plug-ins' own processing, apart from any
# host: bench/plugin_recall_bench.
#
# The cues are fired as on stage: one every 2 to 5 seconds (at random),
# in turn by OSC ("/Command/CueLists/FireNextCue" sent with oscsend to the
# project's OSC controller) and by MIDI (the cue's trigger note written into
# the FIFO that is the program's MIDI input "Soak Pedal", VELARION_MIDI_PIPES).
# The OSC controller sends chain 1's output gain back as feedback (oscdump
# listens): each gain cue sets a gain of its own, so the feedback proves how
# many of the gain cues fired took effect.
#
# Over the soak it samples Velarion's memory (resident set) and its
# connections to the X server every 30 s; at the end it counts the JUCE
# assertions in the debug log ("JUCE Assertion failure in <file>:<line>";
# the optimised build logs them too), saves the show (by OSC, "Save Project"),
# quits, opens the saved show again and checks that it loads and that the
# signal passes as before.
#
# It exits with status 1 when a target it prints is missed, when the show
# could not be saved, or when Velarion did not end within 30 s of SIGTERM.
#
# jackd names the client that had not finished its cycle in each late cycle
# ("JackEngine::XRun: client = ... was not finished"); the script counts them
# per client, and prints the share of one core each client's busiest threads
# took.  Build optimised:
#
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELARION_BUILD_TESTS=OFF -DVELARION_BUILD_BENCH=ON
#   cmake --build build-release -j3 --target Velarion show_project jack_idle_client jack_show_probe jack_work_client velarion_test_plugins
#   xvfb-run -a -s "-screen 0 1920x1080x24" bench/show-soak.sh [build-release] [minutes] [plug-ins]
#
# plug-ins: "debian" (the default: Debian's lsp-plugins-vst and zam-plugins
# where installed, else the test plug-ins), "test" (the test plug-ins the
# build made), or a project file of one's own (played without cues, and
# not saved).
# The servers run with real-time scheduling, as on a musician's machine,
# when this machine allows it (SOAK_REALTIME=0 turns it off), and without
# where it does not; the first line of the report says which.
# Needs jackd (jackd2), oscsend and oscdump (liblo-tools), ss (iproute2).
# Velarion runs with a home folder of its own, so the user's settings are
# not touched; SOAK_KEEP=1 keeps that folder (logs, project, samples).
set -eu
# shellcheck source=bench/bench-common.sh
. "$(dirname "$0")/bench-common.sh"

build=${1:-build-release}
minutes=${2:-10}
plugin_set=${3:-debian}
project=
case "$plugin_set" in
    debian|test) ;;
    *) project=$plugin_set ;;
esac

velarion="$build/bin/Velarion"
[ -x "$velarion" ] || velarion=$(find "$build" -name Velarion -type f -perm -u+x | head -1)
floor_client="$build/bench/jack_idle_client"
probe_client="$build/bench/jack_show_probe"
work_client="$build/bench/jack_work_client"
[ -x "$velarion" ] || { echo "no Velarion in $build" >&2; exit 1; }
for client in "$floor_client" "$probe_client" "$work_client"; do
    [ -x "$client" ] || { echo "no $client" >&2; exit 1; }
done
[ -n "${DISPLAY:-}" ] || { echo "needs a display (run it under xvfb-run)" >&2; exit 1; }
for tool in jackd oscsend oscdump ss; do
    command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done

home=$(mktemp -d)
jack_pid=
work_jack_pid=
velarion_pid=
floor_pid=
probe_pid=
work_pid=
work_floor_pid=
work_probe_pid=
dump_pid=
missed=0 # targets and checks missed
stop_process() { [ -n "$1" ] && kill "$1" 2>/dev/null && wait "$1" 2>/dev/null || true; }
stop_tails() {
    [ -f "$home/tail-pids" ] || return 0
    while read -r pid; do kill "$pid" 2>/dev/null || true; done <"$home/tail-pids"
    rm -f "$home/tail-pids"
}
cleanup() {
    # Velarion may wait for an answer to "save the changes?": it gets 10 s.
    if [ -n "$velarion_pid" ] && kill "$velarion_pid" 2>/dev/null; then
        for _ in $(seq 1 100); do
            kill -0 "$velarion_pid" 2>/dev/null || break
            sleep 0.1
        done
        kill -KILL "$velarion_pid" 2>/dev/null || true
    fi
    stop_tails
    for pid in "$dump_pid" "$probe_pid" "$floor_pid" "$work_probe_pid" "$work_floor_pid" "$work_pid" "$jack_pid" "$work_jack_pid"; do
        stop_process "$pid"
    done
    if [ "${SOAK_KEEP:-0}" = 1 ]; then
        echo "the soak's files are kept in $home" >&2
    else
        rm -rf "$home"
    fi
}
trap cleanup EXIT

# The program's MIDI input: a FIFO, held open for writing by the script
# for the whole run so that the reader never sees the end of it.
export VELARION_MIDI_PIPES="$home/MIDI Pipes"
mkdir "$VELARION_MIDI_PIPES"
pedal="$VELARION_MIDI_PIPES/Soak Pedal"
mkfifo "$pedal"
osc_in=$((20000 + $$ % 20000))
osc_out=$((osc_in + 1))
export JACK_DEFAULT_SERVER="velarion-soak-$$"
scheduling="--no-realtime"
if [ "${SOAK_REALTIME:-1}" != 0 ] && chrt -f 10 true 2>/dev/null; then
    scheduling="-R -P 70"
fi
# JACK keeps at most 8 servers in its registry, and a server that was
# killed keeps its place there: on a machine busy with tests a place may
# take a while to come free.  start_server <name> <log>; sets server_pid.
start_server() {
    for attempt in $(seq 1 30); do
        # shellcheck disable=SC2086
        jackd $scheduling -n "$1" -d dummy -r 48000 -p 128 >"$2" 2>&1 &
        server_pid=$!
        jack_wait -s "$1" -w -t 30 >/dev/null 2>&1 && return 0
        kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null || true
        server_pid=
        grep -q "Too many servers" "$2" && [ "$attempt" -lt 30 ] || {
            echo "jackd did not start:" >&2; cat "$2" >&2; exit 1; }
        sleep 10
    done
}
start_server "$JACK_DEFAULT_SERVER" "$home/jackd.txt"
jack_pid=$server_pid
work_server="$JACK_DEFAULT_SERVER-work"
start_server "$work_server" "$home/jackd-work.txt"
work_jack_pid=$server_pid

# Written on the server, so that the project has its block size.
cues=0
if [ -z "$project" ]; then
    plugins=
    if [ "$plugin_set" = debian ]; then
        for p in /usr/lib/vst/lsp-plugins/compressor-stereo.so /usr/lib/vst/lsp-plugins/para-equalizer-x8-stereo.so \
                 /usr/lib/vst/lsp-plugins/gate-stereo.so /usr/lib/vst/ZamComp-vst.so /usr/lib/vst/ZamEQ2-vst.so \
                 /usr/lib/vst/ZamDelay-vst.so /usr/lib/vst/ZaMaximX2-vst.so; do
            [ -f "$p" ] && plugins="$plugins $p"
        done
    fi
    if [ -z "$plugins" ]; then
        plugins=$(find "$build" -name 'VelarionTestGain.vst3' -type d | head -1)
        [ -n "$plugins" ] || { echo "no plug-ins: build velarion_test_plugins" >&2; exit 1; }
    fi
    project="$home/show.rack2"
    # shellcheck disable=SC2086
    "$build/bench/show_project" "$project" \
        --osc "$osc_in" "$osc_out" --home "$home" $plugins
    cues=18
fi

oscdump -L "$osc_out" >"$home/feedback.txt" 2>&1 &
dump_pid=$!
"$floor_client" &
floor_pid=$!

log="$home/.config/halvendor/Velarion 2/CrashLogs/debuglog.txt"
snapshot() {
    for task in /proc/"$1"/task/*; do
        printf '%s %s %s\n' "${task##*/}" "$(cpu_of "$task/stat")" "$(tr ' ' '_' <"$task/comm")"
    done | sort
}
# Processor time of each thread in nanoseconds, with its name.
thread_times() {
    for task in /proc/"$1"/task/*; do
        printf '%s %s %s\n' "${task##*/}" "$(cut -d' ' -f1 "$task/schedstat" 2>/dev/null)" "$(tr ' ' '_' <"$task/comm")"
    done | sort
}
# The late cycles in jackd's log from a line on: jackd names each client that
# had not finished, one line each, right after one another; counted per
# client, and the cycles in which only one of the two was named.
late_since() {
    tail -n +"$(($1 + 1))" "$home/jackd.txt" | awk -v v="$velarion_client" -v f=jack_idle_client '
        function flush() { if (vv && ! ff) vAlone++; if (ff && ! vv) fAlone++; vv = ff = 0 }
        /was not finished/ { if (index($0, "client = " v " was")) { vv = 1; vLate++ }
                             if (index($0, "client = " f " was")) { ff = 1; fLate++ }
                             next }
        { flush() }
        END { flush(); printf "%d %d %d %d\n", vLate, fLate, vAlone, fAlone }'
}
# A thread's switches out: "<voluntary> <involuntary>" (it went to sleep or
# waited for a lock; the scheduler took the processor from it).
switches_of() { awk '/^voluntary_ctxt/ { v = $2 } /^nonvoluntary_ctxt/ { n = $2 } END { print v + 0, n + 0 }' "$1" 2>/dev/null; }
rss_kb() { awk '/^VmRSS/ { print $2 }' /proc/"$1"/status 2>/dev/null; }
# Connections of a process to the X server: its unix sockets whose peer is
# one of the server's (bound to a path with ".X11-unix").
x_connections() {
    ss -xp 2>/dev/null | awk -v me="pid=$1," '
        $5 ~ /X11-unix/ { server[$6] = 1; next }
        index($0, me) { peer[$8] = 1 }
        END { n = 0; for (p in peer) if (p in server) n++; print n }'
}
# JUCE's assertions of the run under way: in the debug log, or on the
# standard error where the log has not been written out yet (the larger).
assertions() {
    in_log=$(grep -c "JUCE Assertion failure in" "$log" 2>/dev/null || true)
    in_stderr=$(grep -c "JUCE Assertion failure in" "$home/stderr-$run.txt" 2>/dev/null || true)
    echo $((${in_log:-0} > ${in_stderr:-0} ? ${in_log:-0} : ${in_stderr:-0}))
}
# The probe's last line of totals:
# "probe <s> blocks <n> sound <n> silent <n> nan <n> dry <n> sound1 <n> sound2 <n>" (16 fields).
probe_totals() { grep '^probe ' "$1" 2>/dev/null | tail -1; }
# The ports of a server.  Debian 12's jack_lsp aborts in a heap check when
# its -s option names a server of 24 characters or more that has a client
# (the work server's name is that long), so the server is named in the
# environment.
ports_of() { JACK_DEFAULT_SERVER="$1" jack_lsp 2>/dev/null; }

# start_velarion: Velarion with the project; over when the project has
# loaded (the program says so on its standard error) or the debug log has
# its header, with velarion_client set.  $1 tells the run apart in the files.
start_velarion() {
    run=$1
    HOME="$home" "$velarion" "$project" >"$home/stdout-$run.txt" 2>"$home/stderr-$run.txt" &
    velarion_pid=$!
    started() { grep -q "loadProject - done" "$home/stderr-$run.txt" 2>/dev/null || grep -q "Log started" "$log" 2>/dev/null; }
    for _ in $(seq 1 2400); do
        started && break
        kill -0 "$velarion_pid" 2>/dev/null || break
        sleep 0.1
    done
    started || {
        echo "Velarion did not finish opening the project in 4 minutes (a dialog waiting?); its output:" >&2
        cat "$home/stderr-$run.txt" >&2
        exit 1
    }
    sleep 10
    velarion_client=
    for _ in $(seq 1 100); do
        clients=$(ports_of "$JACK_DEFAULT_SERVER" | sed 's/:.*//' | sort -u | tr '\n' ' ')
        velarion_client=$(echo "$clients" | tr ' ' '\n' | grep -v -e '^system$' -e '^jack_idle_client$' \
                          -e '^jack_show_probe$' -e '^$' | head -1)
        [ -n "$velarion_client" ] && break
        sleep 0.1
    done
    [ -n "$velarion_client" ] || { echo "Velarion has no JACK client on the server (clients: $clients)" >&2; exit 1; }
    # Velarion's outputs also to the server's playback ports (a client
    # without connections gets no callback from the framework).
    for n in 1 2; do
        jack_connect -s "$JACK_DEFAULT_SERVER" "$velarion_client:out_$n" "system:playback_$n" >/dev/null 2>&1 || true
    done
}

# start_probe <file>: the probe on Velarion's ports; waits for its first
# totals and stops the soak when no signal passed meanwhile.
start_probe() {
    "$probe_client" "$velarion_client" >"$1" 2>&1 &
    probe_pid=$!
    for _ in $(seq 1 300); do
        [ -n "$(probe_totals "$1")" ] && break
        kill -0 "$probe_pid" 2>/dev/null || break
        sleep 0.1
    done
    totals=$(probe_totals "$1")
    [ -n "$totals" ] || { echo "the probe gave no totals:" >&2; cat "$1" >&2; exit 1; }
    [ "$(echo "$totals" | awk '{ print $6 }')" -gt 0 ] || {
        echo "no signal passes from Velarion's inputs to its outputs (the show has no audio patch?): $totals" >&2
        exit 1
    }
}

start_velarion first
# The bare client between the server's capture and playback ports.
for n in 1 2; do
    jack_connect -s "$JACK_DEFAULT_SERVER" "system:capture_$n" "jack_idle_client:in_$n" >/dev/null 2>&1 || true
    jack_connect -s "$JACK_DEFAULT_SERVER" "jack_idle_client:out_$n" "system:playback_$n" >/dev/null 2>&1 || true
done
start_probe "$home/probe.txt"

# The show: cue n of the list (counted from 0, going round) fired by OSC
# when the count of cues fired is even, by its trigger note (40 + n on
# channel 1, then its note-off) when it is odd; the list has an even number
# of cues, so its first cue, which "Fire Next Cue" fires after the last, is
# always fired by OSC.  One cue every 2 to 5 s until the time $1; memory and
# X connections every 30 s (from next_sample on).
: >"$home/cue-times.txt"
: >"$home/samples.txt"
exec 9<>"$pedal"
fired=0
by_osc=0
by_midi=0
next_sample=0
# Each sample also gives the equal-work client Velarion's audio thread's
# processor time per cycle over the last 30 s (from audio_thread on).
audio_thread=
last_ns=
sample() {
    now=$(date +%s)
    [ "$now" -ge "$next_sample" ] || return 0
    printf '%s %s %s\n' $((now - start)) "$(rss_kb "$velarion_pid")" "$(x_connections "$velarion_pid")" >>"$home/samples.txt"
    next_sample=$((next_sample + 30))
    [ -n "$audio_thread" ] || return 0
    ns=$(cut -d' ' -f1 "/proc/$velarion_pid/task/$audio_thread/schedstat" 2>/dev/null)
    at=$(date +%s%N)
    if [ -n "$last_ns" ] && [ -n "$ns" ]; then
        awk -v a="$last_ns" -v b="$ns" -v t0="$last_at" -v t1="$at" -v c="$cycles_per_second" \
            'BEGIN { printf "%.1f\n", (b - a) / 1000 / ((t1 - t0) / 1e9) / c }' >"$home/work-us.new" \
            && mv "$home/work-us.new" "$home/work-us" && cat "$home/work-us" >>"$home/work-us-history"
    fi
    last_ns=$ns
    last_at=$at
}
# While the audio thread is known (from the soak on), its switches are read
# right before each cue is fired and 1 s after it (the next cue waits that
# second less): "<cue's place> <voluntary> <involuntary> before, the same
# after, and the second's length in ns" go to cue-switches.txt.
slept_ms=0
play_show_until() {
    while :; do
        [ "$next_sample" -gt 0 ] && sample
        wait_ms=$(($(shuf -i 2000-5000 -n 1) - slept_ms))
        slept_ms=0
        [ $(($(date +%s) + wait_ms / 1000 + 1)) -lt "$1" ] || break
        sleep "$((wait_ms / 1000)).$(printf '%03d' $((wait_ms % 1000)))"
        [ "$cues" -gt 0 ] || continue
        switches_before=
        if [ -n "$audio_thread" ] && [ "$next_sample" -gt 0 ]; then
            switches_before="$(switches_of "/proc/$velarion_pid/task/$audio_thread/status") $(date +%s%N)"
        fi
        echo "$(date +%s.%N) $((fired % cues))" >>"$home/cue-times.txt"
        if [ $((fired % 2)) -eq 0 ]; then
            oscsend localhost "$osc_in" /Command/CueLists/FireNextCue && by_osc=$((by_osc + 1))
        else
            note=$(printf '%03o' $((40 + fired % cues)))
            printf "\\220\\$note\\144\\200\\$note\\000" >&9 && by_midi=$((by_midi + 1))
        fi
        if [ -n "$switches_before" ]; then
            sleep 1
            slept_ms=1000
            echo "$((fired % cues)) $switches_before $(switches_of "/proc/$velarion_pid/task/$audio_thread/status") $(date +%s%N)" \
                | awk '{ printf "%s %s %s %s %s %d\n", $1, $2, $3, $5, $6, $7 - $4 }' >>"$home/cue-switches.txt"
        fi
        fired=$((fired + 1))
    done
    left=$(($1 - $(date +%s)))
    [ "$left" -gt 0 ] && sleep "$left"
    return 0
}

# Velarion's audio thread (the busiest of its threads other than the main
# one and the graph's workers) and its processor time per cycle, measured
# over the first 30 s of the show, cues and all; the equal-work client burns
# that much on its own server.
cycles_per_second=375 # 48 kHz / 128
measure_seconds=30
thread_times "$velarion_pid" >"$home/times-before"
play_show_until $(($(date +%s) + measure_seconds))
thread_times "$velarion_pid" >"$home/times-after"
audio_thread=$(join "$home/times-before" "$home/times-after" | awk -v main="$velarion_pid" '
    $1 != main && $3 !~ /^AudioProcessing/ { d = $4 - $2; if (d > best) { best = d; tid = $1 } }
    END { print tid }')
work_us=$(join "$home/times-before" "$home/times-after" | awk -v t="$audio_thread" -v c="$cycles_per_second" -v s="$measure_seconds" '
    $1 == t { printf "%.1f", ($4 - $2) / 1000 / s / c }')
workers_us=$(join "$home/times-before" "$home/times-after" | awk -v c="$cycles_per_second" -v s="$measure_seconds" '
    $3 ~ /^AudioProcessing/ { d += $4 - $2 } END { printf "%.1f", d / 1000 / s / c }')
echo "$work_us" >"$home/work-us"
echo "$work_us" >"$home/work-us-history"
JACK_DEFAULT_SERVER="$work_server" "$work_client" "$home/work-us" &
work_pid=$!
# Its server has the company Velarion's has: the bare client between the
# capture and playback ports, and a probe playing into its inputs and
# reading its outputs (which also go to the playback ports).  JACK runs
# the probe before the client it feeds, so each cycle of either server
# wakes the same chain of clients.
JACK_DEFAULT_SERVER="$work_server" "$floor_client" &
work_floor_pid=$!
for _ in $(seq 1 100); do
    ports=$(ports_of "$work_server")
    echo "$ports" | grep -q '^jack_work_client:out_2$' && echo "$ports" | grep -q '^jack_idle_client:out_2$' && break
    sleep 0.1
done
for n in 1 2; do
    jack_connect -s "$work_server" "system:capture_$n" "jack_idle_client:in_$n" >/dev/null 2>&1 || true
    jack_connect -s "$work_server" "jack_idle_client:out_$n" "system:playback_$n" >/dev/null 2>&1 || true
    jack_connect -s "$work_server" "jack_work_client:out_$n" "system:playback_$n" >/dev/null 2>&1 || true
done
JACK_DEFAULT_SERVER="$work_server" "$probe_client" jack_work_client >"$home/probe-work.txt" 2>&1 &
work_probe_pid=$!
play_show_until $(($(date +%s) + 5))
# The work client's process thread: its busiest.
work_thread=$(snapshot "$work_pid" | sort -k2 -n | tail -1 | cut -d' ' -f1)

seconds=$((minutes * 60))
log_start=$(wc -l <"$home/jackd.txt")
work_log_start=$(wc -l <"$home/jackd-work.txt")
snapshot "$velarion_pid" >"$home/velarion-before"
snapshot "$floor_pid" >"$home/floor-before"
thread_times "$velarion_pid" >"$home/times-before"
audio_switches_start=$(switches_of "/proc/$velarion_pid/task/$audio_thread/status")
work_switches_start=$(switches_of "/proc/$work_pid/task/$work_thread/status")
feedback_start=$(wc -l <"$home/feedback.txt")
probe_start=$(probe_totals "$home/probe.txt")
assertions_start=$(assertions)

# When Velarion's late cycles come, against the times the cues were fired.
# The tails are ended by their process ids once the soak is over (a tail
# told to follow Velarion's process id may outlive it when the id is
# taken again by another process), and the loops then end.
: >"$home/tail-pids"
{ tail -n 0 -f "$home/jackd.txt" 2>/dev/null & echo $! >>"$home/tail-pids"; wait; } | while IFS= read -r line; do
    case $line in *"client = $velarion_client was not finished"*) date +%s.%N ;; esac
done >"$home/late-times.txt" &
# And the equal-work client's, on its own server: cues do not touch it, so
# its late cycles after cues tell how much of Velarion's come from the load
# that a cue puts on the machine (its message thread's work) alone.
{ tail -n 0 -f "$home/jackd-work.txt" 2>/dev/null & echo $! >>"$home/tail-pids"; wait; } | while IFS= read -r line; do
    case $line in *"client = jack_work_client was not finished"*) date +%s.%N ;; esac
done >"$home/work-late-times.txt" &
cues_before=$fired
osc_before=$by_osc
midi_before=$by_midi
: >"$home/cue-times.txt"
: >"$home/cue-switches.txt"
start=$(date +%s)
next_sample=$start
play_show_until $((start + seconds))
exec 9>&-
stop_tails
fired=$((fired - cues_before))
by_osc=$((by_osc - osc_before))
by_midi=$((by_midi - midi_before))

kill -0 "$velarion_pid" 2>/dev/null || { echo "Velarion ended during the soak" >&2; exit 1; }
next_sample=0
sample
snapshot "$velarion_pid" >"$home/velarion-after"
snapshot "$floor_pid" >"$home/floor-after"
thread_times "$velarion_pid" >"$home/times-after"
audio_switches_end=$(switches_of "/proc/$velarion_pid/task/$audio_thread/status")
work_switches_end=$(switches_of "/proc/$work_pid/task/$work_thread/status")
late=$(late_since "$log_start")
work_late=$(tail -n +"$((work_log_start + 1))" "$home/jackd-work.txt" | grep -c "client = jack_work_client was not finished" || true)
work_floor_late=$(tail -n +"$((work_log_start + 1))" "$home/jackd-work.txt" | grep -c "client = jack_idle_client was not finished" || true)
probe_end=$(probe_totals "$home/probe.txt")
assertions_end=$(assertions)
soak_us=$(join "$home/times-before" "$home/times-after" | awk -v t="$audio_thread" -v c="$cycles_per_second" -v s="$seconds" '
    $1 == t { printf "%.1f", ($4 - $2) / 1000 / s / c }')

busiest() {
    join "$home/$1-before" "$home/$1-after" | awk -v t="$ticks" -v s="$seconds" \
        '{ used = 100 * ($4 - $2) / t / s; if (used > 0.05) printf "    %6.2f %% %s (%s)\n", used, $3, $1 }' | sort -rn | head -5
}

load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "show soak: $minutes min on a JACK dummy server at 48 kHz / 128 frames ($scheduling), project $(basename "$project"); load average at the end $load"
if [ "$cues" -gt 0 ]; then
    # The gain cues among the cues fired, and the feedback values that tell
    # of them (chain 1's output gain x 0.25, see bench/show_project.cpp),
    # each counted when it differs from the value before it.
    gain_cues=$(awk -v f="$cues_before" -v n="$fired" -v c="$cues" 'BEGIN { for (i = f; i < f + n; i++) { k = i % c
                    if (k == 0 || k == 3 || k == 6 || k == 9 || k == 12 || k == 15 || k == 16) g++ }
                print g + 0 }')
    heard=$(tail -n +"$((feedback_start + 1))" "$home/feedback.txt" | awk '
        # (oscdump puts the time tag first)
        { a = 0; for (i = 1; i + 2 <= NF; i++) if ($i == "/soak/gain") a = i }
        a > 0 { v = $(a + 2) + 0; d = v - last; last = v
                             if (d < 0) d = -d
                             if (d < 0.001) next
                             for (i = 1; i <= 7; i++) { w = (1 - i / 10) * 0.25; e = v - w; if (e < 0) e = -e
                                                       if (e < 0.001) { heard++; next } } }
        END { print heard + 0 }')
    echo "cues fired: $fired ($by_osc by OSC, $by_midi by MIDI), of them $gain_cues gain cues; gain cues heard back as OSC feedback: $heard"
fi
echo "the outputs, blocks of 128 frames on both channels ($probe_client):"
echo "$probe_start $probe_end" | awk '{
    b = $20 - $4; printf "  %d blocks: %d sound (%d on channel 1, %d on channel 2), %d exact silence, %d with NaN or infinity, %d the dry input\n",
        b, $22 - $6, $30 - $14, $32 - $16, $24 - $8, $26 - $10, $28 - $12
    printf "  (a cycle in which Velarion is late is heard as silence on both channels)\n"
    met = ($26 - $10) + ($28 - $12) == 0
    printf "target no NaN and no dry block: %s\n", met ? "met" : "MISSED"
    exit met ? 0 : 1 }' || missed=$((missed + 1))
echo "late cycles jackd named (JackEngine::XRun ... was not finished):"
work_range=$(sort -n "$home/work-us-history" | awk 'NR == 1 { lo = $1 } { hi = $1; sum += $1; n++ }
    END { printf "%.0f on average, %.0f to %.0f", sum / n, lo, hi }')
echo "$late $work_late $work_floor_late" | awk -v s="$seconds" -v c="$velarion_client" -v w="$work_range" '{
    printf "  Velarion (client %s): %d, %.3f a second; %d cycles in which only Velarion was named\n", c, $1, $1 / s, $3
    printf "  the bare client on the same server: %d, %.3f a second; %d cycles in which only it was named\n", $2, $2 / s, $4
    printf "  the equal-work client (%s us of work a cycle) on a server of its own: %d, %.3f a second\n", w, $5, $5 / s
    printf "  the bare client on the equal-work client'"'"'s server: %d, %.3f a second\n", $6, $6 / s
    printf "target Velarion late no more often than the equal-work client: %s\n", ($1 <= $5 ? "met" : "MISSED")
    exit $1 <= $5 ? 0 : 1 }' || missed=$((missed + 1))
if [ "$cues" -gt 0 ]; then
    # Cues come 2 s apart at least, so the seconds after them do not overlap.
    # Each cue's kind by its place in the list (see bench/show_project.cpp).
    # Per kind: the late cycles of Velarion and of the equal-work client in
    # the second after each cue, and the audio thread's switches a cycle
    # over that second; the rest is the soak outside those seconds.
    echo "late cycles and the audio thread's switches, in the second after a cue by its kind, and in the rest of the soak:"
    echo "$audio_switches_start $audio_switches_end" | awk -v s="$seconds" -v c="$cycles_per_second" \
        -v cues="$home/cue-times.txt" -v vlate="$home/late-times.txt" -v wlate="$home/work-late-times.txt" \
        -v sw="$home/cue-switches.txt" '
        function kind(k) { if (k == 0 || k == 3 || k == 6 || k == 9 || k == 12 || k == 15 || k == 16) return "gain"
                           if (k == 1 || k == 7 || k == 13) return "plug-in snapshot"
                           if (k == 4 || k == 10) return "global snapshot"
                           if (k == 5 || k == 11) return "MIDI mute"
                           return "plug-in state" }
        function near(t,   i) { for (i = 1; i <= n; i++) if (t >= cue[i] && t < cue[i] + 1) return i; return 0 }
        { totalV = $3 - $1; totalN = $4 - $2 }
        END {
            while ((getline line < cues) > 0) { split(line, f, " "); cue[++n] = f[1]; what[n] = kind(f[2]); count[what[n]]++ }
            while ((getline line < vlate) > 0) { i = near(line + 0); if (i) va[what[i]]++; else vr++ }
            while ((getline line < wlate) > 0) { i = near(line + 0); if (i) wa[what[i]]++; else wr++ }
            while ((getline line < sw) > 0) { split(line, f, " "); k = kind(f[1]); sv[k] += f[4] - f[2]; sn[k] += f[5] - f[3]
                                              sc[k] += f[6] / 1e9 * c; allV += f[4] - f[2]; allN += f[5] - f[3]; allC += f[6] / 1e9 * c }
            printf "  %-24s %5s %9s %8s %9s %8s %10s %10s\n", "", "s", "Velarion", "a s", "equal-wk", "a s", "vol/cyc", "invol/cyc"
            for (k in count) {
                printf "  %-24s %5d %9d %8.3f %9d %8.3f", "after " k, count[k], va[k], va[k] / count[k], wa[k], wa[k] / count[k]
                if (sc[k] > 0) printf " %10.3f %10.4f\n", sv[k] / sc[k], sn[k] / sc[k]; else printf "\n" }
            rest = s - n; restC = s * c - allC
            printf "  %-24s %5d %9d %8.3f %9d %8.3f", "rest of the soak", rest, vr, (rest > 0 ? vr / rest : 0), wr, (rest > 0 ? wr / rest : 0)
            if (restC > 0) printf " %10.3f %10.4f\n", (totalV - allV) / restC, (totalN - allN) / restC; else printf "\n" }'
fi
echo "Velarion's audio thread ($audio_thread): $work_us us of processor time a cycle over the first $measure_seconds s of the show," \
     "$soak_us over the soak; the graph's workers together $workers_us us a cycle over the first $measure_seconds s"
# One voluntary switch a cycle is the wait for the next one; more are waits
# inside the cycle (a lock, a sleep).  Involuntary ones are preemptions.
echo "$audio_switches_start $audio_switches_end $work_switches_start $work_switches_end" | awk -v s="$seconds" -v c="$cycles_per_second" '{
    n = s * c
    printf "switches a cycle (voluntary, involuntary): Velarion'"'"'s audio thread %.3f, %.4f; the equal-work client'"'"'s %.3f, %.4f\n",
        ($3 - $1) / n, ($4 - $2) / n, ($7 - $5) / n, ($8 - $6) / n }'
# One line for a table of runs.
echo "$late $work_late $audio_switches_start $audio_switches_end $work_switches_start $work_switches_end $work_floor_late" | awk \
    -v s="$seconds" -v c="$cycles_per_second" -v load="$load" -v w="$soak_us" '{
    n = s * c
    printf "summary: load %s | late a second: Velarion %.3f, equal-work %.3f | audio thread %s us a cycle |", load, $1 / s, $5 / s, w
    printf " switches a cycle (vol, invol): Velarion %.3f %.4f, equal-work %.3f %.4f |", ($8 - $6) / n, ($9 - $7) / n, ($12 - $10) / n, ($13 - $11) / n
    printf " bare clients late a second: beside Velarion %.3f, beside the equal-work client %.3f\n", $2 / s, $14 / s }'
echo "busiest threads of Velarion (share of one core):"
busiest velarion
echo "busiest threads of the bare client:"
busiest floor
echo "Velarion's memory (resident) and X connections, every 30 s:"
awk '{ if (NR == 1) { t0 = $1; m0 = $2 } if ($2 > peak) peak = $2; if (NR == 1 || $3 > xmax) xmax = $3
       if (NR == 1) x0 = $3; t = $1; m = $2; x = $3; n = NR }
     END { if (n == 0) exit
           printf "  memory %.1f MB at the start, %.1f MB at the end, %.1f MB at most; growth %.1f MB an hour\n",
               m0 / 1024, m / 1024, peak / 1024, (t > t0 ? (m - m0) / 1024 * 3600 / (t - t0) : 0)
           printf "  X connections %d at the start, %d at the end, %d at most\n", x0, x, xmax }' "$home/samples.txt"
echo "JUCE assertions: $((assertions_end - assertions_start)) during the soak, $assertions_end since the start; where (debug log and standard error):"
cat "$log" "$home/stderr-$run.txt" 2>/dev/null | grep -o "JUCE Assertion failure in [^ ]*" | sort | uniq -c | sort -rn \
    | head -10 | sed 's/^/    /'

# The show saved (while the probe feeds its inputs, as on stage: the
# device's channels are the connected ports), quit with the probe still
# there, and opened again: it loads, and the signal passes as before.  A
# project of one's own is not saved, only opened again.
if [ "$cues" -gt 0 ]; then
    before=$(stat -c %Y "$project")
    sleep 1
    oscsend localhost "$osc_in" /Command/Project/SaveProject
    for _ in $(seq 1 100); do
        [ "$(stat -c %Y "$project")" != "$before" ] && break
        sleep 0.1
    done
    if [ "$(stat -c %Y "$project")" != "$before" ]; then
        saved=saved
    else
        saved="NOT SAVED"
        missed=$((missed + 1))
    fi
else
    saved="not saved (a project of one's own)"
fi

# The cues changed the project: unless it was saved the program may ask
# whether to save it, so it is given 30 s to end and then ended.
quit_velarion() {
    kill -TERM "$velarion_pid"
    tenths=0
    while [ "$tenths" -lt 300 ] && kill -0 "$velarion_pid" 2>/dev/null; do
        sleep 0.1
        tenths=$((tenths + 1))
    done
    if kill -0 "$velarion_pid" 2>/dev/null; then
        quit="did not end within 30 s of SIGTERM"
        missed=$((missed + 1))
        # Where it hangs: every thread's stack (with gdb, where installed).
        if command -v gdb >/dev/null; then
            timeout 60 gdb -p "$velarion_pid" -batch -ex "thread apply all bt 30" >"$home/hang-$run.txt" 2>&1 || true
            quit="$quit (the threads' stacks: $home/hang-$run.txt)"
        fi
        kill -KILL "$velarion_pid" 2>/dev/null || true
    else
        quit="ended $((tenths / 10)).$((tenths % 10)) s after SIGTERM"
    fi
    wait "$velarion_pid" || true
    velarion_pid=
}
quit_velarion
first_quit=$quit
stop_process "$probe_pid"
probe_pid=

# The debug log of the first run is kept aside; the second run writes its own.
[ -f "$log" ] && mv "$log" "$home/debuglog-first.txt"
assertions_start=0
start_velarion reopened
start_probe "$home/probe-reopened.txt"
reopened_start=$(probe_totals "$home/probe-reopened.txt")
sleep 21
reopened_end=$(probe_totals "$home/probe-reopened.txt")
errors=$(grep -ci "error\|could not\|missing" "$home/stderr-reopened.txt" || true)
echo "the show, $saved, quit ($first_quit), opened again: loaded, $errors lines of errors or missing plug-ins on its standard error;" \
     "JUCE assertions while it opened and played: $(($(assertions) - assertions_start))"
echo "$reopened_start $reopened_end" | awk '{
    b = $20 - $4; printf "  its outputs over 20 s: %d blocks: %d sound (%d on channel 1, %d on channel 2), %d exact silence, %d with NaN or infinity, %d the dry input\n",
        b, $22 - $6, $30 - $14, $32 - $16, $24 - $8, $26 - $10, $28 - $12
    met = b > 0 && $30 - $14 >= 0.99 * b / 2 && $32 - $16 >= 0.99 * b / 2
    printf "target the reopened show plays on both channels (99 %% of the blocks at least): %s\n", met ? "met" : "MISSED"
    exit met ? 0 : 1 }' || missed=$((missed + 1))
quit_velarion
echo "  then quit: $quit"
stop_process "$probe_pid"
probe_pid=
if [ "$missed" -gt 0 ]; then
    echo "show-soak: FAILED, $missed of its targets and checks missed"
    exit 1
fi
echo "show-soak: every target met"
