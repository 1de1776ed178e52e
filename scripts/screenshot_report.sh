#!/usr/bin/env bash
# Screenshots of a commissioning report, taken in headless Chromium: a rack of
# four simulated modules, a plant list that changes two of them, apply with
# --report; then the page of the first module and the index page.
#
#   scripts/screenshot_report.sh [BUILD_DIR] [OUTPUT_DIR]
#
# BUILD_DIR defaults to build, OUTPUT_DIR to docs. Writes report_module.png and
# report_index.png. Needs chromium (Debian package).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
out=${2:-$here/docs}
command -v chromium >/dev/null || { echo "missing chromium (apt-get install chromium)" >&2; exit 1; }
mkdir -p "$out"
work=$(mktemp -d)
sim_pid=
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

"$build/sim/korva410-sim" --count 4 --link-dir "$work/rack" --quiet >/dev/null &
sim_pid=$!
for _ in $(seq 50); do [ -e "$work/rack/module4" ] && break; sleep 0.1; done
cli="$build/cli/korva410-cli"
for n in 1 2 3 4; do "$cli" read "$work/rack/module$n" -o "$work/m$n.dat"; done
sed -i -e '1s/.*/Pump DE\r/' -e '56s/.*/2.7\r/' "$work/m1.dat"
cat > "$work/plant.csv" <<LIST
tag,port,file,serial,slave,ip,mac
Pump 1 DE,rack/module1,m1.dat,,,,
Pump 2 DE,rack/module2,m2.dat,,,,
Fan 3,rack/module3,m3.dat,,42,192.168.0.99,
Fan 4,rack/module4,m4.dat,,,,
LIST
(cd "$work" && "$cli" apply plant.csv --backup-dir backups --report report >/dev/null)

shoot() { # page width height file
    chromium --headless --no-sandbox --disable-gpu --hide-scrollbars --window-size="$2,$3" \
        --screenshot="$4" "file://$work/report/$1" 2>/dev/null
}
shoot 01-pump-1-de.html 1000 1400 "$out/report_module.png"
shoot index.html 1000 360 "$out/report_index.png"
echo "wrote $out/report_module.png and $out/report_index.png"
