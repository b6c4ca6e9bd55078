#!/usr/bin/env bash
# Random matches a second, in one run with the same devices: one room server node (its room directory in
# memory), one node with a Redis directory, and two nodes sharing a Redis with the devices spread evenly
# over them. Each node has a core of its own, Redis another, the load tool the rest, so that the figures
# are per node core. Every process started here is stopped on the way out, failure or not.
#
#   bench/load/random-join-bench.sh [--clients N] [--seconds S] [--threads T] [--build DIR]
#
# Cores (taskset lists): VANTORA_NODE_CORES="2 3", VANTORA_REDIS_CORE=4, VANTORA_TOOL_CORES=5-8.
set -euo pipefail
cd "$(dirname "$0")/../.."

clients=400
seconds=5
threads=4
build=build
while (($# > 0)); do
    case "$1" in
        --clients) clients="$2"; shift 2 ;;
        --seconds) seconds="$2"; shift 2 ;;
        --threads) threads="$2"; shift 2 ;;
        --build) build="$2"; shift 2 ;;
        *) echo "unknown argument $1" >&2; exit 2 ;;
    esac
done
read -r -a node_cores <<<"${VANTORA_NODE_CORES:-2 3}"
redis_core="${VANTORA_REDIS_CORE:-4}"
tool_cores="${VANTORA_TOOL_CORES:-5-8}"
server="$build/server/vantora-server"
load="$build/bench/vantora-load"
for program in "$server" "$load"; do
    [[ -x "$program" ]] || { echo "$program is missing: build first (scripts/build.sh)" >&2; exit 2; }
done
command -v redis-server >/dev/null || { echo "redis-server is missing (apt-get install -y redis-server)" >&2; exit 2; }

work="$(mktemp -d)"
started=()

# Once reaped, a process's number may be another's: it leaves the list before that.
forget() {
    local pid="$1" kept=() other
    for other in "${started[@]}"; do
        [[ "$other" == "$pid" ]] || kept+=("$other")
    done
    started=("${kept[@]}")
}

# Stops one process this script started.
stop() {
    local pid="$1"
    forget "$pid"
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

cleanup() {
    while ((${#started[@]} > 0)); do
        stop "${started[0]}"
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Waits for LINE in FILE for up to 10 s while process PID lives.
await_line() {
    local file="$1" line="$2" pid="$3"
    for _ in $(seq 100); do
        grep -q "$line" "$file" 2>/dev/null && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    echo "no $line in $file:" >&2
    cat "$file" >&2
    return 1
}

free_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Sets redis_port and redis_pid.
start_redis() {
    for _ in 1 2 3; do
        redis_port="$(free_port)"
        taskset -c "$redis_core" redis-server --port "$redis_port" --bind 127.0.0.1 --save '' \
            --appendonly no --daemonize no --dir "$work" >"$work/redis-$redis_port.log" 2>&1 &
        redis_pid=$!
        started+=("$redis_pid")
        if await_line "$work/redis-$redis_port.log" "Ready to accept connections" "$redis_pid" 2>/dev/null; then
            return 0
        fi
        stop "$redis_pid"
    done
    echo "redis-server did not start" >&2
    return 1
}

# start_node NAME CORE [ARGS...]: sets node_port and node_pid.
start_node() {
    local name="$1" core="$2"
    shift 2
    local log="$work/$name.log"
    taskset -c "$core" "$server" --listen 127.0.0.1:0 --admin-listen 127.0.0.1:0 --max-rate 1000000 \
        --rate-burst 1000000 --max-connections-per-address 100000 "$@" >"$log" 2>&1 &
    node_pid=$!
    started+=("$node_pid")
    await_line "$log" '"listening"' "$node_pid"
    if (($# > 0)); then
        await_line "$log" '"directory_joined"' "$node_pid"
    fi
    node_port="$(grep -m1 '"listening"' "$log" | grep -o '"port":[0-9]*' | cut -d: -f2)"
}

status=0
measure() {
    local label="$1" ports="$2"
    # In the background, so that a signal to this script stops it at once too.
    taskset -c "$tool_cores" "$load" --random-joins --ports "$ports" --clients "$clients" \
        --seconds "$seconds" --threads "$threads" --label "$label" &
    local tool=$! result=0
    started+=("$tool")
    wait "$tool" || result=$?
    forget "$tool"
    ((result == 0)) || status=1
}

echo "random matches of 4: $clients devices, $seconds s each; nodes on cores ${node_cores[*]}," \
    "redis on $redis_core, the tool on $tool_cores ($threads threads)"

start_node single "${node_cores[0]}"
measure "one node, directory in memory" "$node_port"
stop "$node_pid"

start_redis
start_node single-redis "${node_cores[0]}" --redis "127.0.0.1:$redis_port"
measure "one node, Redis directory" "$node_port"
stop "$node_pid"
stop "$redis_pid"

start_redis
start_node a "${node_cores[0]}" --redis "127.0.0.1:$redis_port"
port_a="$node_port"
pid_a="$node_pid"
start_node b "${node_cores[1]}" --redis "127.0.0.1:$redis_port"
measure "two nodes, Redis directory" "$port_a,$node_port"
stop "$pid_a"
stop "$node_pid"
stop "$redis_pid"
exit "$status"
