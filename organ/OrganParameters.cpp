/*
 * Ties the organ's parameters and MIDI controllers to the engine. A parameter value from 0 to 1
 * goes to the apply function of its row, which converts it where needed and hands it to a setter
 * of a tone generator, a manual, the effects or the motor. Controller rows name a parameter index
 * instead of a setter, so a row's position in kRows is its identity. The functions keep no state
 * of their own; MotorLed is the one row without a function.
 */
#include "OrganParameters.h"

#include "OrganPlugin.h"

namespace {

using Row = vst2::Parameter<OrganPlugin>;
using Apply = void (*)(OrganPlugin&, float);
using vst2::Display;

// These are the part indices in registration order, the same numbers that OrganManual::attach()
// passes on as the manual kind, so the two have to agree.
constexpr int kUpper = 0;
constexpr int kLower = 1;
constexpr int kPedal = 2;

// A switch is on above 0.5 (0.5 itself is off).
constexpr bool on(float v) {
  // A value that is not a number compares false and so counts as off.
  return v > 0.5f;
}

// int(v x steps + 0.1), the product taken exactly, for v from 0 to 1.
constexpr int steps(float v, float count) {
  // The added 0.1 catches fractions that a float holds slightly too low: 5/6 times 6 is 4.9999999,
  // which would truncate to 4, but 5.0999999 gives 5. Steps above 0 therefore begin a tenth early,
  // and v = 1 gives count itself, so there are count + 1 results.
  return static_cast<int>(static_cast<double>(v) * static_cast<double>(count) +
                          static_cast<double>(0.1f));
}

constexpr vst2::Choices kLowerTabs{2, {0.5}, {"Drawbars", "Ensamble"}};
// steps(v, 4) turns the bounds 0.25, 0.5 and 0.75 into tabs 1, 2 and 3. The value 1 gives tab 4,
// which OrganNoteGenerator would play like 3, as full, since it tests only for tabs up to 2.
constexpr vst2::Choices kUpperTabs{
    4, {0.25, 0.5, 0.75}, {"Drawbars", "Trumpet", "Clarinet", "Full"}};

// Leaves display and choices at their defaults; the two preset tab rows need both and are
// therefore written out in full.
constexpr Row row(const char* name, float defaultValue, Apply apply) {
  return Row{.name = name, .defaultValue = defaultValue, .apply = apply};
}

// Apply is a plain function pointer with no room for a drawbar number, so the number is a template
// argument and each drawbar gets its own function. It counts from 0: Ldrawb1 is drawbar 0, the 8'
// in OrganNoteGenerator.
template <int kDrawbar>
void lowerDrawbar(OrganPlugin& p, float v) {
  p.tone(kLower).setLowerDrawbar(kDrawbar, v * 8.0f);
}
template <int kDrawbar>
void upperDrawbar(OrganPlugin& p, float v) {
  // The position is not rounded here: the factory digit '5' arrives as 0.626 and becomes 5.008,
  // and the default of Udrawb4, 2.2 / 3, becomes about 5.87.
  p.tone(kUpper).setUpperDrawbar(kDrawbar, v * 8.0f);
}

template <int kManual>
void midiChannel(OrganPlugin& p, float v) {
  // Channels count from 0 to 15. The defaults 0, 1/15 and 2/15 give 0, 1 and 2, so each manual
  // starts on a channel of its own.
  const auto channel = static_cast<uint8_t>(steps(v, 15.0f));
  // The control channel follows the upper manual; moving the lower or pedal channel leaves it
  // alone.
  if (kManual == kUpper) p.setControlChannel(channel);
  p.manual(kManual).setChannel(channel);
  // Notes started on the old channel still get their note-off there.
  p.manual(kManual).markChannelChange();
}
template <int kManual>
void semitones(OrganPlugin& p, float v) {
  p.manual(kManual).setSemitone(static_cast<uint8_t>(steps(v, 11.0f)));
}
// Seven settings, 0 to 6. The default 0.5 gives int(3.1) = 3, the middle one, with as many
// settings below it as above.
template <int kManual>
void octaves(OrganPlugin& p, float v) {
  p.manual(kManual).setOctave(static_cast<uint8_t>(steps(v, 6.0f)));
}
template <int kManual>
void lowKey(OrganPlugin& p, float v) {
  p.manual(kManual).setLowKey(static_cast<uint8_t>(steps(v, 127.0f)));
}
// The default 1 gives int(127.1) = 127, the highest MIDI note; with the low limit's default of 0
// the two span the full range.
template <int kManual>
void highKey(OrganPlugin& p, float v) {
  p.manual(kManual).setHighKey(static_cast<uint8_t>(steps(v, 127.0f)));
}

// Settings every manual takes, upper first.
template <class Call>
void allManuals(OrganPlugin& p, Call call) {
  for (int m : {kUpper, kLower, kPedal}) call(p.tone(m));
}

// Index order: the row of parameter i is kRows[i].
constexpr Row kRows[] = {
    row("Level", 0.5f, [](OrganPlugin& p, float v) { p.getEffects().setLevel(v); }),
    row("Expression", 1.0f, [](OrganPlugin& p, float v) { p.getEffects().setExpression(v); }),
    row("PedDecTime", 0.0f, [](OrganPlugin& p, float v) { p.tone(kPedal).setDecayTime(v); }),
    row("LowDecTime", 0.0f, [](OrganPlugin& p, float v) { p.tone(kLower).setDecayTime(v); }),
    row("UppDecTime", 0.0f, [](OrganPlugin& p, float v) { p.tone(kUpper).setDecayTime(v); }),
    row("PedalDrawbar", 1.0f, [](OrganPlugin& p, float v) { p.tone(kPedal).setPedalDrawbar(v); }),
    // The lower drawbars fall off as 1.4 / k from the third, the upper ones
    // as 2.2 / k from the fourth.
    row("Ldrawb1", 1.0f, lowerDrawbar<0>),
    row("Ldrawb2", 1.0f, lowerDrawbar<1>),
    row("Ldrawb3", 1.4f / 2.0f, lowerDrawbar<2>),
    row("Ldrawb4", 1.4f / 3.0f, lowerDrawbar<3>),
    row("Ldrawb5", 1.4f / 4.0f, lowerDrawbar<4>),
    row("Ldrawb6", 1.4f / 5.0f, lowerDrawbar<5>),
    row("Ldrawb7", 1.4f / 6.0f, lowerDrawbar<6>),
    row("Udrawb1", 1.0f, upperDrawbar<0>),
    row("Udrawb2", 1.0f, upperDrawbar<1>),
    row("Udrawb3", 1.0f, upperDrawbar<2>),
    row("Udrawb4", 2.2f / 3.0f, upperDrawbar<3>),
    row("Udrawb5", 2.2f / 4.0f, upperDrawbar<4>),
    row("Udrawb6", 2.2f / 5.0f, upperDrawbar<5>),
    row("Udrawb7", 2.2f / 6.0f, upperDrawbar<6>),
    row("Udrawb8", 2.2f / 7.0f, upperDrawbar<7>),
    row("Udrawb9", 2.2f / 8.0f, upperDrawbar<8>),
    {.name = "LowerPresetTabs",
     .display = Display::kChoice,
     .choices = kLowerTabs,
     .apply = [](OrganPlugin& p, float v) { p.tone(kLower).setLowerPresetTab(on(v) ? 1 : 0); }},
    {.name = "UpperPresetTabs",
     .display = Display::kChoice,
     .choices = kUpperTabs,
     .apply = [](OrganPlugin& p, float v) { p.tone(kUpper).setUpperPresetTab(steps(v, 4.0f)); }},
    row("Perc2ndHarmonicSw", 0.0f,
        [](OrganPlugin& p, float v) { p.tone(kUpper).setPerc2ndHarmonic(on(v)); }),
    row("Perc3rdHarmonicSw", 0.0f,
        [](OrganPlugin& p, float v) { p.tone(kUpper).setPerc3rdHarmonic(on(v)); }),
    row("PercFastDecaySw", 0.0f,
        [](OrganPlugin& p, float v) { p.tone(kUpper).setPercFastDecay(on(v)); }),
    row("PercSoftSw", 0.0f, [](OrganPlugin& p, float v) { p.tone(kUpper).setPercSoft(on(v)); }),
    row("VibratoNormalSw", 0.0f,
        [](OrganPlugin& p, float v) { p.getEffects().setVibratoNormal(on(v)); }),
    row("VibratoSmallSw", 0.0f,
        [](OrganPlugin& p, float v) { p.getEffects().setVibratoSmall(on(v)); }),
    row("VibratoChorusSw", 0.0f,
        [](OrganPlugin& p, float v) { p.getEffects().setVibratoChorus(on(v)); }),
    row("Reverb1Sw", 1.0f, [](OrganPlugin& p, float v) { p.getEffects().setReverb1(on(v)); }),
    row("Reverb2Sw", 0.0f, [](OrganPlugin& p, float v) { p.getEffects().setReverb2(on(v)); }),
    row("VolumeSoftSw", 0.0f, [](OrganPlugin& p, float v) { p.getEffects().setVolumeSoft(on(v)); }),
    row("BrillianceSw", 0.0f, [](OrganPlugin& p, float v) { p.getEffects().setBrilliance(on(v)); }),
    row("MotorSw", 1.0f, [](OrganPlugin& p, float v) { p.getMotor().setOn(on(v)); }),
    row("MotorLed", 1.0f, nullptr),
    row("UpperMidiChn", 0.0f, midiChannel<kUpper>),
    row("LowerMidiChn", 1.0f / 15.0f, midiChannel<kLower>),
    row("PedalMidiChn", 2.0f / 15.0f, midiChannel<kPedal>),
    row("UppStTranspose", 0.0f, semitones<kUpper>),
    row("LowStTranspose", 0.0f, semitones<kLower>),
    row("PedStTranspose", 0.0f, semitones<kPedal>),
    row("UppOctTranspose", 0.5f, octaves<kUpper>),
    row("LowOctTranspose", 0.5f, octaves<kLower>),
    row("PedOctTranspose", 0.5f, octaves<kPedal>),
    row("UppLoLimit", 0.0f, lowKey<kUpper>),
    row("LowLoLimit", 0.0f, lowKey<kLower>),
    row("PedLoLimit", 0.0f, lowKey<kPedal>),
    row("UppHiLimit", 1.0f, highKey<kUpper>),
    row("LowHiLimit", 1.0f, highKey<kLower>),
    row("PedHiLimit", 1.0f, highKey<kPedal>),
    row("Rotator", 0.0f, [](OrganPlugin& p, float v) { p.getEffects().setRotator(on(v)); }),
    row("RotSpeed", 0.0f, [](OrganPlugin& p, float v) { p.getEffects().setRotorSpeed(on(v)); }),
    row("Gain", 0.5f, [](OrganPlugin& p, float v) { p.getEffects().setRotaryOutput(v); }),
    row("CrossOvr", 0.48f, [](OrganPlugin& p, float v) { p.getEffects().setRotaryCrossOver(v); }),
    row("TreWidth", 0.7f, [](OrganPlugin& p, float v) { p.getEffects().setRotaryHiWidth(v); }),
    row("TreDepth", 0.7f, [](OrganPlugin& p, float v) { p.getEffects().setRotaryHiDepth(v); }),
    row("Treble", 0.67f, [](OrganPlugin& p, float v) { p.getEffects().setRotaryHiThrob(v); }),
    row("BasWidth", 0.7f, [](OrganPlugin& p, float v) { p.getEffects().setRotaryLoWidth(v); }),
    row("Velo", 0.5f, [](OrganPlugin& p, float v) { p.getEffects().setRotarySpeedAdj(v); }),
    row("Bass", 0.8f, [](OrganPlugin& p, float v) { p.getEffects().setRotaryLoThrob(v); }),
    row("Overdrive", 0.0f, [](OrganPlugin& p, float v) { p.getEffects().setOverdrive(on(v)); }),
    row("Saturation", 0.4f, [](OrganPlugin& p, float v) { p.getEffects().setSaturation(v); }),
    row("Tone", 0.5f, [](OrganPlugin& p, float v) { p.getEffects().setOverdriveTone(v); }),
    row("Gain ", 0.7f, [](OrganPlugin& p, float v) { p.getEffects().setOverdriveGain(v); }),
    row("HarmSw", 0.0f,
        [](OrganPlugin& p, float v) {
          // The outer lambda must capture nothing to convert to Apply; the inner one may hold v,
          // because allManuals takes any callable and runs it before returning. The switch picks
          // the wheel bank that OrganNoteGenerator reads when it reloads its settings.
          allManuals(p, [v](OrganToneGenerator& t) { t.setHarmSw(on(v)); });
        }),
    row("KeyClick", 0.0f,
        [](OrganPlugin& p, float v) {
          // A voice takes the click while it waits to start, so switching it changes the notes
          // that follow and not those already sounding.
          allManuals(p, [v](OrganToneGenerator& t) { t.setKeyClick(on(v)); });
        }),
    row("HarmLevl", 0.6f,
        [](OrganPlugin& p, float v) {
          allManuals(p, [v](OrganToneGenerator& t) { t.setHarmLevel(v); });
        }),
    row("KeyClkLv", 0.4f,
        [](OrganPlugin& p, float v) {
          // Like the switch, the level is read while a voice waits to start; it scales the click's
          // starting strength, which then decays.
          allManuals(p, [v](OrganToneGenerator& t) { t.setKeyClickLevel(v); });
        }),
};
// kRows takes its length from its initialisers, so this catches a row that is missing or too many,
// but not two rows in the wrong order. A row inserted early would shift the numbers used by
// kControllerRows and kOrganPresetSwitches, where 24 means Perc2ndHarmonicSw.
static_assert(sizeof kRows / sizeof kRows[0] == OrganPlugin::kNumParams);

using Controller = vst2::Controller<OrganPlugin>;
using vst2::Conversion;

// Controller 12, for example, moves parameter 13, Udrawb1. The conversion goes with the kind of
// parameter: kSwitch for on and off, kEighths for drawbars, kQuarters for the four upper tabs, the
// default for continuous values. No controller or parameter appears twice. Parameters 36 to 51,
// from MotorLed to the key limits, have no controller, and 64 is absent: sustain goes to
// OrganManual::setSustain() instead.
constexpr Controller kControllerRows[] = {
    {.number = 1, .parameter = 53, .conversion = Conversion::kSwitch},
    {.number = 7, .parameter = 0},
    {.number = 11, .parameter = 1},
    {.number = 12, .parameter = 13, .conversion = Conversion::kEighths},
    {.number = 13, .parameter = 14, .conversion = Conversion::kEighths},
    {.number = 14, .parameter = 15, .conversion = Conversion::kEighths},
    {.number = 15, .parameter = 16, .conversion = Conversion::kEighths},
    {.number = 16, .parameter = 17, .conversion = Conversion::kEighths},
    {.number = 17, .parameter = 18, .conversion = Conversion::kEighths},
    {.number = 18, .parameter = 19, .conversion = Conversion::kEighths},
    {.number = 19, .parameter = 20, .conversion = Conversion::kEighths},
    {.number = 20, .parameter = 21, .conversion = Conversion::kEighths},
    {.number = 21, .parameter = 22, .conversion = Conversion::kSwitch},
    {.number = 22, .parameter = 23, .conversion = Conversion::kQuarters},
    {.number = 23, .parameter = 6, .conversion = Conversion::kEighths},
    {.number = 24, .parameter = 7, .conversion = Conversion::kEighths},
    {.number = 25, .parameter = 8, .conversion = Conversion::kEighths},
    {.number = 26, .parameter = 9, .conversion = Conversion::kEighths},
    {.number = 27, .parameter = 10, .conversion = Conversion::kEighths},
    {.number = 28, .parameter = 11, .conversion = Conversion::kEighths},
    {.number = 29, .parameter = 12, .conversion = Conversion::kEighths},
    {.number = 30, .parameter = 28, .conversion = Conversion::kSwitch},
    {.number = 31, .parameter = 29, .conversion = Conversion::kSwitch},
    {.number = 32, .parameter = 30, .conversion = Conversion::kSwitch},
    {.number = 33, .parameter = 5, .conversion = Conversion::kEighths},
    {.number = 34, .parameter = 31, .conversion = Conversion::kSwitch},
    {.number = 35, .parameter = 32, .conversion = Conversion::kSwitch},
    {.number = 36, .parameter = 33, .conversion = Conversion::kSwitch},
    {.number = 37, .parameter = 34, .conversion = Conversion::kSwitch},
    {.number = 38, .parameter = 35, .conversion = Conversion::kSwitch},
    {.number = 39, .parameter = 66, .conversion = Conversion::kSwitch},
    {.number = 40, .parameter = 68},
    {.number = 41, .parameter = 52, .conversion = Conversion::kSwitch},
    {.number = 42, .parameter = 54},
    {.number = 43, .parameter = 55},
    {.number = 44, .parameter = 56},
    {.number = 45, .parameter = 57},
    {.number = 46, .parameter = 58},
    {.number = 47, .parameter = 59},
    // 48 and 49 cross over: 48 drives "Bass", 49 "Velo".
    {.number = 48, .parameter = 61},
    {.number = 49, .parameter = 60},
    {.number = 50, .parameter = 67, .conversion = Conversion::kSwitch},
    {.number = 51, .parameter = 69},
    {.number = 52, .parameter = 2},
    {.number = 53, .parameter = 3},
    {.number = 54, .parameter = 4},
    {.number = 68, .parameter = 27, .conversion = Conversion::kSwitch},
    {.number = 69, .parameter = 24, .conversion = Conversion::kSwitch},
    {.number = 70, .parameter = 25, .conversion = Conversion::kSwitch},
    {.number = 71, .parameter = 26, .conversion = Conversion::kSwitch},
    {.number = 72, .parameter = 62, .conversion = Conversion::kSwitch},
    {.number = 73, .parameter = 63},
    {.number = 74, .parameter = 64},
    {.number = 75, .parameter = 65},
};

}  // namespace

// constinit makes the compiler reject the table unless it can be initialised at compile time, so
// code that runs during static initialisation in another file finds it ready.
constinit const vst2::ParameterTable<OrganPlugin> kOrganParameters{kRows, "Dummy%d", "."};
constinit const vst2::ControllerMap<OrganPlugin> kOrganControllers{kControllerRows};
