#!/usr/bin/env bash
# Takes docs/window.png: the window, with its title bar, in server mode after a receiving device
# (played here by a small script on 127.0.0.1) has forwarded a few packets. Runs under Xvfb with
# the Openbox window manager, so no desktop is needed, and takes the picture with ImageMagick's
# import: the program itself knows nothing of screenshots. Everything stays on this machine: the
# spots go to a local UDP port.
#
#   scripts/screenshot.sh [OUTPUT.png]
#
# QUORVANE_BUILD_DIR names the build folder (default build/release; built here when needed).
# Installs from Debian what it needs and is missing (Xvfb, Openbox, ImageMagick, X11 utilities),
# through sudo when not run as root.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUORVANE_BUILD_DIR:-$root/build/release}"
output="$(realpath -m "${1:-$root/docs/window.png}")"

needed=(xvfb xauth openbox imagemagick x11-utils python3)
missing=()
for p in "${needed[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    echo "screenshot.sh: installing ${missing[*]}"
    $sudo apt-get -o DPkg::Lock::Timeout=300 update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=300 install -y -qq \
        --no-install-recommends "${missing[@]}"
fi

if [ ! -f "$build/build.ninja" ]; then
    cmake -G Ninja -Wno-dev -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target quorvane >/dev/null
program="$build/bin/quorvane"

data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT

# Two free ports on 127.0.0.1: the server mode's TCP port and a UDP port that takes the spots.
read -r tcp_port udp_port < <(python3 - <<'EOF'
import socket
t = socket.socket(); t.bind(("127.0.0.1", 0))
u = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); u.bind(("127.0.0.1", 0))
print(t.getsockname()[1], u.getsockname()[1])
EOF
)

# A station in Berlin that starts monitoring in server mode by itself.
printf '[OPTIONS]\r\nServer=1\r\nIpAddress=127.0.0.1\r\nIpPort=%s\r\nConnString=\r\nMonitorOnStarup=1\r\nTrace=0\r\nMyStationId=DL1QRV\r\nMyLocator=JO62QM\r\nMyQRG=144.800\r\n' \
    "$tcp_port" >"$data/config.ini"

# The device: logs in like an iGate, then forwards what it heard (positions from Prague,
# Krakow, Vienna, Munich, Copenhagen and Budapest, a status and a message). Spots are
# swallowed by a UDP socket on the spot port.
device() {
    python3 - "$tcp_port" "$udp_port" <<'EOF'
import socket, sys, time
tcp_port, udp_port = int(sys.argv[1]), int(sys.argv[2])
spots = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
spots.bind(("127.0.0.1", udp_port))
deadline = time.time() + 20
while True:
    try:
        link = socket.create_connection(("127.0.0.1", tcp_port), timeout=2)
        break
    except OSError:
        if time.time() > deadline:
            sys.exit("device: the server mode never listened")
        time.sleep(0.2)
link.settimeout(5)

def passcode(callsign):
    # The APRS-IS passcode of a callsign without its SSID.
    base = callsign.split("-")[0].upper()
    code = 0x73E2
    for i in range(0, len(base), 2):
        code ^= ord(base[i]) << 8
        if i + 1 < len(base):
            code ^= ord(base[i + 1])
    return code & 0x7FFF

time.sleep(1)
link.sendall(b"user DL1QRV pass %d vers screenshot 1.0\r\n" % passcode("DL1QRV"))
time.sleep(1)
heard = [
    b"OK1QRV-9>APRS,WIDE2-1,qAR,DL1QRV:!5005.00N/01425.00E>Praha mobile",
    b"SP9QRV-9>APRS,WIDE2-2,qAR,DL1QRV:!5004.00N/01956.00E>Krakow 144.800",
    b"OE1QRV-9>APRS,qAR,DL1QRV:=4812.00N/01622.00E-Wien",
    b"DL8QRV-7>APRS,WIDE1-1,qAR,DL1QRV:!4808.00N/01134.00E[M\xc3\xbcnchen",
    b"OZ1QRV>APRS,qAR,DL1QRV:!5541.00N/01234.00E#K\xf8benhavn digi",
    b"HA5QRV-9>APRS,WIDE2-1,qAR,DL1QRV:!4730.00N/01903.00E>Budapest",
    b"OE1QRV-9>APRS,qAR,DL1QRV:>on the air from Vienna",
    b"SP9QRV-9>APRS,WIDE2-2,qAR,DL1QRV::DL1QRV   :73 from Krakow{01",
]
for line in heard:
    link.sendall(line + b"\r\n")
    time.sleep(0.4)
time.sleep(float(sys.argv[3]) if len(sys.argv) > 3 else 10)
EOF
}

device &
device_pid=$!

# On the X display that xvfb-run made: the window manager, then the window; once the device has
# sent its packets, the window with its frame, cut from the whole screen.
take_picture() {
    local title="Quorvane - V 1.6.5"
    openbox --sm-disable >/dev/null 2>&1 &
    local wm_pid=$!
    for _ in $(seq 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
    done
    "$program" --data-dir "$data" --spot-host "127.0.0.1:$udp_port" &
    local window_pid=$!
    local id=""
    for _ in $(seq 200); do
        id=$(xwininfo -root -tree 2>/dev/null |
            awk -v t="\"$title\":" '!found && index($0, t) { print $1; found = 1 }')
        [ -n "$id" ] && break
        sleep 0.1
    done
    if [ -z "$id" ]; then
        echo "screenshot.sh: no window titled '$title' appeared" >&2
        kill "$window_pid" "$wm_pid" 2>/dev/null || true
        return 1
    fi
    sleep 9  # the device logs in and forwards its packets
    # The client area's place on the screen, and the frame Openbox draws around it.
    local x y width height left right top bottom
    x=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ { print $NF }')
    y=$(xwininfo -id "$id" | awk '/Absolute upper-left Y/ { print $NF }')
    width=$(xwininfo -id "$id" | awk '/Width:/ { print $NF }')
    height=$(xwininfo -id "$id" | awk '/Height:/ { print $NF }')
    read -r left right top bottom < <(xprop -id "$id" _NET_FRAME_EXTENTS |
        sed -n 's/.* = //p' | tr -d ',')
    local status=0
    import -window root \
        -crop "$((width + left + right))x$((height + top + bottom))+$((x - left))+$((y - top))" \
        +repage "$output" || status=1
    kill "$window_pid" "$wm_pid" 2>/dev/null || true
    wait "$window_pid" 2>/dev/null || true
    return $status
}
# xvfb-run is a sh script, which passes no exported bash functions on: the function goes as text.
export program data udp_port output
status=0
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    bash -c "set -u; $(declare -f take_picture); take_picture" || status=$?
kill "$device_pid" 2>/dev/null || true
wait "$device_pid" 2>/dev/null || true

[ "$status" -eq 0 ] && [ -s "$output" ] || { echo "screenshot.sh: no picture was taken" >&2; exit 1; }
echo "screenshot.sh: wrote $output"
