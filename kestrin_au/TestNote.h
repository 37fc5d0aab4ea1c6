#pragma once

// The KestrinAU note: the instrument's single note, which holds the solo
// engine. At the start of every render slice it reads the instrument's
// global parameters and calls each engine setter whose value changed; then
// it applies the note and controller events the MIDI handlers posted, and
// adds one slice of the voice to the output buffers.
//
// Threads: the MIDI handlers and the on-screen keys post engine events from
// any thread (post* below, lock-free); only the render thread touches the
// engine. The bank flag and button index are atomics: the instrument writes
// them from its parameter and controller handlers, the poll on the render
// thread.

#include <atomic>
#include <cstdint>
#include <memory>

#include "AUInstrumentBase.h"
#include "EventQueue.h"
#include "KestrinXtproc.h"

class TestNote : public SynthNote {
 public:
  // Engine calls made by the poll, for the tests' recorder.
  enum class PollCall : std::uint8_t {
    SampleRate,
    Voice,
    Level,
    Expression,
    EffectAmount,
    Brilliance,
    PortamentoRatio,
    VibratoRepeatSpeed,
    RepeatSw,
    PortamentoSw,
    PitchBendEffectSw,
    WowEffectSw,
    GrowlEffectSw,
    BrillianceEffectSw,
    VolumeEffectSw,
    VibratoEffectSw,
    Legato,
    NotePriority,
    OctaveTranspose,
  };
  struct PollRecorder {
    static constexpr int kCapacity = 64;
    PollCall call[kCapacity] = {};
    float value[kCapacity] = {};
    int count = 0;
  };

  static constexpr std::size_t kEventQueueSize = 512;

  TestNote();
  ~TestNote() override;

  OSStatus Render(UInt32 frames, AudioBufferList& buffers) override;
  void Attack(const MusicDeviceNoteParams& /*params*/) override {}
  Float32 Amplitude() override { return 0.0f; }
  // Marks every cache as not yet given to the engine.
  virtual void initParameters();

  // The poll (render thread).
  void updateParameters();

  // Allocates the buffer that takes the engine's second output when the host
  // renders into one buffer; false when it cannot be allocated. Called by
  // the instrument's Initialize, never during a render.
  bool prepare(UInt32 maxFrames);

  // Render thread: applies the posted engine events. Render does this
  // itself; the instrument calls it for slices in which the note does not
  // render (before the first note, after all sound off), so the engine hears
  // its controllers and the queue never fills up.
  void applyPendingEvents() { applyEvents(); }

  // While no render runs (the instrument's cleanup): applies the posted
  // events, then ends every note at once and lets the sustain pedal go, so
  // nothing held or queued sounds on in the next session. Allocates nothing
  // and takes no lock.
  void silence();

  // Engine events from the MIDI handlers and on-screen keys (any thread).
  void postNoteOn(UInt8 note, UInt8 velocity, UInt32 frame);
  void postNoteOff(UInt8 note, UInt32 frame);
  void postAllNoteOff();
  void postPitchBender(float value);
  void postAftertouch(float value);
  void postModulationWheel(float value);
  void postSustain(bool on);

  std::atomic<int> bankFlag{0};
  std::atomic<int> buttonIndex{0};

  // Tests: records the poll's engine calls (render thread; null to stop).
  void setPollRecorder(PollRecorder* recorder) { recorder_ = recorder; }
  const KestrinXtproc& engine() const { return engine_; }

  // A switch, choice or selector value as an int: truncation toward zero,
  // with values beyond the int range clamped first and not-a-number as 0.
  static int truncateValue(float v);
  // The vibrato/repeat speed in Hz that the poll hands on as the period
  // 1 / speed: the value itself from 1 on (also above the published maximum
  // of 10, the LFO running periods shorter than a sample as one sample);
  // lower values (0, negative, not a number) give the minimum, an infinite
  // one the maximum.
  static float usableSpeed(float v);

 private:
  enum class EventType : std::uint8_t {
    NoteOn,
    NoteOff,
    AllNoteOff,
    PitchBender,
    Aftertouch,
    ModulationWheel,
    Sustain
  };
  struct EngineEvent {
    EventType type;
    std::uint8_t note;
    std::uint8_t velocity;
    std::int32_t frame;
    float value;
  };

  void post(const EngineEvent& e);
  void applyEvents();
  void record(PollCall call, float value);
  bool floatChanged(float cache, float value) const;

  KestrinXtproc engine_;
  // Last values given to the engine (-1: not yet).
  float sampleRateCache = -1.0f;
  float expressionCache = -1.0f;
  float effectAmountCache = -1.0f;
  float brillianceCache = -1.0f;
  float portamentoCache = -1.0f;
  float vibratoRepeatSpeedCache = -1.0f;
  float levelCache = -1.0f;
  int voiceCache = -1;
  int repeatSwCache = -1;
  int portamentoSwCache = -1;
  int bendEffectSwCache = -1;
  int wowEffectSwCache = -1;
  int growlEffectSwCache = -1;
  int brillianceEffectSwCache = -1;
  int volumeEffectSwCache = -1;
  int vibratoEffectSwCache = -1;
  int legatoCache = -1;
  int notePriorityCache = -1;
  int octaveTransposeCache = -1;

  rt::EventQueue<EngineEvent> events_{kEventQueueSize};
  std::unique_ptr<float[]> secondOutput_;
  UInt32 secondOutputFrames_ = 0;
  PollRecorder* recorder_ = nullptr;
};
