// Writes the demo phrase for the electric piano as a Standard MIDI File.
//
//   make-piano-demo-midi OUTPUT.mid
//
// About 17 seconds at 90 beats per minute, channel 1:
//   1. The piano voicing: four chords under the sustain pedal (lifted and
//      pressed again at each change), at rising and falling velocities, with
//      a melody note on top.
//   2. A change of voicing to the harpsichord (controllers 16 and 18) with
//      the reverb on (controller 12): a broken-chord figure, detached, the
//      pedal up.
//   3. Back to the piano with the chorus on (controllers 16, 18 and 14): a
//      last soft chord held by the pedal to its end.

#include <cstdio>
#include <string>

#include "MidiWriter.h"

namespace {

constexpr int kTicks = 480;  // per quarter note
constexpr int kChannel = 0;

// Controllers the instrument maps (switches on from 79, off at 78 and below).
constexpr int kCcVolume = 7;
constexpr int kCcReverb = 12;
constexpr int kCcChorus = 14;
constexpr int kCcPiano = 16;
constexpr int kCcHarpsi = 18;
constexpr int kCcSustain = 64;

}  // namespace

int main(int argc, char** argv) {
  const std::string arg = argc == 2 ? argv[1] : "";
  if (arg == "--help" || arg == "-h") {
    std::printf("usage: make-piano-demo-midi OUTPUT.mid\n");
    return 0;
  }
  if (argc != 2 || arg.empty() || arg[0] == '-') {
    std::fprintf(stderr, "usage: make-piano-demo-midi OUTPUT.mid\n");
    return 2;
  }
  qnl::host::MidiWriter midi(1, kTicks);
  const int conductor = midi.addTrack();
  const int keys = midi.addTrack();
  midi.trackName(conductor, 0, "Pellory demo");
  midi.tempo(conductor, 0, 666667);  // 90 beats per minute
  midi.trackName(keys, 0, "Piano");

  const auto beat = [](double beats) { return static_cast<std::uint64_t>(beats * kTicks + 0.5); };
  const auto chord = [&](double at, double length, std::initializer_list<int> notes, int velocity) {
    int spread = 0;
    for (int note : notes) {
      // A slight roll, lowest note first, as a player's hand lands.
      midi.noteOn(keys, beat(at + 0.02 * spread), kChannel, note, velocity);
      midi.noteOff(keys, beat(at + length), kChannel, note);
      ++spread;
    }
  };

  midi.controller(keys, 0, kChannel, kCcVolume, 70);

  // 1. Chords under the pedal: Cmaj9, Am9, Dm9, G13.
  struct Chord {
    std::initializer_list<int> notes;
    int melody;
    int velocity;
  };
  const Chord chords[] = {
      {{48, 55, 59, 62, 64}, 76, 70},
      {{45, 52, 55, 59, 60}, 72, 92},
      {{50, 57, 60, 64, 65}, 77, 110},
      {{43, 53, 57, 59, 64}, 74, 80},
  };
  double t = 0.5;
  for (const Chord& c : chords) {
    midi.controller(keys, beat(t - 0.05), kChannel, kCcSustain, 0);
    midi.controller(keys, beat(t + 0.1), kChannel, kCcSustain, 127);
    chord(t, 1.0, c.notes, c.velocity);
    midi.noteOn(keys, beat(t + 1.0), kChannel, c.melody, c.velocity + 10);
    midi.noteOff(keys, beat(t + 1.9), kChannel, c.melody);
    midi.noteOn(keys, beat(t + 2.0), kChannel, c.melody + 2, c.velocity - 10);
    midi.noteOff(keys, beat(t + 2.9), kChannel, c.melody + 2);
    t += 3.0;
  }
  midi.controller(keys, beat(t - 0.05), kChannel, kCcSustain, 0);

  // 2. The harpsichord with reverb: a broken-chord figure.
  t += 0.5;
  midi.controller(keys, beat(t - 0.25), kChannel, kCcPiano, 0);
  midi.controller(keys, beat(t - 0.25), kChannel, kCcHarpsi, 127);
  midi.controller(keys, beat(t - 0.25), kChannel, kCcReverb, 127);
  const int figure[] = {60, 64, 67, 72, 76, 72, 67, 64, 62, 65, 69, 74, 77, 74, 69, 65};
  int step = 0;
  for (int note : figure) {
    midi.noteOn(keys, beat(t), kChannel, note, step % 4 == 0 ? 105 : 75);
    midi.noteOff(keys, beat(t + 0.2), kChannel, note);
    t += 0.25;
    ++step;
  }

  // 3. Back to the piano, chorus on: a soft chord held by the pedal.
  t += 0.5;
  midi.controller(keys, beat(t - 0.25), kChannel, kCcHarpsi, 0);
  midi.controller(keys, beat(t - 0.25), kChannel, kCcPiano, 127);
  midi.controller(keys, beat(t - 0.25), kChannel, kCcChorus, 127);
  midi.controller(keys, beat(t - 0.1), kChannel, kCcSustain, 127);
  chord(t, 0.5, {36, 48, 55, 59, 64, 67, 71}, 60);
  midi.controller(keys, beat(t + 6.0), kChannel, kCcSustain, 0);

  std::string error;
  if (!midi.save(arg, error)) {
    std::fprintf(stderr, "make-piano-demo-midi: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
