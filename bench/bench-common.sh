# Helpers shared by idle-cpu.sh and show-soak.sh (sourced, not run).

ticks=$(getconf CLK_TCK)

# utime + stime of a /proc stat file (the fields after the command's ')'),
# in clock ticks.
cpu_of() { sed 's/.*) //' "$1" 2>/dev/null | awk '{ print $12 + $13 }'; }

# Nanoseconds on a processor so far of the thread folder $1
# (/proc/<pid>/task/<tid>), or of every live thread of the process folder
# $1 (/proc/<pid>), from the scheduler's own account: clock ticks are a
# hundredth of a second, too coarse for shares of a few tenths of a per
# cent over seconds.
run_ns_of() {
    if [ -d "$1/task" ]; then
        cat "$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f", n }'
    else
        awk '{ printf "%.0f", $1 }' "$1/schedstat" 2>/dev/null
    fi
}

# The times a thread was switched out, by itself (it went to sleep) or by
# the scheduler, from its /proc status file: how often it was woken.
wakes_of() { awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n + 0 }' "$1" 2>/dev/null; }

# Waits for Velarion's start-up in the home folder $1: over when the debug
# log has its header, or after $2 tenths of a second.
wait_for_log_header() {
    header_log="$1/.config/halvendor/Velarion 2/CrashLogs/debuglog.txt"
    for _ in $(seq 1 "$2"); do
        grep -q "Log started" "$header_log" 2>/dev/null && return 0
        sleep 0.1
    done
    return 0
}
