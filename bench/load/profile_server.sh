#!/bin/sh
# Instructions per request of a real qel-cimserver, counted by callgrind while qel-cimload
# repeats one request on a generated array: the whole server path (HTTP, decoding, the
# operation with its provider and the simulated array, filtering, encoding, freeing), less
# the password check of the connection (a deliberately slow hash, paid once per connection).
#
#   bench/load/profile_server.sh BUILD PORTS REQUESTS OPERATION TARGET [qel-cimload options]
#   bench/load/profile_server.sh build/profile 1000 5 ei QEL_FCPort
#
# CIMLOAD=PATH names another qel-cimload (for a build that has none).
# Prints the instructions per request and the inclusive share of the functions that cost
# most, per request; leaves the callgrind file for callgrind_annotate when KEEP=DIR is set.
# Kernel time (the socket writes) is not counted by callgrind: perf sees it (see
# docs/performance.md). Needs valgrind. Loopback only, on a free port, no local socket.
set -eu
build=${1:?usage: $0 BUILD PORTS REQUESTS OPERATION TARGET [qel-cimload options]}
ports=${2:?ports}
requests=${3:?requests}
operation=${4:?operation}
target=${5:?target}
shift 5
work=$(mktemp -d)
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
printf '%s\n' "$password" | "$build/src/Server/auth/qel-passwd" -f "$work/passwd" add admin >/dev/null
QELSIM_STATE=none "$build/src/qelapi/qelsim" generate --ports "$ports" --out "$work/array.json" >/dev/null

QELSIM_STATE="$work/state.json" valgrind --tool=callgrind --instr-atstart=no \
  --callgrind-out-file="$work/callgrind.out" \
  "$build/src/Server/main/qel-cimserver" --port 0 --socket none --array "$work/array.json" \
  --password-file "$work/passwd" --log-level error >"$work/server.log" 2>&1 &
server_pid=$!
port=
while [ -z "$port" ]; do
  sleep 0.5
  kill -0 "$server_pid"
  port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/cimom.*|\1|p' "$work/server.log")
done

load() {
  "${CIMLOAD:-$build/bench/load/qel-cimload}" --timeout 600 "$@" "http://admin:$password@127.0.0.1:$port/root/qel" \
    "$operation" "$target"
}
# The first request loads the providers and the class caches; not counted.
load --requests 1 --warmup 0 "$@" >/dev/null
callgrind_control -i on "$server_pid" >/dev/null
load --requests "$requests" --warmup 0 "$@" >"$work/load.txt"
callgrind_control -i off "$server_pid" >/dev/null
callgrind_control -d "$server_pid" >/dev/null
kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
server_pid=
sed -n 2p "$work/load.txt"

out=$(ls "$work"/callgrind.out* | grep -v '\.out$' | head -1 || true)
[ -n "$out" ] || out="$work/callgrind.out"
callgrind_annotate --inclusive=yes --threshold=100 "$out" >"$work/annotate.txt" 2>/dev/null
# Totals less the connection's password check, per request; then the costliest functions.
awk -v n="$requests" '
  function num(s) { gsub(/,/, "", s); return s + 0 }
  /PROGRAM TOTALS/ { total = num($1) }
  /qel::auth::verifyPassword/ && !hash { hash = num($1) }
  /^ *[0-9,]+ \(/ { lines[++count] = $0 }
  END {
    perRequest = (total - hash) / n
    printf "instructions per request: %.0f (password check left out: %.0f)\n", perRequest, hash
    shown = 0
    for (i = 1; i <= count && shown < 60; i++) {
      line = lines[i]
      split(line, f, " ")
      cost = num(f[1])
      if (line ~ /authenticate|verifyPassword|cryptInto|libcrypt|\?\?\?|start_thread|clone3|PROGRAM TOTALS/) continue
      name = line; sub(/^ *[0-9,]+ \([ 0-9.%]+\) */, "", name); sub(/^[^:]*:/, "", name)
      # The request worker also ran the password check: its callers show it, less here.
      if (name ~ /ThreadPool::_run|CimHttpService::(handle|process)\(|_Function_handler<void \(\), qel::http::CimHttpService::handle/) cost -= hash
      printf "%12.0f %5.1f%%  %s\n", cost / n, 100 * cost / (total - hash), substr(name, 1, 110)
      shown++
    }
  }' "$work/annotate.txt"
if [ -n "${KEEP:-}" ]; then cp "$out" "$KEEP/"; fi
