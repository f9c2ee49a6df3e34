#!/bin/sh
# A show played for a stretch of minutes on a JACK dummy server at 48 kHz and
# 128 frames, the server the script's own: Velarion with a show project (by
# default the one bench/show_project writes: six chains, 21 plug-in slots of
# Debian's lsp-plugins-vst and zam-plugins where installed, else of the test
# plug-ins), and beside it on the same server, over the same time, the bare
# client bench/jack_idle_client.  jackd names the client that had not
# finished its cycle in each late cycle ("JackEngine::XRun: client = ...
# was not finished"); the script counts them per client, and prints the
# share of one core each client's busiest threads took.  Build optimised:
#
#   cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELARION_BUILD_TESTS=OFF
#   cmake --build build-release -j3 --target Velarion show_project jack_idle_client velarion_test_plugins
#   xvfb-run -a -s "-screen 0 1920x1080x24" bench/show-soak.sh [build-release] [minutes] [project.rack2]
#
# Velarion runs with a home folder of its own, so the user's settings are
# not touched.
set -eu

build=${1:-build-release}
minutes=${2:-10}
project=${3:-}

velarion="$build/bin/Velarion"
[ -x "$velarion" ] || velarion=$(find "$build" -name Velarion -type f -perm -u+x | head -1)
floor_client="$build/bench/jack_idle_client"
[ -x "$velarion" ] || { echo "no Velarion in $build" >&2; exit 1; }
[ -x "$floor_client" ] || { echo "no $floor_client" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "needs a display (run it under xvfb-run)" >&2; exit 1; }

home=$(mktemp -d)
jack_pid=
velarion_pid=
floor_pid=
cleanup() {
    [ -n "$velarion_pid" ] && kill "$velarion_pid" 2>/dev/null && wait "$velarion_pid" 2>/dev/null || true
    [ -n "$floor_pid" ] && kill "$floor_pid" 2>/dev/null && wait "$floor_pid" 2>/dev/null || true
    [ -n "$jack_pid" ] && kill "$jack_pid" 2>/dev/null && wait "$jack_pid" 2>/dev/null || true
    rm -rf "$home"
}
trap cleanup EXIT

if [ -z "$project" ]; then
    plugins=
    for p in /usr/lib/vst/lsp-plugins/compressor-stereo.so /usr/lib/vst/lsp-plugins/para-equalizer-x8-stereo.so \
             /usr/lib/vst/lsp-plugins/gate-stereo.so /usr/lib/vst/ZamComp-vst.so /usr/lib/vst/ZamEQ2-vst.so \
             /usr/lib/vst/ZamDelay-vst.so /usr/lib/vst/ZaMaximX2-vst.so; do
        [ -f "$p" ] && plugins="$plugins $p"
    done
    if [ -z "$plugins" ]; then
        plugins=$(find "$build" -name 'VelarionTestGain.vst3' -type d | head -1)
        [ -n "$plugins" ] || { echo "no plug-ins: build velarion_test_plugins" >&2; exit 1; }
    fi
    project="$home/show.rack2"
    # shellcheck disable=SC2086
    JACK_DEFAULT_SERVER="velarion-soak-none-$$" HOME="$home" "$build/bench/show_project" "$project" $plugins
fi

export JACK_DEFAULT_SERVER="velarion-soak-$$"
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 128 >"$home/jackd.txt" 2>&1 &
jack_pid=$!
jack_wait -s "$JACK_DEFAULT_SERVER" -w -t 10 >/dev/null 2>&1 || { echo "jackd did not start" >&2; exit 1; }

HOME="$home" "$velarion" "$project" >"$home/stdout.txt" 2>"$home/stderr.txt" &
velarion_pid=$!
"$floor_client" &
floor_pid=$!

# Start-up is over when the debug log has its header; then the project
# loads and the splash screen goes.
log="$home/.config/halvendor/Velarion 2/CrashLogs/debuglog.txt"
for _ in $(seq 1 600); do
    grep -q "Log started" "$log" 2>/dev/null && break
    sleep 0.1
done
sleep 10

ticks=$(getconf CLK_TCK)
cpu_of() { sed 's/.*) //' "$1" 2>/dev/null | awk '{ print $12 + $13 }'; }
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
sleep "$seconds"
kill -0 "$velarion_pid" 2>/dev/null || { echo "Velarion ended during the soak" >&2; exit 1; }
snapshot "$velarion_pid" >"$home/velarion-after"
snapshot "$floor_pid" >"$home/floor-after"
late=$(late_since "$log_start")

busiest() {
    join "$home/$1-before" "$home/$1-after" | awk -v t="$ticks" -v s="$seconds" \
        '{ used = 100 * ($4 - $2) / t / s; if (used > 0.05) printf "    %6.2f %% %s (%s)\n", used, $3, $1 }' | sort -rn | head -5
}

echo "show soak: $minutes min on a JACK dummy server at 48 kHz / 128 frames, project $(basename "$project")"
echo "late cycles jackd named (JackEngine::XRun ... was not finished):"
echo "$late" | awk -v s="$seconds" -v c="$velarion_client" '{
    printf "  Velarion (client %s): %d, %.3f a second; %d cycles in which only Velarion was named\n", c, $1, $1 / s, $3
    printf "  the bare client on the same server: %d, %.3f a second; %d cycles in which only it was named\n", $2, $2 / s, $4
    printf "target Velarion late no more often than the bare client: %s\n", $1 <= $2 ? "met" : "MISSED" }'
echo "busiest threads of Velarion (share of one core):"
busiest velarion
echo "busiest threads of the bare client:"
busiest floor

kill -TERM "$velarion_pid"
wait "$velarion_pid" || true
velarion_pid=
