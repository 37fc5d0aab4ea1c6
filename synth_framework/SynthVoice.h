#pragma once

#include <cstdint>
#include <type_traits>

#include "BuildVariant.h"

class SynthBase;
class SynthPart;

// The organ keeps the raw MIDI velocity byte; the piano an amplitude 0 to 1
// that its part computes from the byte at note-on.
inline constexpr bool kSynthByteVelocity = kBuildVariant == BuildVariant::Dravik;
using SynthVelocity = std::conditional_t<kSynthByteVelocity, uint8_t, float>;

// One voice of a polyphonic instrument. Products derive their voice class from
// it, embed the voices in their plug-in object and register them with
// SynthBase::addVoices, which calls init(). The framework's lists hold nodes
// that point to voices, never the voices themselves.
//
// Sample-accurate timing. Both offsets count frames from the start of the
// block that is rendered next:
// - `delta`, the start offset, is written at note-on. The voice counts it
//   down one per rendered frame and starts the note when it reaches 0.
// - `releaseDelta`, the release offset, is written at note-off (together
//   with `released`). The voice counts it down one per rendered frame as
//   well and releases the note when it has reached 0, but never before the
//   note has started.
// A note-on and its note-off in the same block thus both take effect.
class SynthVoice {
 public:
  // Clears the note state and stores the owner.
  virtual void init(SynthBase* owner);

  // Renders one block into left/right: overwrites every frame of both buffers
  // when firstVoice is true and adds to them otherwise (also for the frames
  // before a delayed start). The pitch moves from startFrequency at the first
  // frame to endFrequency at the end of the block, both in cycles per sample.
  // voiceNumber counts the nodes of the part's list in this block, from 1.
  // Keeps `level` current (voice stealing compares it). Returns true once the
  // voice has finished sounding.
  virtual bool render(float* left, float* right, int frames, double startFrequency,
                      double endFrequency, SynthPart* part, int voiceNumber, bool firstVoice) = 0;

  virtual void setPart(SynthPart* value) { part = value; }
  virtual void setNote(uint8_t value) { note = value; }
  virtual void setChannel(uint8_t value) { channel = value; }
  virtual void setVelocity(SynthVelocity value) { velocity = value; }
  virtual void setDelta(int32_t value) { delta = value; }
  virtual void setReleased(bool value) { released = value ? 1 : 0; }
  virtual void setLevel(float value) { level = value; }
  virtual void setSampleRate(float) {}
  // Silences the voice at once (all notes off); products override it.
  virtual void stop() {}
  virtual uint8_t getNote() const { return note; }
  virtual uint8_t getChannel() const { return channel; }
  virtual SynthVelocity getVelocity() const { return velocity; }
  virtual bool isReleased() const { return released != 0; }
  virtual int32_t getDelta() const { return delta; }
  virtual float getLevel() const { return level; }
  virtual SynthBase* getSynth() const { return synth; }

  virtual void setReleaseDelta(int32_t value) { releaseDelta = value; }
  virtual int32_t getReleaseDelta() const { return releaseDelta; }
  // Called at every note-on, once the note's channel, note, velocity, offsets
  // and part are set and the voice is in the part's list. `stolen` is true
  // when the voice was taken from a note that was still sounding. A product
  // restarts its generator here, so that a stolen voice plays the new note
  // from its start instead of going on from the old note's state.
  virtual void startNote(bool /*stolen*/) {}

  SynthPart* getPart() const { return part; }

 protected:
  SynthVoice() = default;
  ~SynthVoice() = default;
  SynthVoice(const SynthVoice&) = delete;
  SynthVoice& operator=(const SynthVoice&) = delete;

  int32_t delta = 0;
  uint8_t note = 0;
  uint8_t channel = 0;
  uint8_t released = 0;
  SynthVelocity velocity = 0;
  float level = 0.0f;
  SynthPart* part = nullptr;
  SynthBase* synth = nullptr;
  int32_t releaseDelta = 0;
};
