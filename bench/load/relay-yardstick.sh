#!/usr/bin/env bash
# vantora-server against the raw Beast room relay of vantora-load (--serve-raw-relay), in one run: rooms of 4
# relaying calls as fast as they come back, each server pinned to one core and the load tool on others.
# For each server and each size: deliveries a second (per its one core), median and p99 latency, memory per
# idle connection (resident memory with the clients connected and idle, less the memory before them) and,
# for vantora-server, /health's p50 and p99 while it is saturated.
#   bench/load/relay-yardstick.sh [ROOMS...]    (default: 50 2500, that is 200 and 10,000 connections)
# VANTORA_SERVER names another vantora-server binary (an older build, to compare); VANTORA_SERVER_CORE,
# VANTORA_TOOL_CORES and VANTORA_TOOL_THREADS place the processes; VANTORA_SECONDS is the measured time.
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${VANTORA_BUILD_DIR:-build}"
server="${VANTORA_SERVER:-$build/server/vantora-server}"
load="$build/bench/vantora-load"
server_core="${VANTORA_SERVER_CORE:-14}"
tool_cores="${VANTORA_TOOL_CORES:-9-13}"
tool_threads="${VANTORA_TOOL_THREADS:-5}"
seconds="${VANTORA_SECONDS:-5}"
sizes=("$@")
((${#sizes[@]} > 0)) || sizes=(50 2500)
for program in "$server" "$load"; do
    [[ -x "$program" ]] || { echo "$program is missing: build first (scripts/build.sh)" >&2; exit 2; }
done
command -v curl >/dev/null || { echo "curl is missing" >&2; exit 2; }

# Every load client comes from 127.0.0.1; an older build has no limit per address to raise.
# (The help is read whole first: grep -q leaving early would fail the pipe under pipefail.)
per_address=()
help="$("$server" --help)"
if grep -q -- --max-connections-per-address <<<"$help"; then
    per_address=(--max-connections-per-address 20000)
fi

work="$(mktemp -d)"
started=()
cleanup() {
    local pid
    for pid in "${started[@]}"; do
        kill -KILL "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Waits for a line holding $2 in the file $1.
await_line() {
    for _ in $(seq 100); do
        grep -q "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "no \"$2\" in $1:" >&2
    cat "$1" >&2
    exit 1
}

# The field $2 (VmRSS: now, VmHWM: the peak) of process $1's resident memory, in KiB.
resident_kib() { awk -v field="$2:" '$1 == field {print $2}' "/proc/$1/status"; }

# Starts the server named by $1 (raw or vantora); sets server_pid, port and admin_port.
start_server() {
    local log="$work/$1.log"
    if [[ "$1" == raw ]]; then
        taskset -c "$server_core" "$load" --serve-raw-relay 0 >"$log" 2>&1 &
        server_pid=$!
        await_line "$log" "listening"
        port="$(grep -o '[0-9]*$' "$log")"
        admin_port=""
    else
        taskset -c "$server_core" "$server" --listen 127.0.0.1:0 --admin-listen 127.0.0.1:0 --max-rate 1000000 \
            --rate-burst 1000000 --max-connections 20000 --max-rooms 20000 --idle-timeout 60 \
            "${per_address[@]}" >"$log" 2>&1 &
        server_pid=$!
        await_line "$log" '"listening"'
        port="$(grep -o '"port":[0-9]*' "$log" | head -1 | cut -d: -f2)"
        admin_port="$(grep -o '"admin_port":[0-9]*' "$log" | head -1 | cut -d: -f2)"
    fi
    started+=("$server_pid")
}

stop_server() {
    kill -KILL "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
}

# /health answered in a loop while the load runs: p50 and p99 in milliseconds.
health_times() {
    local out="$1" deadline=$((SECONDS + seconds))
    : >"$out"
    while ((SECONDS < deadline)); do
        curl -s -o /dev/null -m 5 -w '%{time_total}\n' "http://127.0.0.1:$admin_port/health" >>"$out" || echo 5 >>"$out"
        sleep 0.02
    done
}

percentiles() {
    sort -g "$1" | awk '{v[NR] = $1 * 1000} END {if (NR == 0) {print "none"; exit}
        printf "p50 %.1f ms, p99 %.1f ms (%d requests)", v[int(NR * 0.5) + 1], v[int(NR * 0.99) + 1], NR}'
}

for rooms in "${sizes[@]}"; do
    connections=$((rooms * 4))
    for kind in raw vantora; do
        # Idle: every client connected and in its room, one call per room in 10,000 s; the server's peak
        # resident memory is the one with all of them.
        start_server "$kind"
        before="$(resident_kib "$server_pid" VmRSS)"
        taskset -c "$tool_cores" "$load" --port "$port" --rooms "$rooms" --room-rate 0.0001 --seconds 2 \
            --threads "$tool_threads" >/dev/null 2>&1 || true
        after="$(resident_kib "$server_pid" VmHWM)"
        stop_server

        start_server "$kind"
        if [[ -n "$admin_port" ]]; then
            (sleep 1.5; health_times "$work/health.txt") &
            health_pid=$!
        fi
        figures="$(taskset -c "$tool_cores" "$load" --port "$port" --rooms "$rooms" --seconds "$seconds" \
            --threads "$tool_threads" 2>&1 || true)"
        health=""
        if [[ -n "$admin_port" ]]; then
            wait "$health_pid" || true
            health="; /health under load: $(percentiles "$work/health.txt")"
        fi
        stop_server
        echo "$kind, $connections connections: ${figures#room server: }; idle memory per connection" \
            "$(( (after - before) * 1024 / connections )) bytes$health"
    done
done
