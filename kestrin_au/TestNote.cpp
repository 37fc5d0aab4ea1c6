#include "TestNote.h"

#include <climits>
#include <cmath>
#include <new>

#include "KestrinParameters.h"

TestNote::TestNote() {
  initParameters();
}

TestNote::~TestNote() = default;

void TestNote::initParameters() {
  sampleRateCache = expressionCache = effectAmountCache = brillianceCache = portamentoCache =
      vibratoRepeatSpeedCache = levelCache = -1.0f;
  voiceCache = repeatSwCache = portamentoSwCache = bendEffectSwCache = wowEffectSwCache =
      growlEffectSwCache = brillianceEffectSwCache = volumeEffectSwCache = vibratoEffectSwCache =
          legatoCache = notePriorityCache = octaveTransposeCache = -1;
}

int TestNote::truncateValue(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.0f) return INT_MAX;  // the largest float below 2^31
  if (v <= -2147483648.0f) return INT_MIN;
  return static_cast<int>(v);
}

float TestNote::usableSpeed(float v) {
  if (!(v >= kestrin_au::kMinimumValue_VibratoRepeatSpeed))
    return kestrin_au::kMinimumValue_VibratoRepeatSpeed;
  // A period of 0 would leave the LFO nothing to count.
  if (std::isinf(v)) return kestrin_au::kMaximumValue_VibratoRepeatSpeed;
  return v;
}

bool TestNote::prepare(UInt32 maxFrames) {
  if (maxFrames <= secondOutputFrames_) return true;
  auto buffer = std::unique_ptr<float[]>(new (std::nothrow) float[maxFrames]);
  if (!buffer) return false;
  secondOutput_ = std::move(buffer);
  secondOutputFrames_ = maxFrames;
  return true;
}

void TestNote::record(PollCall call, float value) {
  if (recorder_ == nullptr || recorder_->count >= PollRecorder::kCapacity) return;
  recorder_->call[recorder_->count] = call;
  recorder_->value[recorder_->count] = value;
  ++recorder_->count;
}

bool TestNote::floatChanged(float cache, float value) const {
  return value != cache || cache == -1.0f || std::isnan(cache);
}

void TestNote::updateParameters() {
  using namespace kestrin_au;
  if (GetGroup() == nullptr) return;

  const auto sr = static_cast<float>(SampleRate());
  if (floatChanged(sampleRateCache, sr)) {
    sampleRateCache = sr;
    engine_.setSAMPLERATEparams(sr);
    record(PollCall::SampleRate, sr);
  }

  const int bank = truncateValue(GetGlobalParameter(kParam_BankSelector)) >= 1 ? 1 : 0;
  bankFlag.store(bank, std::memory_order_relaxed);
  int button = buttonIndex.load(std::memory_order_relaxed);
  for (int k = 0; k < kNumVoiceSelectors; ++k) {
    const float v = GetGlobalParameter(kParam_FirstVoiceSelector + k);
    if (v != 0.0f && v == v) button = k;
  }
  if (button < 0 || button >= kNumVoiceSelectors) button = 0;
  buttonIndex.store(button, std::memory_order_relaxed);
  const int voice = bank * kNumVoiceSelectors + button;
  if (voice != voiceCache) {
    voiceCache = voice;
    engine_.setVoice(voice);
    record(PollCall::Voice, static_cast<float>(voice));
  }

  const auto continuous = [this](float& cache, AudioUnitParameterID id, PollCall call,
                                 void (KestrinXtproc::*setter)(float)) {
    const float v = GetGlobalParameter(id);
    if (!floatChanged(cache, v)) return;
    cache = v;
    (engine_.*setter)(v);
    record(call, v);
  };
  continuous(levelCache, kParam_Level, PollCall::Level, &KestrinXtproc::setLevel);
  continuous(expressionCache, kParam_Expression, PollCall::Expression,
             &KestrinXtproc::setExpression);
  continuous(effectAmountCache, kParam_EffectAmount, PollCall::EffectAmount,
             &KestrinXtproc::setEffectAmount);
  continuous(brillianceCache, kParam_Brilliance, PollCall::Brilliance,
             &KestrinXtproc::setBrilliance);
  continuous(portamentoCache, kParam_PortamentoRate, PollCall::PortamentoRatio,
             &KestrinXtproc::setPortamentoRatio);
  {
    const float speed = usableSpeed(GetGlobalParameter(kParam_VibratoRepeatSpeed));
    if (floatChanged(vibratoRepeatSpeedCache, speed)) {
      vibratoRepeatSpeedCache = speed;
      const float period = 1.0f / speed;
      engine_.setVibratoRepeatSpeed(period);
      record(PollCall::VibratoRepeatSpeed, period);
    }
  }

  const auto choice = [this](int& cache, AudioUnitParameterID id, PollCall call,
                             void (KestrinXtproc::*setter)(int)) {
    const int v = truncateValue(GetGlobalParameter(id));
    if (v == cache) return;
    cache = v;
    (engine_.*setter)(v);
    record(call, static_cast<float>(v));
  };
  choice(repeatSwCache, kParam_RepeatSwitch, PollCall::RepeatSw, &KestrinXtproc::setRepeatSw);
  choice(portamentoSwCache, kParam_PortamentoSwitch, PollCall::PortamentoSw,
         &KestrinXtproc::setPortamentoSw);
  choice(bendEffectSwCache, kParam_BendEffect, PollCall::PitchBendEffectSw,
         &KestrinXtproc::setPitchBendEffectSw);
  choice(wowEffectSwCache, kParam_WowEffect, PollCall::WowEffectSw, &KestrinXtproc::setWowEffectSw);
  choice(growlEffectSwCache, kParam_GrowlEffect, PollCall::GrowlEffectSw,
         &KestrinXtproc::setGrowlEffectSw);
  choice(brillianceEffectSwCache, kParam_BrillianceEffect, PollCall::BrillianceEffectSw,
         &KestrinXtproc::setBrillianceEffectSw);
  choice(volumeEffectSwCache, kParam_VolumeEffect, PollCall::VolumeEffectSw,
         &KestrinXtproc::setVolumeEffectSw);
  choice(vibratoEffectSwCache, kParam_VibratoEffect, PollCall::VibratoEffectSw,
         &KestrinXtproc::setVibratoEffectSw);
  choice(legatoCache, kParam_Legato, PollCall::Legato, &KestrinXtproc::setLegato);
  choice(notePriorityCache, kParam_NotePriority, PollCall::NotePriority,
         &KestrinXtproc::setNotePriority);

  const int octave = truncateValue(GetGlobalParameter(kParam_KeyboardOctaveTranspose));
  if (octave != octaveTransposeCache) {
    octaveTransposeCache = octave;
    static constexpr float kFactors[3] = {1.0f, 2.0f, 4.0f};
    if (octave >= 0 && octave <= 2) {
      engine_.setOctaveTranspose(kFactors[octave]);
      record(PollCall::OctaveTranspose, kFactors[octave]);
    }
  }
}

void TestNote::post(const EngineEvent& e) {
  events_.push(e);  // a full queue is answered in the render (applyEvents)
}

void TestNote::postNoteOn(UInt8 note, UInt8 velocity, UInt32 frame) {
  const auto f = static_cast<std::int32_t>(frame > 0x7FFFFFFFu ? 0x7FFFFFFFu : frame);
  post({EventType::NoteOn, note, velocity, f, 0.0f});
}

void TestNote::postNoteOff(UInt8 note, UInt32 frame) {
  const auto f = static_cast<std::int32_t>(frame > 0x7FFFFFFFu ? 0x7FFFFFFFu : frame);
  post({EventType::NoteOff, note, 0, f, 0.0f});
}

void TestNote::postAllNoteOff() {
  post({EventType::AllNoteOff, 0, 0, 0, 0.0f});
}

void TestNote::postPitchBender(float value) {
  post({EventType::PitchBender, 0, 0, 0, value});
}

void TestNote::postAftertouch(float value) {
  post({EventType::Aftertouch, 0, 0, 0, value});
}

void TestNote::postModulationWheel(float value) {
  post({EventType::ModulationWheel, 0, 0, 0, value});
}

void TestNote::postSustain(bool on) {
  post({EventType::Sustain, 0, 0, 0, on ? 1.0f : 0.0f});
}

void TestNote::applyEvents() {
  events_.drain([this](const EngineEvent& e) {
    switch (e.type) {
      case EventType::NoteOn:
        engine_.noteOn(e.note, e.velocity, e.frame);
        break;
      case EventType::NoteOff:
        engine_.noteOff(e.note, e.frame);
        break;
      case EventType::AllNoteOff:
        engine_.allNoteOff();
        break;
      case EventType::PitchBender:
        engine_.setPitchBender(e.value);
        break;
      case EventType::Aftertouch:
        engine_.setAftertouch(e.value);
        break;
      case EventType::ModulationWheel:
        engine_.setModulationWheel(e.value);
        break;
      case EventType::Sustain:
        engine_.setSustain(e.value != 0.0f);
        break;
    }
  });
  // An event was lost (a note-off, perhaps): release everything rather
  // than leave a note hanging.
  if (events_.takeOverflow()) engine_.allNoteOff();
}

void TestNote::silence() {
  applyEvents();
  engine_.allNoteOff();
  engine_.setSustain(false);
}

OSStatus TestNote::Render(UInt32 frames, AudioBufferList& buffers) {
  if (buffers.mNumberBuffers > 2) return -1;
  if (buffers.mNumberBuffers == 0) return noErr;  // nowhere to write
  auto* left = static_cast<float*>(buffers.mBuffers[0].mData);
  float* right =
      buffers.mNumberBuffers == 2 ? static_cast<float*>(buffers.mBuffers[1].mData) : nullptr;

  updateParameters();
  applyEvents();

  if (right != nullptr) {
    engine_.doProcess(left, right, static_cast<int>(frames), 0);
    return noErr;
  }
  // One buffer: the engine's second output goes to the note's own buffer,
  // cleared for each piece because the engine adds to it.
  UInt32 done = 0;
  while (done < frames && secondOutputFrames_ > 0) {
    const UInt32 n = frames - done < secondOutputFrames_ ? frames - done : secondOutputFrames_;
    for (UInt32 i = 0; i < n; ++i) secondOutput_[i] = 0.0f;
    engine_.doProcess(left + done, secondOutput_.get(), static_cast<int>(n), 0);
    done += n;
  }
  return noErr;
}
