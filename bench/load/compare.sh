#!/bin/sh
# The same requests against several CIM servers already running on the same array, taken in
# turns (request by request, server by server, round after round, so that the load of the
# machine falls on all of them alike). Prints one line per request, number of clients and
# server: requests per second, p50 and p99 latency in ms and the server's CPU time per
# request in ms, each the median of the rounds.
#
#   bench/load/compare.sh [-d SECONDS] [-r ROUNDS] [-q QEL_CIMLOAD] NAME=PID=URL...
#   bench/load/compare.sh -d 20 -r 3 \
#       "ours=$(pidof qel-cimserver)=http://monitor:$MON@127.0.0.1:5988/root/qel" \
#       "other=4242=http://monitor:$MON@127.0.0.1:5990/root/qel"
#
# The requests: EnumerateInstances of QEL_FCPort, QEL_SFP and QEL_FCPortLESBStatistics,
# Associators of the first port (both associations), GetInstance of that port on kept-alive
# connections and with a new connection per request; each with 1 and 8 clients. REQUESTS
# (one "label|clients|qel-cimload arguments" per line, PORT standing for the first port)
# replaces that list.
set -eu
seconds=10
rounds=3
load=
while getopts d:r:q: option; do
  case $option in
    d) seconds=$OPTARG ;;
    r) rounds=$OPTARG ;;
    q) load=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "usage: $0 [-d SECONDS] [-r ROUNDS] [-q QEL_CIMLOAD] NAME=PID=URL..." >&2; exit 2; }
[ -n "$load" ] || load=$(command -v qel-cimload || echo build/release/bench/load/qel-cimload)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The first port, from the first server's EnumerateInstanceNames answer.
first=$1
url=${first#*=}
url=${url#*=}
"$load" --requests 1 --warmup 0 --save "$work/names.xml" "$url" ein QEL_FCPort >/dev/null
port=$(awk 'BEGIN { RS = "</INSTANCENAME>" } NR == 1 {
  sub(/.*<INSTANCENAME CLASSNAME="/, ""); split($0, parts, "\"")
  path = parts[1] "."; rest = $0; sep = ""
  while (match(rest, /<KEYBINDING NAME="[^"]*"><KEYVALUE VALUETYPE="[a-z]*">[^<]*</)) {
    kb = substr(rest, RSTART, RLENGTH); rest = substr(rest, RSTART + RLENGTH)
    split(kb, f, "\""); value = kb; sub(/.*">/, "", value); sub(/<$/, "", value)
    quote = (f[4] == "string") ? "\"" : ""
    path = path sep f[2] "=" quote value quote; sep = ","
  }
  print path; exit }' "$work/names.xml")
[ -n "$port" ] || { echo "no port found in the first server's answer" >&2; exit 1; }

requests=${REQUESTS:-"ei QEL_FCPort|1|ei QEL_FCPort
ei QEL_FCPort|8|ei QEL_FCPort
ei QEL_SFP|1|ei QEL_SFP
ei QEL_SFP|8|ei QEL_SFP
ei QEL_FCPortLESBStatistics|1|ei QEL_FCPortLESBStatistics
ei QEL_FCPortLESBStatistics|8|ei QEL_FCPortLESBStatistics
ai port|1|ai PORT
ai port|8|ai PORT
gi port, kept alive|1|gi PORT
gi port, kept alive|8|gi PORT
gi port, new connections|1|--new-connection gi PORT
gi port, new connections|8|--new-connection gi PORT"}

printf '%s\n' "$@" >"$work/servers"
printf '%s\n' "$requests" >"$work/requests"
round=1
while [ "$round" -le "$rounds" ]; do
  while IFS='|' read -r label clients args <&3; do
    while IFS= read -r server <&4; do
      name=${server%%=*}
      rest=${server#*=}
      pid=${rest%%=*}
      url=${rest#*=}
      # shellcheck disable=SC2086
      set -- $args
      operation=$1
      shift
      extra=
      if [ "$operation" = --new-connection ]; then
        extra=--new-connection
        operation=$1
        shift
      fi
      target=$1
      [ "$target" = PORT ] && target=$port
      "$load" --json --clients "$clients" --duration "$seconds" --pid "$pid" $extra \
        "$url" "$operation" "$target" |
        sed "s|^{|{\"label\":\"$label\",\"server\":\"$name\",\"round\":$round,|" >>"$work/results"
    done 4<"$work/servers"
  done 3<"$work/requests"
  round=$((round + 1))
done

# Medians over the rounds.
printf '%-32s %7s %-10s %12s %10s %10s %14s\n' request clients server "requests/s" "p50 ms" "p99 ms" "server CPU ms"
awk '
  function field(line, key,    v) {
    if (match(line, "\"" key "\":\"[^\"]*\"")) { v = substr(line, RSTART, RLENGTH); sub(/^[^:]*:"/, "", v); sub(/"$/, "", v); return v }
    if (match(line, "\"" key "\":[-0-9.]+")) { v = substr(line, RSTART, RLENGTH); sub(/^[^:]*:/, "", v); return v }
    return ""
  }
  function median(list,    n, a, i, j, t) {
    n = split(list, a, " ")
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] + 0 < a[i] + 0) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  {
    k = field($0, "label") SUBSEP field($0, "clients") SUBSEP field($0, "server")
    if (!(k in seen)) { seen[k] = 1; order[++count] = k }
    rps[k] = rps[k] " " field($0, "requests_per_second")
    p50[k] = p50[k] " " field($0, "p50_ms")
    p99[k] = p99[k] " " field($0, "p99_ms")
    cpu[k] = cpu[k] " " field($0, "server_cpu_ms")
    if (field($0, "errors") + 0 > 0) err[k] = 1
  }
  END {
    for (i = 1; i <= count; i++) {
      split(order[i], f, SUBSEP)
      k = order[i]
      printf "%-32s %7s %-10s %12.1f %10.2f %10.2f %14.3f%s\n", f[1], f[2], f[3], median(rps[k]), median(p50[k]), median(p99[k]), median(cpu[k]), (k in err) ? "  (errors)" : ""
    }
  }' "$work/results"
