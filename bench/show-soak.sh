#!/bin/sh
# A show played for a stretch of minutes on a JACK dummy server at 48 kHz and
# 128 frames, the server the script's own: Velarion with a show project (by
# default the one bench/show_project writes: six chains, 21 plug-in slots,
# and a cue list of 18 cues: gain changes, plug-in snapshots, plug-in
# states, global snapshots, MIDI mutes), and beside it on the same server,
# over the same time, the bare client bench/jack_idle_client.
#
# The cues are fired as on stage: one every 2 to 5 seconds (at random),
# in turn by OSC ("/Command/CueLists/FireNextCue" sent with oscsend to the
# project's OSC controller) and by MIDI (the cue's trigger note written into
# the FIFO that is the program's MIDI input "Soak Pedal", VELARION_MIDI_PIPES).
# The OSC controller sends chain 1's output gain back as feedback (oscdump
# listens): each gain cue sets a gain of its own, so the feedback proves how
# many of the gain cues fired took effect.
#
# jackd names the client that had not finished its cycle in each late cycle
# ("JackEngine::XRun: client = ... was not finished"); the script counts them
# per client, and prints the share of one core each client's busiest threads
# took.  Build optimised:
#
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELARION_BUILD_TESTS=OFF -DVELARION_BUILD_BENCH=ON
#   cmake --build build-release -j3 --target Velarion show_project jack_idle_client velarion_test_plugins
#   xvfb-run -a -s "-screen 0 1920x1080x24" bench/show-soak.sh [build-release] [minutes] [plug-ins]
#
# plug-ins: "debian" (the default: Debian's lsp-plugins-vst and zam-plugins
# where installed, else the test plug-ins), "test" (the test plug-ins the
# build made), or a project file of one's own (played without cues).
# The server runs with real-time scheduling, as on a musician's machine,
# when this machine allows it (SOAK_REALTIME=0 turns it off), and without
# where it does not; the first line of the report says which.
# Needs jackd (jackd2), oscsend and oscdump (liblo-tools).  Velarion runs
# with a home folder of its own, so the user's settings are not touched.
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
[ -x "$velarion" ] || { echo "no Velarion in $build" >&2; exit 1; }
[ -x "$floor_client" ] || { echo "no $floor_client" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "needs a display (run it under xvfb-run)" >&2; exit 1; }
for tool in jackd oscsend oscdump; do
    command -v "$tool" >/dev/null || { echo "needs $tool" >&2; exit 1; }
done

home=$(mktemp -d)
jack_pid=
velarion_pid=
floor_pid=
dump_pid=
cleanup() {
    [ -n "$dump_pid" ] && kill "$dump_pid" 2>/dev/null && wait "$dump_pid" 2>/dev/null || true
    [ -n "$velarion_pid" ] && kill "$velarion_pid" 2>/dev/null && wait "$velarion_pid" 2>/dev/null || true
    [ -n "$floor_pid" ] && kill "$floor_pid" 2>/dev/null && wait "$floor_pid" 2>/dev/null || true
    [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null || true
    rm -rf "$home"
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
# take a while to come free.
for attempt in $(seq 1 30); do
    # shellcheck disable=SC2086
    jackd $scheduling -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 128 >"$home/jackd.txt" 2>&1 &
    jack_pid=$!
    jack_wait -s "$JACK_DEFAULT_SERVER" -w -t 30 >/dev/null 2>&1 && break
    kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null || true
    jack_pid=
    grep -q "Too many servers" "$home/jackd.txt" && [ "$attempt" -lt 30 ] || {
        echo "jackd did not start:" >&2; cat "$home/jackd.txt" >&2; exit 1; }
    sleep 10
done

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
HOME="$home" "$velarion" "$project" >"$home/stdout.txt" 2>"$home/stderr.txt" &
velarion_pid=$!
"$floor_client" &
floor_pid=$!

# Start-up is over when the project has loaded (the program says so on its
# standard error) or the debug log has its header.
log="$home/.config/halvendor/Velarion 2/CrashLogs/debuglog.txt"
started() { grep -q "loadProject - done" "$home/stderr.txt" 2>/dev/null || grep -q "Log started" "$log" 2>/dev/null; }
for _ in $(seq 1 2400); do
    started && break
    sleep 0.1
done
started || {
    echo "Velarion did not finish opening the project in 4 minutes (a dialog waiting?); its output:" >&2
    cat "$home/stderr.txt" >&2
    exit 1
}
sleep 10

snapshot() {
    for task in /proc/"$1"/task/*; do
        printf '%s %s %s\n' "${task##*/}" "$(cpu_of "$task/stat")" "$(tr ' ' '_' <"$task/comm")"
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

clients=$(jack_lsp -s "$JACK_DEFAULT_SERVER" 2>/dev/null | sed 's/:.*//' | sort -u | tr '\n' ' ')
velarion_client=$(echo "$clients" | tr ' ' '\n' | grep -v -e '^system$' -e '^jack_idle_client$' -e '^$' | head -1)
[ -n "$velarion_client" ] || { echo "Velarion has no JACK client on the server (clients: $clients)" >&2; exit 1; }

# Both clients between the server's capture and playback ports: a client
# without connections gets no callback from the framework.
for client in "$velarion_client" jack_idle_client; do
    for n in 1 2; do
        jack_connect -s "$JACK_DEFAULT_SERVER" "system:capture_$n" "$client:in_$n" >/dev/null 2>&1 || true
        jack_connect -s "$JACK_DEFAULT_SERVER" "$client:out_$n" "system:playback_$n" >/dev/null 2>&1 || true
    done
done
connected=$(jack_lsp -s "$JACK_DEFAULT_SERVER" -c "$velarion_client:out_1" 2>/dev/null | grep -c "system:playback" || true)
[ "$connected" -gt 0 ] || { echo "Velarion's outputs could not be connected ($(jack_lsp -s "$JACK_DEFAULT_SERVER" | tr '\n' ' '))" >&2; exit 1; }
sleep 5

seconds=$((minutes * 60))
log_start=$(wc -l <"$home/jackd.txt")
snapshot "$velarion_pid" >"$home/velarion-before"
snapshot "$floor_pid" >"$home/floor-before"
feedback_start=$(wc -l <"$home/feedback.txt")

# The show: cue n of the list (counted from 0, going round) fired by OSC
# when the count of cues fired is even, by its trigger note (40 + n on
# channel 1, then its note-off) when it is odd; the list has an even number
# of cues, so its first cue, which "Fire Next Cue" fires after the last, is
# always fired by OSC.
exec 9<>"$pedal"
fired=0
by_osc=0
by_midi=0
start=$(date +%s)
while :; do
    wait_ms=$(shuf -i 2000-5000 -n 1)
    [ $(($(date +%s) + wait_ms / 1000 + 1)) -lt $((start + seconds)) ] || break
    sleep "$((wait_ms / 1000)).$(printf '%03d' $((wait_ms % 1000)))"
    [ "$cues" -gt 0 ] || continue
    if [ $((fired % 2)) -eq 0 ]; then
        oscsend localhost "$osc_in" /Command/CueLists/FireNextCue && by_osc=$((by_osc + 1))
    else
        note=$(printf '%03o' $((40 + fired % cues)))
        printf "\\220\\$note\\144\\200\\$note\\000" >&9 && by_midi=$((by_midi + 1))
    fi
    fired=$((fired + 1))
done
left=$((start + seconds - $(date +%s)))
[ "$left" -gt 0 ] && sleep "$left"
exec 9>&-

kill -0 "$velarion_pid" 2>/dev/null || { echo "Velarion ended during the soak" >&2; exit 1; }
snapshot "$velarion_pid" >"$home/velarion-after"
snapshot "$floor_pid" >"$home/floor-after"
late=$(late_since "$log_start")

busiest() {
    join "$home/$1-before" "$home/$1-after" | awk -v t="$ticks" -v s="$seconds" \
        '{ used = 100 * ($4 - $2) / t / s; if (used > 0.05) printf "    %6.2f %% %s (%s)\n", used, $3, $1 }' | sort -rn | head -5
}

echo "show soak: $minutes min on a JACK dummy server at 48 kHz / 128 frames ($scheduling), project $(basename "$project")"
if [ "$cues" -gt 0 ]; then
    # The gain cues among the cues fired, and the feedback values that tell
    # of them (chain 1's output gain x 0.25, see bench/show_project.cpp),
    # each counted when it differs from the value before it.
    gain_cues=$(awk -v n="$fired" -v c="$cues" 'BEGIN { for (i = 0; i < n; i++) { k = i % c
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
echo "late cycles jackd named (JackEngine::XRun ... was not finished):"
echo "$late" | awk -v s="$seconds" -v c="$velarion_client" '{
    printf "  Velarion (client %s): %d, %.3f a second; %d cycles in which only Velarion was named\n", c, $1, $1 / s, $3
    printf "  the bare client on the same server: %d, %.3f a second; %d cycles in which only it was named\n", $2, $2 / s, $4
    printf "target Velarion late no more often than the bare client: %s\n", $1 <= $2 ? "met" : "MISSED" }'
echo "busiest threads of Velarion (share of one core):"
busiest velarion
echo "busiest threads of the bare client:"
busiest floor

# The cues changed the project: the program may ask whether to save it, so
# it is given a while to end and then ended.
kill -TERM "$velarion_pid"
for _ in $(seq 1 100); do
    kill -0 "$velarion_pid" 2>/dev/null || break
    sleep 0.1
done
kill -KILL "$velarion_pid" 2>/dev/null || true
wait "$velarion_pid" || true
velarion_pid=
