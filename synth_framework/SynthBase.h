#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "AudioEffectX.h"
#include "MidiEvents.h"
#include "ObjectExchange.h"
#include "PartNode.h"
#include "SynthPart.h"
#include "SynthVoice.h"
#include "VoiceNode.h"

// Base of the polyphonic instruments: a pool of voices with a free list, the
// list of parts, the note-frequency table, MIDI parsing and note routing, and
// the block render with its product hooks.
//
// The product embeds its voices and parts as members and registers them with
// addParts and addVoices in its constructor; the framework owns only the list
// nodes and its four render buffers. A node that cannot be allocated marks
// the object with setConstructionFailed(), so the instrument does not open.
//
// Render buffers are sized whenever the host announces the block size
// (setBlockSize) or resumes, on the host's thread, and reach the render at
// the top of its next block; the buffers they replace are freed by a later
// announcement, never while the render may still use them, so the host may
// announce a size while another thread renders. The render itself never
// allocates: a block longer than the buffers is rendered in pieces of their
// length. The constructor sizes them for the default block size (without the
// memory, the object is marked as failed to construct). Products that
// override setBlockSize or resume call the versions here.
//
// Threads: the lists are walked by processEvents and the render on the audio
// thread. Products hand their user-interface thread's note and part changes
// over to that thread before calling in here.
class SynthBase : public AudioEffectX {
 public:
  static constexpr int kNoteTableSize = 127;
  // The render reads the table from note -2 to note 129 (keys 0 to 127 with a
  // bend of up to two semitones either way); the notes beyond 0..126 follow
  // the same formula.
  static constexpr int kLowestTableNote = -2;
  static constexpr int kHighestTableNote = 129;
  // Block sizes announced beyond this are sized up to it only; a longer block
  // is rendered in pieces.
  static constexpr int kMaxReservedFrames = 1 << 16;

  SynthBase(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams);
  ~SynthBase() override;

  // ---- Audio thread ---------------------------------------------------------
  void process(float** inputs, float** outputs, int32_t sampleFrames) override;
  void processReplacing(float** inputs, float** outputs, int32_t sampleFrames) override;
  // Notes, sustain, pitch bend and all-notes-off of the coming block, routed
  // to the parts by channel.
  int32_t processEvents(VstEvents* events) override;
  // One message of processEvents; products that walk the list themselves
  // hand each message here.
  void processMidiMessage(const vst2::MidiMessage& message);
  // What setSampleRate does to the note table, voices and parts, without
  // storing the rate as the host's: for products that take the host's rate
  // on the user-interface thread and retune on the audio thread.
  void retune(float sampleRate);
  // Note routing, from processEvents and from products' on-screen keys once
  // they have reached the audio thread.
  virtual void noteOn(uint8_t channel, uint8_t note, uint8_t velocity, int delta);
  virtual void noteOff(uint8_t channel, uint8_t note, uint8_t velocity, int delta);
  virtual void allNotesOff(uint8_t channel);
  virtual void render(float** outputs, int frames, bool replacing);
  // Product hooks, called once per block: the first before anything else,
  // the second at the end with the mix to write into the host's outputs. The
  // default output writes the mix: over the outputs when replacing, added to
  // them otherwise.
  virtual void updateSpeedFactor(int frames, float* speedFactor);
  virtual void processOutput(float* mixLeft, float* mixRight, float* outLeft, float* outRight,
                             int frames, bool replacing);

  // ---- User-interface thread ------------------------------------------------
  // Ignores rates that are not positive and finite. Rebuilds the note table
  // and tells every voice and part.
  void setSampleRate(float sampleRate) override;
  // Both size the render buffers for the host's block size.
  void setBlockSize(int32_t blockSize) override;
  void resume() override;
  virtual void buildNoteTable(float sampleRate);
  // Sizes the four render buffers for blocks of up to `frames` frames ahead
  // of the render (never shrinks them); the render takes them at its next
  // block. Not on the audio thread. Returns false when the allocation
  // failed; the render then keeps the buffers it has.
  bool reserveFrames(int frames);
  // Storage of one render buffer, released with free(). Returns null when
  // the memory is not available; the contents need not be initialised (the
  // caller zeroes them). An override returns this one's result or null.
  virtual float* allocateBuffer(std::size_t frames);

  // ---- Construction ---------------------------------------------------------
  // Registers count voices, `stride` bytes apart from `first`.
  virtual void addVoices(int count, SynthVoice* first, int stride);
  // Registers count parts, `stride` bytes apart from `first`; part i gets
  // index i. The part list visits the last registered part first.
  virtual void addParts(int count, SynthPart* first, int stride);

  // ---- Any thread -----------------------------------------------------------
  // Queries; the part list is fixed once constructed, the rest is the audio
  // thread's state and only a snapshot elsewhere.
  virtual SynthPart* findPart(uint8_t index);
  // Frequency of a note in cycles per sample, for notes -2 to 129 (clamped).
  double getNoteFrequency(int note) const;
  // The table of notes 0 to 126; indices -2, -1 and 127 to 129 are valid too.
  const double* getNoteTable() const { return noteTable - kLowestTableNote; }
  float getSpeedFactor() const { return speedFactor; }
  int getPartCount() const { return partCount; }
  // The frames the render takes in one piece from its next block on.
  int getBufferCapacity() const { return bufferCapacity.load(std::memory_order_relaxed); }
  PartNode* getPartList() const { return partList; }
  VoiceNode* getFreeList() const { return freeList; }

 protected:
  // Node allocation, during construction: one node onto the free list or the
  // part list. Null when the memory is not available.
  virtual VoiceNode* newVoiceNode();
  virtual PartNode* newPartNode();

  // The pools, audio thread (construction and destruction aside): parts take
  // their voices' nodes from the free list and give them back.
  void pushFreeNode(VoiceNode* node);
  VoiceNode* popFreeNode();
  void deleteFreeNodes();
  void pushPartNode(PartNode* node);

 private:
  friend class SynthPart;

  // The four buffers of one size, zeroed at first.
  struct RenderBuffers {
    float* partLeft = nullptr;
    float* partRight = nullptr;
    float* mixLeft = nullptr;
    float* mixRight = nullptr;
    int frames = 0;
    ~RenderBuffers();
  };

  // One piece of a block, at most the buffers' length.
  void renderPiece(const RenderBuffers& buffers, float* outLeft, float* outRight, int frames,
                   bool replacing);
  // The voice loop of one part into left/right. Returns true when at least
  // one voice rendered.
  bool renderVoices(SynthPart* part, float* left, float* right, int frames, float startSpeed,
                    int lowestKey, int highestKey);

  VoiceNode* freeList = nullptr;
  PartNode* partList = nullptr;
  // Entries for notes -2 to 129; entry n + 2 is note n.
  double noteTable[kHighestTableNote - kLowestTableNote + 1] = {};
  rt::ObjectExchange<RenderBuffers> buffers;
  std::atomic<int> bufferCapacity{0};
  int partCount = 0;
  // Leading frames of the voice buffers known to be silent: a silent block
  // zeroes them only as far as this falls short of its length.
  int silentFrames = 0;
  float speedFactor = 1.0f;
};
