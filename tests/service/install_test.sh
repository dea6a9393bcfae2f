#!/usr/bin/env bash
# The installed tree as an administrator and a provider writer meet it:
#   1. cmake --install into a staging folder (DESTDIR): everything in its place, every
#      library and module found through $ORIGIN RPATHs, nothing pointing into the build tree;
#   2. a provider module built out of tree against the staged SDK, once with the CMake
#      package and once with pkg-config;
#   3. the staged server started with a configuration file (its defaults are the staged
#      schema, modules and demo array, not the build tree's), queried with wbemcli (the
#      array's ports and the out-of-tree module's class), reloaded, stopped;
#   4. configuration mistakes of the staged server at file:line, the shipped configuration;
#   5. systemd-analyze verify of the unit (skipped where systemd-analyze is missing).
#
#   tests/service/install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$(realpath "$1")
source=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/qel-install.XXXXXX")
work=$(realpath "$work")
server_pid=
cleanup() {
  if [ -n "$server_pid" ]; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  if [ -f "$work/server.log" ]; then sed 's/^/  server: /' "$work/server.log" >&2; fi
  exit 1
}
step() { echo "-- $*"; }
cache() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }

# 1. Staged installation, as the package lays it out.
prefix=/usr
stage=$work/stage
root=$stage$prefix
step "cmake --install into $stage"
DESTDIR=$stage cmake --install "$build" --prefix "$prefix" --strip >/dev/null
libdir=$(cache CMAKE_INSTALL_LIBDIR)
# The configuration goes to the configured sysconfdir (/etc for /usr), whatever --prefix says.
conf=$(find "$stage" -path '*/etc/qel-cimserver/qel-cimserver.conf' | head -n 1)
[ -n "$conf" ] || fail "qel-cimserver.conf not installed"
etc=${conf%/qel-cimserver/qel-cimserver.conf}
private=$root/$libdir/qel-cimserver
expected=(
  "$root/sbin/qel-cimserver" "$root/sbin/qel-passwd" "$root/bin/qelsim" "$root/bin/qel-mofcheck"
  "$private/libpegcommon.so" "$private/libpegprovider.so" "$private/libpegclient.so"
  "$private/libqelapi.so" "$private/libQELInternalCacheService.so"
  "$private/providers/libQEL_FCPortProvider.so" "$private/providers/libQEL_InternalCacheProvider.so"
  "$root/share/qel-cimserver/schema/root.mof"
  "$root/share/qel-cimserver/schema/registration/QEL_FCPortProviderR.mof"
  "$root/share/qel-cimserver/demo-array.json" "$root/share/qel-cimserver/qel-cimserver.conf.example"
  "$etc/qel-cimserver/qel-cimserver.conf" "$root/lib/systemd/system/qel-cimserver.service"
  "$root/include/qel-cimserver/Pegasus/Provider/CIMInstanceProvider.h"
  "$root/include/qel-cimserver/Pegasus/Common/Config.h"
  "$root/$libdir/cmake/QelPegasus/QelPegasusConfig.cmake"
  "$root/$libdir/cmake/QelPegasus/QelPegasusTargets.cmake"
  "$root/$libdir/pkgconfig/qel-pegasus.pc"
)
for f in "${expected[@]}"; do
  [ -f "$f" ] || fail "not installed: ${f#"$stage"}"
done

step "libraries and modules found without LD_LIBRARY_PATH, RPATHs relative"
while IFS= read -r -d '' f; do
  [ "$(head -c 4 "$f" | tr -d '\177')" = ELF ] || continue
  runpath=$(readelf -d "$f" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
  case $runpath in
    *"$build"* | *"$source"*) fail "${f#"$stage"} keeps a build-tree RPATH: $runpath" ;;
  esac
  libraries=$(env -u LD_LIBRARY_PATH ldd "$f")
  if grep -q 'not found' <<<"$libraries"; then
    fail "${f#"$stage"}: $(grep 'not found' <<<"$libraries")"
  fi
done < <(find "$stage" -type f \( -perm -u+x -o -name '*.so' \) -print0)
if grep -rlF "$build" "$root/$libdir/cmake" "$root/$libdir/pkgconfig" "$root/share" "$etc" >/dev/null; then
  fail "an installed text file names the build tree: $(grep -rlF "$build" "$root/$libdir/cmake" "$root/$libdir/pkgconfig" "$root/share" "$etc" | head -n 1)"
fi

# 2. A provider module built out of tree against the staged SDK.
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
step "every installed command runs from the stage and has its manual in --help"
for cmd in sbin/qel-cimserver sbin/qel-passwd sbin/qel-certmap bin/qelsim bin/qel-mofcheck; do
  text=$("$root/$cmd" --help) || fail "$cmd --help failed"
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS"; do
    grep -qx "$section" <<<"$text" || fail "$cmd --help has no $section section"
  done
done

step "out-of-tree module with find_package(QelPegasus)"
cmake -S "$source/examples/provider-module" -B "$work/greeting" "${generator[@]}" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_PREFIX_PATH="$root" >"$work/greeting.log" 2>&1 ||
  fail "configuring the example module: $(cat "$work/greeting.log")"
cmake --build "$work/greeting" >>"$work/greeting.log" 2>&1 ||
  fail "building the example module: $(cat "$work/greeting.log")"
cmake --install "$work/greeting" >>"$work/greeting.log" 2>&1 ||
  fail "installing the example module: $(cat "$work/greeting.log")"
[ -f "$private/providers/libQEL_GreetingProvider.so" ] ||
  fail "the example module did not land in the providers folder"

step "out-of-tree module with pkg-config"
flags=$(PKG_CONFIG_PATH=$root/$libdir/pkgconfig pkg-config --cflags --libs qel-pegasus)
mkdir -p "$work/pc"
# shellcheck disable=SC2086 # the flags are words
g++ -std=c++17 -shared -fPIC -o "$work/pc/libQEL_GreetingProvider.so" \
  "$source/examples/provider-module/GreetingProvider.cpp" $flags ||
  fail "building the example module with pkg-config flags: $flags"
symbols=$(nm -D --defined-only "$work/pc/libQEL_GreetingProvider.so")
grep -q ' PegasusCreateProvider$' <<<"$symbols" ||
  fail "the pkg-config build exports no PegasusCreateProvider"
libraries=$(env -u LD_LIBRARY_PATH ldd "$work/pc/libQEL_GreetingProvider.so")
if grep -q 'not found' <<<"$libraries"; then
  fail "the pkg-config build does not find its libraries: $libraries"
fi

# 3. The staged server with a configuration file.
server=$root/sbin/qel-cimserver
password=$("$root/sbin/qel-passwd" -f "$work/passwd" add monitor --generate | head -n 1)
cat >"$work/server.conf" <<EOF
# A test configuration: a free port, files of this run.
port = 0
socket = $work/cim.socket
password-file = $work/passwd
array-state = $work/array-state.json
schema = $root/share/qel-cimserver/schema/root.mof
schema = $source/examples/provider-module/Greeting.mof
log-target = stderr
EOF
step "defaults of the staged server"
settings=$(env -u QELSIM_ARRAY -u QELSIM_STATE "$server" --config "$work/server.conf" --print-config)
for line in "provider-dir = $private/providers " "array = $root/share/qel-cimserver/demo-array.json " \
  "port = 0 "; do
  grep -qF "$line" <<<"$settings" || fail "--print-config lacks \"$line\":
$settings"
done

step "the staged server answers wbemcli"
env -u QELSIM_ARRAY -u QELSIM_STATE "$server" --config "$work/server.conf" >"$work/server.log" 2>&1 &
server_pid=$!
port=
for _ in $(seq 1200); do
  port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/cimom.*|\1|p' "$work/server.log")
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || fail "the staged server exited at start"
  sleep 0.1
done
[ -n "$port" ] || fail "the staged server did not start"
url="http://monitor:$password@127.0.0.1:$port/root/qel"
ports=$(wbemcli ein "$url:QEL_FCPort" | grep -c 'QEL_FCPort.CreationClassName=' || true)
[ "$ports" = 6 ] || fail "wbemcli ein QEL_FCPort listed $ports ports, expected 6"
greeting=$(wbemcli ei -nl "$url:QEL_Greeting" 2>&1) || true
grep -q 'Text="Hello from a module built out of tree"' <<<"$greeting" ||
  fail "the out-of-tree module did not answer: $greeting"
kill -HUP "$server_pid"
for _ in $(seq 600); do
  grep -q 'reload: users from' "$work/server.log" && break
  sleep 0.1
done
grep -q 'reload: users from' "$work/server.log" || fail "no reload after SIGHUP"
ports=$(wbemcli ein "$url:QEL_FCPort" | grep -c 'QEL_FCPort.CreationClassName=' || true)
[ "$ports" = 6 ] || fail "after the reload wbemcli listed $ports ports"
grep -q 'access time=.* user=monitor client=127.0.0.1 op=EnumerateInstanceNames class=QEL_FCPort' \
  "$work/server.log" || fail "no access line for wbemcli's request"
kill -TERM "$server_pid"
status=0
wait "$server_pid" || status=$?
server_pid=
[ "$status" = 0 ] || fail "the staged server exited with $status on SIGTERM"
grep -q 'qel-cimserver: stopped.' "$work/server.log" || fail "the staged server did not stop cleanly"

# 4. Configuration mistakes, and the configuration the package ships.
step "configuration errors at file:line"
printf 'port = 0\nprot = 5988\n' >"$work/bad.conf"
status=0
output=$("$server" --config "$work/bad.conf" 2>&1) || status=$?
[ "$status" = 2 ] || fail "a bad configuration exited with $status, expected 2"
[ "$output" = "qel-cimserver: $work/bad.conf:2: unknown key \"prot\"" ] ||
  fail "unexpected message for a bad configuration: $output"
shipped=$("$server" --config "$etc/qel-cimserver/qel-cimserver.conf" --print-config) ||
  fail "the shipped configuration does not load"
grep -qF "# $etc/qel-cimserver/qel-cimserver.conf:" <<<"$shipped" ||
  fail "the shipped configuration sets nothing"

# 5. The systemd unit, with its ExecStart pointed at the staged server.
if command -v systemd-analyze >/dev/null; then
  step "systemd-analyze verify"
  mkdir -p "$work/unit"
  sed "s|^ExecStart=[^ ]*|ExecStart=$server|" "$root/lib/systemd/system/qel-cimserver.service" \
    >"$work/unit/qel-cimserver.service"
  verdict=$(systemd-analyze verify "$work/unit/qel-cimserver.service" 2>&1) ||
    fail "systemd-analyze verify: $verdict"
  [ -z "$verdict" ] || fail "systemd-analyze verify warns: $verdict"
else
  step "systemd-analyze not found: unit not verified"
fi
echo "install test passed"
