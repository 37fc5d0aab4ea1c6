#include "MonoSynthParameters.h"

#include "KestrinXtproc.h"
#include "MonoSynthPlugin.h"

namespace {

using Row = vst2::Parameter<KestrinXtproc>;
using vst2::Display;

// Three-way parameters: position 0 below 0.33, 1 below 0.66, else 2.
constexpr vst2::Choices kNotePriorities{3, {0.33, 0.66}, {"Low", "High", "Last"}};
constexpr vst2::Choices kOctaves{3, {0.33, 0.66}, {"-1", "Normal", "+1"}};

int on(float v) {
  return vst2::kOffOn.position(v);
}

// A switch row: "Off"/"On", off by default.
constexpr Row onOff(const char* name, void (*apply)(KestrinXtproc&, float)) {
  return Row{.name = name,
             .defaultValue = 0.0f,
             .display = Display::kChoice,
             .choices = vst2::kOffOn,
             .apply = apply};
}

// Index order: the row of parameter i is kRows[i].
constexpr Row kRows[] = {
    {.name = "Level",
     .defaultValue = 0.8f,
     .apply = [](KestrinXtproc& e, float v) { e.setLevel(v); }},
    {.name = "Express",
     .defaultValue = 1.0f,
     .apply = [](KestrinXtproc& e, float v) { e.setExpression(v); }},
    {.name = "Effect",
     .defaultValue = 0.7f,
     .apply = [](KestrinXtproc& e, float v) { e.setEffectAmount(v); }},
    {.name = "Brillian",
     .defaultValue = 0.5f,
     .apply = [](KestrinXtproc& e, float v) { e.setBrilliance(v); }},
    {.name = "Portamen",
     .defaultValue = 0.2f,
     .apply = [](KestrinXtproc& e, float v) { e.setPortamentoRatio(v); }},
    // The vibrato and repeat period in seconds, 0.72 at 0 down to 0.12 at 1.
    {.name = "Vibr/Rpt",
     .defaultValue = 0.6f,
     .apply =
         [](KestrinXtproc& e, float v) {
           const float period = 0.12f + 0.6f * (1.0f - 6.0f * v / (5.0f * v + 1.0f));
           if (period > 0.0f) e.setVibratoRepeatSpeed(period);
         }},
    onOff("BendEff", [](KestrinXtproc& e, float v) { e.setPitchBendEffectSw(on(v)); }),
    onOff("WowEff", [](KestrinXtproc& e, float v) { e.setWowEffectSw(on(v)); }),
    onOff("GrowlEff", [](KestrinXtproc& e, float v) { e.setGrowlEffectSw(on(v)); }),
    onOff("BrillEff", [](KestrinXtproc& e, float v) { e.setBrillianceEffectSw(on(v)); }),
    onOff("VolEff", [](KestrinXtproc& e, float v) { e.setVolumeEffectSw(on(v)); }),
    onOff("VibrEff", [](KestrinXtproc& e, float v) { e.setVibratoEffectSw(on(v)); }),
    onOff("RepeatSw", [](KestrinXtproc& e, float v) { e.setRepeatSw(on(v)); }),
    onOff("PortamSw", [](KestrinXtproc& e, float v) { e.setPortamentoSw(on(v)); }),
    onOff("Legato", [](KestrinXtproc& e, float v) { e.setLegato(on(v)); }),
    {.name = "NotePrio",
     .label = "Note",
     .defaultValue = 1.0f,  // last note
     .display = Display::kChoice,
     .choices = kNotePriorities,
     .apply = [](KestrinXtproc& e, float v) { e.setNotePriority(kNotePriorities.position(v)); }},
    // The octave transpose has no name of its own: the host shows "Param16".
    {.label = "Octave",
     .defaultValue = 0.5f,  // no transpose
     .display = Display::kChoice,
     .choices = kOctaves,
     .apply =
         [](KestrinXtproc& e, float v) {
           static constexpr float kFactors[3] = {1.0f, 2.0f, 4.0f};
           e.setOctaveTranspose(kFactors[kOctaves.position(v)]);
         }},
    // Displayed by the plug-in: the name of the voice the bank and button
    // select.
    {.name = "Voice",
     .defaultValue = 0.0f,
     .display = Display::kOwn,
     .apply = [](KestrinXtproc& e, float v) { e.setVoice(MonoSynthPlugin::voiceFromValue(v)); }},
};
static_assert(std::size(kRows) == MonoSynthPlugin::kNumParams);

}  // namespace

constinit const vst2::ParameterTable<KestrinXtproc> kMonoSynthParameters{kRows, "Param%d", "."};
