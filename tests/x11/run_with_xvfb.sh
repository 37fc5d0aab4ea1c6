#!/usr/bin/env bash
# Runs a command against a virtual X server of its own:
#   run_with_xvfb.sh COMMAND [ARGS...]
# Xvfb picks a free display number itself (-displayfd), so several runs can
# go on at once and no running server is assumed; it is stopped when the
# command ends, whatever the outcome.
set -euo pipefail

command -v Xvfb >/dev/null || { echo "Xvfb not found: install the Debian package xvfb" >&2; exit 1; }

dir=$(mktemp -d)
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$dir/display" \
  >"$dir/xvfb.log" 2>&1 &
xvfb_pid=$!

# On a loaded machine the server may take a while to come up.
for _ in $(seq 1 600); do
  if [ -s "$dir/display" ] && grep -q '^[0-9]\+$' "$dir/display"; then break; fi
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
if ! grep -q '^[0-9]\+$' "$dir/display" 2>/dev/null; then
  echo "Xvfb gave no display number within 60 s" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$dir/display")"
"$@"
