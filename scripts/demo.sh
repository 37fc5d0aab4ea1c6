#!/usr/bin/env bash
# Renders the demo phrases through the KestrinVst, Dravik and Pellory plug-ins
# (and Kestrin's through the KestrinAU bundle too) to WAV files: installs what is missing (Debian), builds in build/, writes the
# phrases as MIDI files and renders them with the qnl-host tool.
#   scripts/demo.sh     writes out/kestrin-demo.wav, out/kestrin-au-demo.wav,
#                       out/dravik-demo.wav, out/pellory-demo.wav
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/deps.sh

dir=build
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$dir" -j "$(nproc)" --target KestrinVst KestrinAU qnl-host make-demo-midi \
  Dravik make-organ-demo-midi Pellory make-piano-demo-midi

find_one() {  # find_one NAME: the built file of that name under build/
  local found
  found=$(find "$dir" -name "$1" -type f -not -path '*/CMakeFiles/*' | head -n 1)
  if [ -z "$found" ]; then
    echo "demo: $1 was not built" >&2
    exit 1
  fi
  echo "$found"
}
plugin=$(find_one KestrinVst.so)
host=$(find_one qnl-host)
generator=$(find_one make-demo-midi)

mkdir -p out
midi="$dir/demo/kestrin-demo.mid"
mkdir -p "$(dirname "$midi")"
"$generator" "$midi"
"$host" render "$plugin" "$midi" out/kestrin-demo.wav --rate 44100 --block 256 --tail 2 >/dev/null

echo "Wrote $root/out/kestrin-demo.wav"
"$host" au-render "$dir/KestrinAU.component" "$midi" out/kestrin-au-demo.wav --rate 44100 --block 256 --tail 2 --quiet >/dev/null
echo "Wrote $root/out/kestrin-au-demo.wav"

# The organ: chords, a pedal bass line and the rotary from slow to fast, on
# the factory preset "Jazz 2".
organ_midi="$dir/demo/dravik-demo.mid"
"$(find_one make-organ-demo-midi)" "$organ_midi"
"$host" render "$(find_one Dravik.so)" "$organ_midi" out/dravik-demo.wav --rate 44100 --block 256 \
  --program 1 --tail 3 >/dev/null
echo "Wrote $root/out/dravik-demo.wav"

# The electric piano: chords under the pedal, a change to the harpsichord.
piano_midi="$dir/demo/pellory-demo.mid"
"$(find_one make-piano-demo-midi)" "$piano_midi"
"$host" render "$(find_one Pellory.so)" "$piano_midi" out/pellory-demo.wav --rate 44100 \
  --block 256 --tail 3 >/dev/null
echo "Wrote $root/out/pellory-demo.wav"
