#!/usr/bin/env bash
# Runs a command on a private session bus of its own, with HOME and the XDG folders in a
# temp dir. The bus activates no service by itself, so a test sees exactly the peers it
# starts. With --keyring, a fresh, unlocked GNOME Keyring serves the Secret Service.
# Usage: with_private_session_bus.sh [--keyring] -- command [args...]
set -euo pipefail

keyring=false
while [ $# -gt 0 ]; do
    case $1 in
        --keyring) keyring=true; shift ;;
        --) shift; break ;;
        *) echo "unknown option $1" >&2; exit 2 ;;
    esac
done

root=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$root"
}
trap cleanup EXIT

export HOME=$root/home XDG_RUNTIME_DIR=$root/run XDG_CONFIG_HOME=$root/home/.config \
    XDG_DATA_HOME=$root/home/.local/share XDG_CACHE_HOME=$root/home/.cache
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"

cat > "$root/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$root</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
exec 3< <(dbus-daemon --config-file="$root/bus.conf" --nofork --print-address=1 --print-pid=1)
read -r address <&3
read -r bus_pid <&3
pids+=("$bus_pid")
export DBUS_SESSION_BUS_ADDRESS=$address

if $keyring; then
    printf 'test-keyring-password' | gnome-keyring-daemon --foreground --unlock \
        --components=secrets >/dev/null 2>&1 &
    pids+=($!)
    gdbus wait --session --timeout 20 org.freedesktop.secrets
fi

"$@"
