#pragma once

#include <cstdint>

#include "SynthVoice.h"
#include "VoiceNode.h"

class SynthBase;

// The piano's parts turn the MIDI velocity into an amplitude with an offset
// and a sensitivity; the organ's parts pass the byte on and have neither
// (nor their accessors).
template <bool kVelocityCurve>
class SynthPartVelocity;

template <>
class SynthPartVelocity<false> {
 protected:
  ~SynthPartVelocity() = default;
  SynthVelocity velocityFor(uint8_t velocity) const { return velocity; }
};

template <>
class SynthPartVelocity<true> {
 public:
  virtual float getVelocityOffset() const { return velocityOffset; }
  virtual float getVelocitySensitivity() const { return velocitySensitivity; }
  virtual void setVelocityOffset(float value) { velocityOffset = value; }
  virtual void setVelocitySensitivity(float value) { velocitySensitivity = value; }

 protected:
  ~SynthPartVelocity() = default;
  // Amplitude 0 to 1: velocity / 127 x sensitivity + offset, clamped; a
  // result that is not a number gives 0. Velocities above 127 count as 127.
  float velocityFor(uint8_t velocity) const {
    const float v = static_cast<float>(velocity > 127 ? 127 : velocity);
    const float a = v * velocitySensitivity * 0.007874016f + velocityOffset;
    if (a > 1.0f) return 1.0f;
    if (!(a >= 0.0f)) return 0.0f;
    return a;
  }

  // The product sets both before the first note; these start values give
  // velocity / 127 until it does.
  float velocityOffset = 0.0f;
  float velocitySensitivity = 1.0f;
};

// A part: a MIDI channel with a key range, transposes and a pitch bend, and
// the doubly linked list of the voices sounding on it, oldest first. Products
// derive their part class from it, embed the parts in the plug-in object and
// register them with SynthBase::addParts.
class SynthPart : public SynthPartVelocity<!kSynthByteVelocity> {
 public:
  SynthPart() = default;
  // Deletes the nodes still in this part's list (the voices are untouched).
  ~SynthPart();
  SynthPart(const SynthPart&) = delete;
  SynthPart& operator=(const SynthPart&) = delete;

  // Render hooks of the several-part path; both do nothing here.
  virtual void prepareBlock(int frames, float* speedFactor);
  // Must overwrite the mix buffers when firstPart is true and add to them
  // otherwise.
  virtual void mixVoices(float* partLeft, float* partRight, float* mixLeft, float* mixRight,
                         int frames, bool firstPart);
  // Called by SynthBase::addParts once the index is set.
  virtual void attach() {}

  virtual uint8_t getChannel() const { return channel; }
  virtual uint8_t getSemitone() const { return semitone; }
  virtual uint8_t getOctave() const { return octave; }
  virtual uint8_t getLowKey() const { return lowKey; }
  virtual uint8_t getHighKey() const { return highKey; }
  virtual uint8_t getIndex() const { return index; }
  virtual float getPitchBend() const { return pitchBend; }
  virtual void setChannel(uint8_t value) { channel = value; }
  virtual void setSemitone(uint8_t value) { semitone = value; }
  virtual void setOctave(uint8_t value) { octave = value; }
  virtual void setLowKey(uint8_t value) { lowKey = value; }
  virtual void setHighKey(uint8_t value) { highKey = value; }
  virtual void setIndex(uint8_t value) { index = value; }
  virtual void setPitchBend(float value) { pitchBend = value; }

  // Tells every voice in this part's list; products also tell their own
  // generators.
  virtual void setSampleRate(float rate);
  // Controller 64 on the part's channel; products decide what holding means.
  virtual void setSustain(int value);

  // Takes a free voice, or steals the quietest one, and starts the note on it
  // as the newest voice of this part.
  virtual void noteOn(uint8_t channel, uint8_t note, uint8_t velocity, int delta);
  // Remembers the first node so that voices started before a channel change
  // still receive their note-off on the old channel.
  virtual void markChannelChange();
  // Unlinks the node, returns it to the free list and advances `node` to the
  // node that followed it. Does nothing for a null node.
  virtual void releaseVoiceNode(VoiceNode*& node);
  // Returns the first voice of that channel and note to the free list at once.
  virtual void stopVoice(uint8_t channel, uint8_t note);
  virtual void deleteVoiceNodes();
  virtual void unlinkVoiceNode(VoiceNode* node);
  // The quietest voice, unlinked: among this part's voices when it has any,
  // else among all parts' voices; the older voice wins a tie.
  virtual VoiceNode* stealVoice();
  virtual VoiceNode* findVoice(uint8_t channel, uint8_t note, VoiceNode* start);

  SynthBase* getSynthBase() const { return synth; }
  VoiceNode* getFirstVoiceNode() const { return firstNode; }
  VoiceNode* getLastVoiceNode() const { return lastNode; }
  VoiceNode* getChannelChangeMark() const { return channelChangeMark; }

 private:
  friend class SynthBase;

  void appendVoiceNode(VoiceNode* node);

  SynthBase* synth = nullptr;
  VoiceNode* firstNode = nullptr;
  VoiceNode* lastNode = nullptr;
  VoiceNode* channelChangeMark = nullptr;
  uint8_t index = 0;
  uint8_t channel = 0;
  uint8_t semitone = 0;
  uint8_t octave = 3;
  uint8_t lowKey = 0;
  uint8_t highKey = 127;
  float pitchBend = 0.0f;
};
