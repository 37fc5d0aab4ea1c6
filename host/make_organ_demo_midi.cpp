// Writes the demo phrase for the organ as a Standard MIDI File.
//
//   make-organ-demo-midi OUTPUT.mid
//
// About 23 seconds at 96 beats per minute, for a factory preset with the
// rotary speaker in the signal (the demo uses "Jazz 2"):
//   - chords on the upper manual (MIDI channel 1), a four-bar progression
//     played twice;
//   - a walking bass line on the pedal (MIDI channel 3);
//   - the rotary on its slow speed for the first pass, switched to fast
//     (controller 1) for the second, and a last chord held while it spins.

#include <cstdio>
#include <string>
#include <vector>

#include "MidiWriter.h"

namespace {

constexpr int kTicks = 480;  // per quarter note
constexpr int kUpper = 0;    // MIDI channel 1
constexpr int kPedal = 2;    // MIDI channel 3
constexpr int kCcRotorSpeed = 1;

struct Bar {
  std::vector<int> chord;  // upper manual
  int bass[4];             // pedal, one per beat
};

// Cmaj7, Am7, Dm7, G7.
const Bar kBars[] = {
    {{60, 64, 67, 71}, {36, 40, 43, 40}},
    {{60, 64, 67, 69}, {45, 43, 40, 43}},
    {{62, 65, 69, 72}, {38, 41, 45, 41}},
    {{59, 62, 65, 67}, {43, 47, 38, 43}},
};

}  // namespace

int main(int argc, char** argv) {
  const std::string arg = argc == 2 ? argv[1] : "";
  if (arg == "--help" || arg == "-h") {
    std::printf("usage: make-organ-demo-midi OUTPUT.mid\n");
    return 0;
  }
  if (argc != 2 || arg.empty() || arg[0] == '-') {
    std::fprintf(stderr, "usage: make-organ-demo-midi OUTPUT.mid\n");
    return 2;
  }
  qnl::host::MidiWriter midi(1, kTicks);
  const int conductor = midi.addTrack();
  const int upper = midi.addTrack();
  const int pedal = midi.addTrack();
  midi.trackName(conductor, 0, "Dravik demo");
  midi.tempo(conductor, 0, 625000);  // 96 beats per minute
  midi.trackName(upper, 0, "Upper manual");
  midi.trackName(pedal, 0, "Pedal");

  const auto beat = [](double beats) { return static_cast<std::uint64_t>(beats * kTicks + 0.5); };

  midi.controller(upper, 0, kUpper, kCcRotorSpeed, 0);  // slow
  double t = 0.5;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) midi.controller(upper, beat(t - 0.25), kUpper, kCcRotorSpeed, 127);  // fast
    for (const Bar& bar : kBars) {
      // The chord on beat 1, held to just before the next bar; an off-beat
      // stab on beat 3 and a half in the second pass.
      for (int note : bar.chord) {
        midi.noteOn(upper, beat(t), kUpper, note, 100);
        midi.noteOff(upper, beat(t + (pass == 0 ? 3.8 : 2.4)), kUpper, note);
        if (pass == 1) {
          midi.noteOn(upper, beat(t + 2.5), kUpper, note, 100);
          midi.noteOff(upper, beat(t + 3.8), kUpper, note);
        }
      }
      for (int b = 0; b < 4; ++b) {
        midi.noteOn(pedal, beat(t + b), kPedal, bar.bass[b], 100);
        midi.noteOff(pedal, beat(t + b + 0.85), kPedal, bar.bass[b]);
      }
      t += 4.0;
    }
  }
  // The last chord, held while the horn spins.
  for (int note : {48, 60, 64, 67, 72}) {
    midi.noteOn(upper, beat(t), kUpper, note, 100);
    midi.noteOff(upper, beat(t + 4.0), kUpper, note);
  }
  midi.noteOn(pedal, beat(t), kPedal, 36, 100);
  midi.noteOff(pedal, beat(t + 4.0), kPedal, 36);

  std::string error;
  if (!midi.save(arg, error)) {
    std::fprintf(stderr, "make-organ-demo-midi: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
