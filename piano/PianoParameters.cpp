/*
 * Ties each parameter index to a name, a default and a small function that forwards the value to
 * the tone generator, the output section or the part. The rows are positional, so their order has
 * to match the Param enum: index 9 is kChorus and kRows[9] is the Chorus row. Swapping two rows
 * without their enumerators would still compile, but drive the wrong controls. Switch rows go
 * through switchOn, so 0.5 gives setChorusOn(false) and 0.51 gives true; the other rows forward
 * the value unchanged.
 */
#include "PianoParameters.h"

#include "PianoEffects.h"
#include "PianoPart.h"
#include "PianoToneGenerator.h"

namespace piano {
namespace {

using Row = vst2::Parameter<Sound>;

// Index order: the row of parameter i is kRows[i]. Every value shows as a
// number.
constexpr Row kRows[kNumParams] = {
    {.name = "Piano",
     .defaultValue = 1.0f,
     .apply = [](Sound& s, float v) { s.tones.setPiano(switchOn(v)); }},
    {.name = "PianoPP", .apply = [](Sound& s, float v) { s.tones.setPianoPP(switchOn(v)); }},
    {.name = "Harpsi", .apply = [](Sound& s, float v) { s.tones.setHarpsi(switchOn(v)); }},
    {.name = "HarpsiPP", .apply = [](Sound& s, float v) { s.tones.setHarpsiPP(switchOn(v)); }},
    {.name = "Lute", .apply = [](Sound& s, float v) { s.tones.setLute(switchOn(v)); }},
    {.name = "OrganMod", .apply = [](Sound& s, float v) { s.tones.setOrganMod(switchOn(v)); }},
    {.name = "Accenter", .apply = [](Sound& s, float v) { s.tones.setAccenter(switchOn(v)); }},
    {.name = "Vol",
     .defaultValue = 0.7f,
     .apply = [](Sound& s, float v) { s.effects.setVolume(v); }},
    {.name = "Bass",
     .defaultValue = 0.5f,
     .apply = [](Sound& s, float v) { s.effects.setBass(v); }},
    {.name = "Chorus", .apply = [](Sound& s, float v) { s.effects.setChorusOn(switchOn(v)); }},
    {.name = "ChSpeed",
     .defaultValue = 0.6f,
     .apply = [](Sound& s, float v) { s.effects.setChorusSpeed(v); }},
    {.name = "ChDepth",
     .defaultValue = 0.6f,
     .apply = [](Sound& s, float v) { s.effects.setChorusDepth(v); }},
    {.name = "Phaser", .apply = [](Sound& s, float v) { s.effects.setPhaserOn(switchOn(v)); }},
    {.name = "PhSpeed",
     .defaultValue = 0.3f,
     .apply = [](Sound& s, float v) { s.effects.setPhaserSpeed(v); }},
    {.name = "PhDepth",
     .defaultValue = 0.7f,
     .apply = [](Sound& s, float v) { s.effects.setPhaserDepth(v); }},
    {.name = "Reverb", .apply = [](Sound& s, float v) { s.effects.setReverbOn(switchOn(v)); }},
    {.name = "RevDepth",
     .defaultValue = 0.5f,
     .apply = [](Sound& s, float v) { s.effects.setReverbDepth(v); }},
    {.name = "RevSize",
     .defaultValue = 0.5f,
     .apply = [](Sound& s, float v) { s.effects.setReverbSize(v); }},
    {.name = "RevFilter",
     .defaultValue = 0.5f,
     .apply = [](Sound& s, float v) { s.effects.setReverbFilter(v); }},
    {.name = "VelOff", .apply = [](Sound& s, float v) { s.part.setVelocityOffset(v); }},
    {.name = "VelySens",
     .defaultValue = 1.0f,
     .apply = [](Sound& s, float v) { s.part.setVelocitySensitivity(v); }},
};

}  // namespace

// constinit makes the compiler reject a table that needs run-time initialisation, so static
// objects elsewhere can read it at any point of start-up. The extern declaration in the header
// gives this const object external linkage.
constinit const vst2::ParameterTable<Sound> kParameters{kRows, "Dummy%d", "."};

}  // namespace piano
