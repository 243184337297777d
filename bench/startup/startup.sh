#!/bin/sh
# Start-up to the first mapped window: Tolmek against a bare Qt window, side
# by side in one run under one X server. Usage: bench/startup/startup.sh BUILD_DIR [RUNS]
set -eu
build=$(cd "$1" && pwd)
runs=${2:-15}
work=$(mktemp -d)
cp "$build/share/tolmek/Tolmek.data" "$work/"
export TOLMEK_SERVERS="$build/share/tolmek/servers.conf" QT_QPA_PLATFORM=xcb
Xvfb :77 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb; rm -rf "$work"' EXIT
export DISPLAY=:77
sleep 1
for i in $(seq "$runs"); do
  printf 'bare %s\n' "$("$build/bin/bench-map-watch" "$work" "$build/bin/bench-bare-window")"
  printf 'tolmek %s\n' "$("$build/bin/bench-map-watch" "$work" "$build/bin/tolmek")"
done | awk '
  { t[$1, ++n[$1]] = $2 }
  function median(k,   i, j, a, m, tmp) {
    m = n[k]; for (i = 1; i <= m; i++) a[i] = t[k, i]
    for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (a[j] < a[i]) { tmp = a[i]; a[i] = a[j]; a[j] = tmp }
    return m % 2 ? a[(m + 1) / 2] : (a[m / 2] + a[m / 2 + 1]) / 2
  }
  END {
    b = median("bare"); p = median("tolmek")
    printf "start-up to mapped window, median of %d: bare Qt %.1f ms, Tolmek %.1f ms, ratio %.2f (goal <= 1.5)\n", n["bare"], b, p, p / b
  }'
