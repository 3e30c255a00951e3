#!/usr/bin/env bash
# Starts a whole team against a running simulation server: the goalie first,
# so that it gets uniform number 1, then ten field players, then the online
# coach. Ctrl-C stops every member of the team.

set -u

root=$(cd "$(dirname "$0")" && pwd)
host=localhost
port=6000
team=Tarvenik2003

usage() {
  cat <<USAGE
Usage: start-team.sh [-h host] [-p port] [-t team]

Builds the player program if needed and starts a team of eleven players and
the online coach against a simulation server.

  -h host   server host (default localhost)
  -p port   server port of the players (default 6000); the coach connects
            to port + 2, the server's port for online coaches
  -t team   team name (default Tarvenik2003)
  --help    show this text

Ctrl-C stops the team.
USAGE
}

while [ $# -gt 0 ]; do
  case "$1" in
    -h|-p|-t)
      if [ $# -lt 2 ]; then
        echo "start-team.sh: option $1 needs an argument" >&2
        usage >&2
        exit 1
      fi
      case "$1" in
        -h) host=$2 ;;
        -p) port=$2 ;;
        -t) team=$2 ;;
      esac
      shift 2
      ;;
    --help)
      usage
      exit 0
      ;;
    *)
      echo "start-team.sh: unknown argument $1" >&2
      usage >&2
      exit 1
      ;;
  esac
done

case "$port" in
  ''|*[!0-9]*)
    echo "start-team.sh: the port must be a number: $port" >&2
    exit 1
    ;;
esac

build="$root/build"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF ||
    exit 1
fi
cmake --build "$build" --target player player-dyn -j "$(nproc 2>/dev/null || echo 2)" ||
  exit 1

# The programs read the formation directory and cm_tvk.conf from here.
cd "$root" || exit 1

pids=()

stop_team() {
  trap - INT TERM
  echo "Stopping the team" >&2
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
  wait
  exit 130
}
trap stop_team INT TERM

start_member() {
  "$build/player" -s "$host" -n "$team" "$@" &
  pids+=("$!")
  # The server numbers players in the order they register.
  sleep 0.2
}

start_member -p "$port" -f 433 -g
for _ in 1 2 3 4 5 6 7 8 9 10; do
  start_member -p "$port" -f 433
done
start_member -c -p "$((port + 2))"

wait
