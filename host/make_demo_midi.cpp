// Writes the demo phrase for the solo synthesizer as a Standard MIDI File.
//
//   make-demo-midi OUTPUT.mid
//
// About 14 seconds at 100 beats per minute, channel 1:
//   1. "Oboe" (voice 3 through controller 71), portamento and legato on:
//      a rising and falling line whose overlapping notes glide into each other.
//   2. Voice change to "Trumpet" (controller 71), portamento off: a short
//      detached figure.
//   3. Vibrato and wow effect switches on (controllers 25 and 21): one held
//      note swelled by channel pressure, then by the modulation wheel.

#include <cstdio>
#include <string>

#include "MidiWriter.h"

namespace {

constexpr int kTicks = 480;  // per quarter note
constexpr int kChannel = 0;

// Controllers the instrument maps.
constexpr int kCcModWheel = 1;
constexpr int kCcPortamento = 5;
constexpr int kCcLevel = 7;
constexpr int kCcWowSwitch = 21;
constexpr int kCcVibratoSwitch = 25;
constexpr int kCcPortamentoSwitch = 65;
constexpr int kCcLegato = 68;
constexpr int kCcEffectAmount = 70;
constexpr int kCcVoice = 71;  // 1..30 selects voice value - 1

}  // namespace

int main(int argc, char** argv) {
  const std::string arg = argc == 2 ? argv[1] : "";
  if (arg == "--help" || arg == "-h") {
    std::printf("usage: make-demo-midi OUTPUT.mid\n");
    return 0;
  }
  if (argc != 2 || arg.empty() || arg[0] == '-') {
    std::fprintf(stderr, "usage: make-demo-midi OUTPUT.mid\n");
    return 2;
  }
  qnl::host::MidiWriter midi(1, kTicks);
  const int conductor = midi.addTrack();
  const int solo = midi.addTrack();
  midi.trackName(conductor, 0, "Kestrin demo");
  midi.tempo(conductor, 0, 600000);  // 100 beats per minute
  midi.trackName(solo, 0, "Solo");

  const auto beat = [](double beats) { return static_cast<std::uint64_t>(beats * kTicks + 0.5); };

  // Set-up before the first note.
  midi.controller(solo, 0, kChannel, kCcLevel, 110);
  midi.controller(solo, 0, kChannel, kCcVoice, 3);  // voice 2, "Oboe"
  midi.controller(solo, 0, kChannel, kCcPortamentoSwitch, 127);
  midi.controller(solo, 0, kChannel, kCcPortamento, 40);
  midi.controller(solo, 0, kChannel, kCcLegato, 127);

  // 1. Gliding line: each note starts before the previous one ends.
  const int line[] = {55, 62, 67, 71, 74, 71, 67, 62};
  double t = 0.5;
  for (std::size_t i = 0; i < std::size(line); ++i) {
    const double length = i + 1 == std::size(line) ? 2.0 : 1.0;
    midi.noteOn(solo, beat(t), kChannel, line[i], 96);
    midi.noteOff(solo, beat(t + length + (i + 1 == std::size(line) ? 0.0 : 0.1)), kChannel,
                 line[i]);
    t += length;
  }

  // 2. Voice change and a detached figure without portamento.
  t += 0.5;
  midi.controller(solo, beat(t - 0.25), kChannel, kCcPortamentoSwitch, 0);
  midi.controller(solo, beat(t - 0.25), kChannel, kCcLegato, 0);
  midi.controller(solo, beat(t - 0.25), kChannel, kCcVoice, 9);  // voice 8, "Trumpet"
  const int figure[] = {67, 69, 71, 72, 74, 72, 71, 67};
  for (int note : figure) {
    midi.noteOn(solo, beat(t), kChannel, note, 110);
    midi.noteOff(solo, beat(t + 0.4), kChannel, note);
    t += 0.5;
  }

  // 3. Held note played by channel pressure, then by the modulation wheel.
  t += 0.5;
  midi.controller(solo, beat(t - 0.25), kChannel, kCcEffectAmount, 100);
  midi.controller(solo, beat(t - 0.25), kChannel, kCcVibratoSwitch, 127);
  midi.controller(solo, beat(t - 0.25), kChannel, kCcWowSwitch, 127);
  midi.noteOn(solo, beat(t), kChannel, 69, 100);
  const int steps = 32;
  for (int i = 0; i <= steps; ++i) {  // pressure swells and falls over four beats
    const double x = static_cast<double>(i) / steps;
    const int v = static_cast<int>(127.0 * (x < 0.5 ? 2.0 * x : 2.0 - 2.0 * x) + 0.5);
    midi.channelPressure(solo, beat(t + 4.0 * x), kChannel, v);
  }
  t += 4.0;
  for (int i = 0; i <= steps; ++i) {  // then the wheel rises over three beats
    const double x = static_cast<double>(i) / steps;
    midi.controller(solo, beat(t + 3.0 * x), kChannel, kCcModWheel,
                    static_cast<int>(127.0 * x + 0.5));
  }
  t += 3.0;
  midi.noteOff(solo, beat(t), kChannel, 69);
  midi.controller(solo, beat(t), kChannel, kCcModWheel, 0);

  std::string error;
  if (!midi.save(arg, error)) {
    std::fprintf(stderr, "make-demo-midi: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
