#!/usr/bin/env bash
# The Debian packages: built by CPack, checked by lintian, installed with apt-get as on a school
# computer, the classroom program started by a plain user on a virtual X server, the school
# server's unit verified and its command run on loopback, then both purged without a trace; then
# the server package alone, over a user zvonok-server that exists without its group.
# Installs and removes packages system-wide, so it runs only as root (exit 77: skipped).
# Usage: deb_install.sh BUILD_DIR
set -u
build=${1:?usage: deb_install.sh BUILD_DIR}
name=deb_install
if [ "$(id -u)" -ne 0 ]; then
    echo "$name: SKIPPED: installing the packages needs root"
    exit 77
fi
# shellcheck source=scripts/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"
export DEBIAN_FRONTEND=noninteractive LC_ALL=C.UTF-8

fail() { echo "$name: FAIL: $*" >&2; exit 1; }

# dpkg-shlibdeps for CPack, the checkers, and a user to run the program as.
ensure_packages dpkg-dev lintian systemd appstream desktop-file-utils passwd procps xvfb xauth

tmp=$(mktemp -d "${TMPDIR:-/tmp}/zvonok-deb.XXXXXX")
chmod 755 "$tmp"
user=zvdeb$$
made_server_user=
pids=()
cleanup() {
    for p in "${pids[@]}"; do pkill -KILL -P "$p" 2>/dev/null; kill -KILL "$p" 2>/dev/null; done
    [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    # A failed run must not leave the packages installed.
    for pkg in zvonok zvonok-server; do
        if dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null | grep -qv not-installed; then
            flock /tmp/zvonok-apt.lock dpkg --purge "$pkg" >/dev/null 2>&1
        fi
    done
    getent passwd "$user" >/dev/null && userdel -r "$user" 2>/dev/null
    if [ -n "$made_server_user" ]; then
        getent passwd zvonok-server >/dev/null && userdel zvonok-server 2>/dev/null
        getent group zvonok-server >/dev/null && groupdel zvonok-server 2>/dev/null
    fi
    rm -rf "$tmp"
}
trap cleanup EXIT

# --- build and check the packages
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$tmp/out" >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log"; fail "cpack failed"; }
program=$(ls "$tmp"/out/zvonok_*.deb 2>/dev/null)
server=$(ls "$tmp"/out/zvonok-server_*.deb 2>/dev/null)
[ -f "$program" ] || fail "no zvonok package made"
[ -f "$server" ] || fail "no zvonok-server package made"
for deb in "$program" "$server"; do
    echo "$name: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB, Depends: $(dpkg-deb -f "$deb" Depends)"
done
dpkg-deb -f "$program" Depends | grep -q 'libqt6widgets6' || fail "zvonok's computed Depends lack Qt"
dpkg-deb -f "$program" Depends | grep -q 'qt6-translations-l10n' || fail "zvonok does not depend on Qt's translations"
dpkg-deb -f "$program" Depends | grep -q 'libebur128' || fail "zvonok's computed Depends lack libebur128 (loudness levelling)"
dpkg-deb -f "$server" Depends | grep -q 'libqt6network6' || fail "zvonok-server's computed Depends lack Qt Network"
if dpkg-deb -f "$server" Depends | grep -q 'libqt6widgets6'; then fail "zvonok-server depends on widgets"; fi
lintian --fail-on error --allow-root "$program" "$server" >"$tmp/lintian.log" 2>&1
lintian_rc=$?
sed "s/^/$name: lintian: /" "$tmp/lintian.log"
[ $lintian_rc -eq 0 ] || fail "lintian reports errors"

# --- install as a school would; the files the packages leave are compared with this list later
leftovers() { find /etc /usr /lib /opt /srv /var -xdev -name '*zvonok*' 2>/dev/null | sort; }
leftovers >"$tmp/before"
(
    flock 9
    apt-get install -y --no-install-recommends "$program" "$server" >"$tmp/apt.log" 2>&1 ||
        { apt-get update >/dev/null 2>&1 && apt-get install -y --no-install-recommends "$program" "$server" >"$tmp/apt.log" 2>&1; }
) 9>/tmp/zvonok-apt.lock || { cat "$tmp/apt.log"; fail "apt-get install failed"; }

for part in /usr/bin/zvonok /usr/lib/zvonok/zvonok /usr/lib/zvonok/plugins/zvonok-browser.so \
            /usr/lib/zvonok/sound/2/begin.mp3 /usr/share/applications/zvonok.desktop \
            /usr/share/icons/hicolor/48x48/apps/zvonok.png /usr/share/icons/hicolor/scalable/apps/zvonok.svg \
            /usr/share/metainfo/ru.kvarella.zvonok.metainfo.xml /usr/bin/zvonok-server \
            /lib/systemd/system/zvonok-server.service /etc/default/zvonok-server; do
    [ -e "$part" ] || fail "$part is not installed"
done
[ -n "$(ls /usr/lib/zvonok/music)" ] || fail "no break tunes installed"
desktop-file-validate /usr/share/applications/zvonok.desktop || fail "the desktop entry is not valid"
appstreamcli validate --no-net /usr/share/metainfo/ru.kvarella.zvonok.metainfo.xml >"$tmp/appstream.log" 2>&1 ||
    { cat "$tmp/appstream.log"; fail "the metainfo file is not valid"; }
for binary in /usr/lib/zvonok/zvonok /usr/lib/zvonok/plugins/zvonok-browser.so /usr/bin/zvonok-server; do
    if ldd "$binary" | grep -q 'not found'; then ldd "$binary"; fail "libraries of $binary missing"; fi
done
grep -qx '/etc/default/zvonok-server' /var/lib/dpkg/info/zvonok-server.conffiles || fail "the defaults are not a conffile"

# The server's user, folder and password: made at installation, nothing started or enabled.
getent passwd zvonok-server >/dev/null || fail "no user zvonok-server"
[ "$(id -u zvonok-server)" -lt 1000 ] || fail "zvonok-server is not a system user"
for part in zvonok raspisanie menu; do [ -d "/srv/zvonok/$part" ] || fail "no /srv/zvonok/$part"; done
[ "$(stat -c '%a %U %G' /etc/zvonok/password)" = "640 root zvonok-server" ] ||
    fail "/etc/zvonok/password is $(stat -c '%a %U %G' /etc/zvonok/password)"
password=$(head -n1 /etc/zvonok/password)
[[ $password =~ ^[A-Za-z0-9]{24}$ ]] || fail "the made password is not 24 letters and digits"
if grep -qF "$password" "$tmp/apt.log"; then fail "the installation printed the password"; fi
[ ! -e /etc/systemd/system/multi-user.target.wants/zvonok-server.service ] || fail "installing enabled the unit"

# --- the classroom program, started by a plain user: the first start fills ~/.local/share/zvonok
useradd -m -s /bin/sh "$user" || fail "cannot add the user $user"
home=$(getent passwd "$user" | cut -d: -f6)
touch "$tmp/started"
start_xvfb "$tmp"
runtime=$tmp/runtime-$user
mkdir -m 700 "$runtime" && chown "$user" "$runtime"
(cd / && exec runuser -u "$user" -- env -i HOME="$home" PATH=/usr/bin:/bin DISPLAY="$DISPLAY" XDG_RUNTIME_DIR="$runtime" \
     QT_QPA_PLATFORM=xcb LANG=C.UTF-8 zvonok) >"$tmp/zvonok.log" 2>&1 &
pids+=($!)
folder=$home/.local/share/zvonok
for _ in $(seq 150); do
    [ -s "$folder/setting.ini" ] && break
    sleep 0.1
done
[ -s "$folder/setting.ini" ] || { cat "$tmp/zvonok.log"; fail "no setting.ini in $folder after 15 s"; }
sleep 2
pgrep -u "$user" -x zvonok >/dev/null || { cat "$tmp/zvonok.log"; fail "the program ended"; }
[ "$(wc -l <"$folder/setting.ini")" -eq 21 ] || fail "setting.ini does not have 21 lines"
for part in local server sound/1 music; do [ -d "$folder/$part" ] || fail "the first start made no $part/ in $folder"; done
cmp -s /usr/lib/zvonok/sound/2/begin.mp3 "$folder/sound/2/begin.mp3" || fail "the bell was not copied into $folder"
[ "$(stat -c %U "$folder/setting.ini")" = "$user" ] || fail "setting.ini does not belong to the user"
changed=$(find /usr/lib/zvonok -newer "$tmp/started")
[ -z "$changed" ] || fail "the program wrote into /usr/lib/zvonok: $changed"
kill -TERM "${pids[0]}"
wait "${pids[0]}"
echo "$name: /usr/bin/zvonok started for $user with its folder $folder"

# --- the server's unit and its command, with the packaged defaults, on loopback
unit=/lib/systemd/system/zvonok-server.service
# Unknown keys and bad values are only logged, so any word about the unit fails.
systemd-analyze verify "$unit" >"$tmp/verify.log" 2>&1
verify_rc=$?
if [ $verify_rc -ne 0 ] || grep -q 'zvonok-server' "$tmp/verify.log"; then
    cat "$tmp/verify.log"
    fail "systemd-analyze verify finds fault with the unit"
fi
if systemd-analyze security --help 2>/dev/null | grep -q -- --offline; then
    systemd-analyze security --offline=yes "$unit" 2>/dev/null | tail -n1 | sed "s/^/$name: unit exposure: /"
fi
# Runs the unit's command with the packaged defaults, as the unit's user and group, on loopback:
# it must greet with the password of /etc/zvonok/password and serve /srv/zvonok.
serve_as_unit() {
    local execstart server_pid reply http password
    password=$(head -n1 /etc/zvonok/password)
    set -a
    # shellcheck source=/dev/null
    source /etc/default/zvonok-server
    set +a
    export ZVONOK_OPTIONS="$ZVONOK_OPTIONS --listen 127.0.0.1"
    execstart=$(sed -n 's/^ExecStart=//p' "$unit")
    printf 'Пример\r\n' >/srv/zvonok/zvonok/spisok.ini
    eval "exec runuser -u zvonok-server -g zvonok-server -- $execstart" >"$tmp/server.log" 2>&1 &
    server_pid=$!
    pids+=("$server_pid")
    for _ in $(seq 50); do
        grep -q 'serving' "$tmp/server.log" && break
        sleep 0.1
    done
    grep -q 'serving' "$tmp/server.log" || { cat "$tmp/server.log"; fail "the server did not start"; }
    exec 3<>"/dev/tcp/127.0.0.1/$ZVONOK_TCP_PORT" || fail "no greeting port $ZVONOK_TCP_PORT"
    printf 'conecZvon\r\n' >&3
    reply=$(timeout 2 cat <&3)
    exec 3>&-
    [ "$reply" = "conec\$$ZVONOK_HTTP_PORT\$\$\$\$\$\$\$$ZVONOK_USER\$$password\$" ] || fail "unexpected greeting reply"
    exec 4<>"/dev/tcp/127.0.0.1/$ZVONOK_HTTP_PORT" || fail "no HTTP port $ZVONOK_HTTP_PORT"
    printf 'GET /zvonok/spisok.ini HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic %s\r\n\r\n' \
        "$(printf '%s:%s' "$ZVONOK_USER" "$password" | base64 -w0)" >&4
    http=$(timeout 5 cat <&4)
    exec 4>&-
    [[ $http == "HTTP/1.1 200"* && $http == *Пример* ]] || fail "the server's user cannot serve /srv/zvonok: ${http%%$'\r'*}"
    # A classroom's report is kept in the state folder, which the server's user may write.
    [ "$(stat -c '%a %U' /var/lib/zvonok-server)" = "750 zvonok-server" ] ||
        fail "/var/lib/zvonok-server is $(stat -c '%a %U' /var/lib/zvonok-server)"
    exec 4<>"/dev/tcp/127.0.0.1/$ZVONOK_HTTP_PORT" || fail "no HTTP port $ZVONOK_HTTP_PORT"
    printf 'POST /status HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Basic %s\r\nContent-Length: 20\r\n\r\nname=Кабинет\n' \
        "$(printf '%s:%s' "$ZVONOK_USER" "$password" | base64 -w0)" >&4
    http=$(timeout 5 cat <&4)
    exec 4>&-
    [[ $http == "HTTP/1.1 200"* ]] || fail "the server did not take a classroom's report: ${http%%$'\r'*}"
    exec 4<>"/dev/tcp/127.0.0.1/$ZVONOK_HTTP_PORT" || fail "no HTTP port $ZVONOK_HTTP_PORT"
    printf 'GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n' >&4
    http=$(timeout 5 cat <&4)
    exec 4>&-
    [[ $http == "HTTP/1.1 200"* ]] || fail "/health did not answer: ${http%%$'\r'*}"
    if grep -qF "$password" "$tmp/server.log"; then fail "the server logged the password"; fi
    kill -TERM "$server_pid"
    wait "$server_pid"
    grep -q 'name=Кабинет' /var/lib/zvonok-server/classrooms.json || fail "the report was not kept in /var/lib/zvonok-server"
    rm /srv/zvonok/zvonok/spisok.ini
}
serve_as_unit
echo "$name: the server greeted and served with the packaged defaults"

# Purges the packages $@ and checks that nothing of them stays outside users' folders.
purge_cleanly() {
    local path new gone
    dpkg -L "$@" >"$tmp/installed"
    (
        flock 9
        apt-get purge -y "$@" >"$tmp/purge.log" 2>&1
    ) 9>/tmp/zvonok-apt.lock || { cat "$tmp/purge.log"; fail "apt-get purge failed"; }
    while read -r path; do
        [ -d "$path" ] && continue   # /usr, /usr/bin …: shared folders (its own are found below)
        [ -e "$path" ] || [ -L "$path" ] && fail "$path remains after purge"
    done <"$tmp/installed"
    leftovers >"$tmp/after"
    new=$(comm -13 "$tmp/before" "$tmp/after")
    [ -z "$new" ] || fail "left after purge: $new"
    for gone in /etc/zvonok /srv/zvonok /var/lib/zvonok-server; do [ ! -e "$gone" ] || fail "$gone remains after purge"; done
    if getent passwd zvonok-server >/dev/null || getent group zvonok-server >/dev/null; then
        fail "the user or the group zvonok-server remains"
    fi
}

# --- purge: enabled or not, nothing of the packages stays outside users' folders
systemctl enable zvonok-server.service >/dev/null 2>&1 ||
    fail "systemctl enable failed"
purge_cleanly zvonok zvonok-server
[ -d "$folder" ] || fail "purging took the user's folder"
echo "$name: both packages installed, ran and purged cleanly"

# --- the server package over a user zvonok-server that exists without its group
useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin --gid nogroup zvonok-server ||
    fail "cannot add the user zvonok-server"
made_server_user=1
(
    flock 9
    apt-get install -y --no-install-recommends "$server" >"$tmp/apt.log" 2>&1
) 9>/tmp/zvonok-apt.lock || { cat "$tmp/apt.log"; fail "apt-get install over a user without its group failed"; }
[ "$(dpkg-query -W -f='${db:Status-Status}' zvonok-server)" = installed ] || fail "zvonok-server is not configured"
getent group zvonok-server >/dev/null || fail "no group zvonok-server made for the user"
[ "$(stat -c '%a %U %G' /etc/zvonok/password)" = "640 root zvonok-server" ] ||
    fail "/etc/zvonok/password is $(stat -c '%a %U %G' /etc/zvonok/password)"
[ ! -e /etc/zvonok/password.new ] || fail "/etc/zvonok/password.new is left behind"
for part in zvonok raspisanie menu; do [ -d "/srv/zvonok/$part" ] || fail "no /srv/zvonok/$part"; done
serve_as_unit
purge_cleanly zvonok-server
echo "$name: the server package installed, ran and purged cleanly over a user without its group"
