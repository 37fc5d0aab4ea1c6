/*
 * Turns MIDI messages into stereo sound by passing notes to parts and mixing the voices those
 * parts hold. Registration comes first: it wraps caller-owned voices and parts in list nodes, the
 * voices starting in a free list. MIDI messages then go to the parts on the matching channel,
 * where a note-off only marks voices and rendering later drops the finished ones. A render call
 * adopts the newest buffer set, splits the block into pieces that fit it, and sends each piece
 * through voices, parts and output. Both sides share the note table, the speed factor and a count
 * of frames known to be silent.
 */
#include "SynthBase.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "MidiEvents.h"
#include "NodeList.h"
#include "ToneTables.h"

namespace {

// A null buffer is ignored. frames must not be negative, since the cast to size_t would turn -1
// into an enormous length.
void zeroFrames(float* buffer, int frames) {
  if (buffer != nullptr) std::memset(buffer, 0, static_cast<std::size_t>(frames) * sizeof(float));
}

}  // namespace

SynthBase::SynthBase(audioMasterCallback audioMaster, int32_t numPrograms, int32_t numParams)
    : AudioEffectX(audioMaster, numPrograms, numParams) {
  // Gives the note table usable entries until setSampleRate() rebuilds it for another rate.
  buildNoteTable(44100.0f);
  // Buffers for the default block size from the start: a host that never
  // announces one renders without the render allocating.
  if (!reserveFrames(getBlockSize())) setConstructionFailed();
}

// Only the list nodes are deleted here. A PartNode merely points at its part, whose storage
// belongs to whoever called addParts().
SynthBase::~SynthBase() {
  deleteNodeList(partList);
  partList = nullptr;
  deleteFreeNodes();
}

// ---------------------------------------------------------------------------
// Registration and node pools

void SynthBase::addVoices(int count, SynthVoice* first, int stride) {
  if (first == nullptr) return;
  // The stride is in bytes, so the array may hold a derived type larger than SynthVoice: with a
  // stride of 200, the fourth voice lies at first + 600. Plain SynthVoice pointer arithmetic would
  // land inside the wrong object.
  auto* address = reinterpret_cast<unsigned char*>(first);
  for (int i = 0; i < count; ++i, address += stride) {
    // The node is already in the free list when it comes back, so its voice is null until the
    // assignment below; code walking that list checks for this.
    VoiceNode* const node = newVoiceNode();
    if (node == nullptr) {
      // The instrument cannot work with fewer voices than it was built with.
      setConstructionFailed();
      continue;
    }
    SynthVoice* const voice = reinterpret_cast<SynthVoice*>(address);
    node->voice = voice;
    voice->init(this);
  }
}

void SynthBase::addParts(int count, SynthPart* first, int stride) {
  if (first == nullptr || count <= 0) return;
  // Counts add up over several calls, while the indices given below start again at 0 in each call.
  partCount += count;
  auto* address = reinterpret_cast<unsigned char*>(first);
  for (int i = 0; i < count; ++i, address += stride) {
    PartNode* const node = newPartNode();
    if (node == nullptr) {
      // A missing part would leave the render with a part count that its
      // list does not hold.
      setConstructionFailed();
      continue;
    }
    SynthPart* const part = reinterpret_cast<SynthPart*>(address);
    node->part = part;
    // The back pointer and index are set before attach(), so that it runs on a part that already
    // knows both.
    part->synth = this;
    part->setIndex(static_cast<uint8_t>(i));
    part->attach();
  }
}

// Returns null when memory runs out instead of throwing; pushFreeNode() ignores the null, and the
// caller has to test for it.
VoiceNode* SynthBase::newVoiceNode() {
  VoiceNode* const node = new (std::nothrow) VoiceNode{};
  pushFreeNode(node);
  return node;
}

// Overwrites both links, so the node must already be out of any other list. The newest node goes
// to the front and is the next one popped.
void SynthBase::pushFreeNode(VoiceNode* node) {
  if (node == nullptr) return;
  node->previous = nullptr;
  node->next = freeList;
  if (freeList != nullptr) freeList->previous = node;
  freeList = node;
}

// Clears the node's links so that it can join another list, but leaves its voice attached. Returns
// null when no voice is free.
VoiceNode* SynthBase::popFreeNode() {
  VoiceNode* const node = freeList;
  if (node == nullptr) return nullptr;
  freeList = node->next;
  if (freeList != nullptr) freeList->previous = nullptr;
  node->previous = nullptr;
  node->next = nullptr;
  return node;
}

void SynthBase::deleteFreeNodes() {
  deleteNodeList(freeList);
  freeList = nullptr;
}

PartNode* SynthBase::newPartNode() {
  PartNode* const node = new (std::nothrow) PartNode{};
  pushPartNode(node);
  return node;
}

// Pushing at the front reverses the order of registration: parts 0, 1, 2 are walked as 2, 1, 0 by
// MIDI handling and rendering.
void SynthBase::pushPartNode(PartNode* node) {
  if (node == nullptr) return;
  node->next = partList;
  partList = node;
}

// If two parts carry the same index, the one registered last is found. Returns null when none
// matches.
SynthPart* SynthBase::findPart(uint8_t index) {
  for (PartNode* node = partList; node != nullptr; node = node->next) {
    if (node->part != nullptr && node->part->getIndex() == index) return node->part;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Note table and sample rate

void SynthBase::buildNoteTable(float sampleRate) {
  const long double rate = sampleRate;
  tone::forEachNoteFrequency<long double>(
      kLowestTableNote, kHighestTableNote, [this, rate](int n, long double hz) {
        noteTable[n - kLowestTableNote] = static_cast<double>(hz / rate);
      });
}

// Notes outside the table take its nearest end. The result is a fraction of the sample rate, as
// stored by buildNoteTable().
double SynthBase::getNoteFrequency(int note) const {
  if (note < kLowestTableNote) note = kLowestTableNote;
  if (note > kHighestTableNote) note = kHighestTableNote;
  return noteTable[note - kLowestTableNote];
}

void SynthBase::setSampleRate(float rate) {
  // Written as a negated comparison so that NaN is refused along with zero and negative rates;
  // isfinite() then refuses infinity.
  if (!(rate > 0.0f) || !std::isfinite(rate)) return;
  retune(rate);
  AudioEffectX::setSampleRate(rate);
}

void SynthBase::retune(float rate) {
  if (!(rate > 0.0f) || !std::isfinite(rate)) return;
  buildNoteTable(rate);
  // Voices in use are linked into a part's list instead of this one, so this loop does not reach
  // them; the parts are told of the rate separately.
  for (VoiceNode* node = freeList; node != nullptr; node = node->next) {
    if (node->voice != nullptr) node->voice->setSampleRate(rate);
  }
  for (PartNode* node = partList; node != nullptr; node = node->next) {
    if (node->part != nullptr) node->part->setSampleRate(rate);
  }
}

// ---------------------------------------------------------------------------
// MIDI

int32_t SynthBase::processEvents(VstEvents* events) {
  if (events == nullptr) return 0;
  for (const vst2::MidiMessage& m : vst2::MidiMessages(events)) processMidiMessage(m);
  return 1;
}

void SynthBase::processMidiMessage(const vst2::MidiMessage& m) {
  const uint8_t channel = m.channel();
  switch (m.kind()) {
    case vst2::kMidiNoteOff:
    case vst2::kMidiNoteOn:
      // MIDI lets a note-on with velocity 0 stand for a note-off, so both kinds share this branch
      // and isNoteOn() decides between them.
      if (m.isNoteOn()) {
        noteOn(channel, m.data1, m.data2, m.offset);
      } else {
        noteOff(channel, m.data1, m.data2, m.offset);
      }
      break;
    case vst2::kMidiController:
      if (m.data1 == 64) {
        for (PartNode* node = partList; node != nullptr; node = node->next) {
          if (node->part != nullptr && node->part->getChannel() == channel) {
            node->part->setSustain(m.data2);
          }
        }
      } else if (m.data1 >= 123) {
        allNotesOff(channel);
      }
      break;
    case vst2::kMidiPitchBend: {
      const float bend = vst2::pitchBend(m);
      for (PartNode* node = partList; node != nullptr; node = node->next) {
        if (node->part != nullptr && node->part->getChannel() == channel) {
          node->part->setPitchBend(bend);
        }
      }
      break;
    }
    default:
      break;
  }
}

// Each part on the channel whose range takes the key gets the note, so overlapping ranges layer.
// With low 72 and high 48, keys 0 to 47 and 73 to 127 play, and 48 to 72 stay silent.
void SynthBase::noteOn(uint8_t channel, uint8_t note, uint8_t velocity, int delta) {
  for (PartNode* node = partList; node != nullptr; node = node->next) {
    SynthPart* const part = node->part;
    if (part == nullptr || part->getChannel() != channel) continue;
    const uint8_t low = part->getLowKey();
    const uint8_t high = part->getHighKey();
    // A reversed range is a split: it leaves out the keys from high to low.
    const bool accepts = low <= high ? (note >= low && note <= high) : (note < high || note > low);
    if (accepts) part->noteOn(channel, note, velocity, delta);
  }
}

namespace {

void releaseFrom(SynthPart* part, uint8_t channel, uint8_t note, uint8_t velocity, int delta,
                 VoiceNode* start) {
  // Searching on from node->next finds every voice playing this note, not just the first. The
  // voices are only marked and keep their nodes, so they can sound on until their render() reports
  // that they have finished.
  for (VoiceNode* node = part->findVoice(channel, note, start); node != nullptr;
       node = part->findVoice(channel, note, node->next)) {
    SynthVoice* const voice = node->voice;
    voice->setReleased(true);
    if constexpr (kSynthByteVelocity) voice->setVelocity(velocity);
    voice->setReleaseDelta(delta);
  }
}

}  // namespace

// The key range is deliberately not consulted: a note begun before the range was changed must
// still receive its note-off.
void SynthBase::noteOff(uint8_t channel, uint8_t note, uint8_t velocity, int delta) {
  for (PartNode* node = partList; node != nullptr; node = node->next) {
    SynthPart* const part = node->part;
    if (part == nullptr) continue;
    if (part->getChannel() == channel) {
      releaseFrom(part, channel, note, velocity, delta, part->getFirstVoiceNode());
    }
    // Voices started before the part last changed its channel.
    if (part->getChannelChangeMark() != nullptr) {
      releaseFrom(part, channel, note, velocity, delta, part->getChannelChangeMark());
    }
  }
}

void SynthBase::allNotesOff(uint8_t channel) {
  for (PartNode* node = partList; node != nullptr; node = node->next) {
    SynthPart* const part = node->part;
    if (part == nullptr || part->getChannel() != channel) continue;
    VoiceNode* voiceNode = part->getFirstVoiceNode();
    // Voices stop at once, with no release stage. The loop has no step of its own and depends on
    // releaseVoiceNode() moving voiceNode on to the next node.
    while (voiceNode != nullptr) {
      voiceNode->voice->stop();
      part->releaseVoiceNode(voiceNode);
    }
  }
}

// ---------------------------------------------------------------------------
// Render buffers

float* SynthBase::allocateBuffer(std::size_t frames) {
  // The memory is uninitialised and must be returned with std::free, as the RenderBuffers
  // destructor does.
  return static_cast<float*>(std::malloc(frames * sizeof(float)));
}

SynthBase::RenderBuffers::~RenderBuffers() {
  std::free(partLeft);
  std::free(partRight);
  std::free(mixLeft);
  std::free(mixRight);
}

// Capacity only grows: after 1024 frames, a request for 512 changes nothing and returns true. A
// failed allocation returns false and leaves the earlier buffers and capacity in place, so a later
// call can try again.
bool SynthBase::reserveFrames(int frames) {
  buffers.collect();
  // Longer blocks need no larger buffers, because render() works through them in pieces.
  if (frames > kMaxReservedFrames) frames = kMaxReservedFrames;
  if (frames <= bufferCapacity.load(std::memory_order_relaxed)) return true;
  std::unique_ptr<RenderBuffers> next(new (std::nothrow) RenderBuffers);
  if (next == nullptr) return false;
  const auto count = static_cast<std::size_t>(frames);
  // All four allocations are tried before any is checked, so when one fails the destructor can
  // free the whole set; std::free accepts null.
  next->partLeft = allocateBuffer(count);
  next->partRight = allocateBuffer(count);
  next->mixLeft = allocateBuffer(count);
  next->mixRight = allocateBuffer(count);
  if (next->partLeft == nullptr || next->partRight == nullptr || next->mixLeft == nullptr ||
      next->mixRight == nullptr)
    return false;
  // A silent block skips zeroing buffers known to be silent; fresh storage
  // must therefore start silent.
  zeroFrames(next->partLeft, frames);
  zeroFrames(next->partRight, frames);
  zeroFrames(next->mixLeft, frames);
  zeroFrames(next->mixRight, frames);
  next->frames = frames;
  buffers.offer(std::move(next));
  bufferCapacity.store(frames, std::memory_order_relaxed);
  return true;
}

void SynthBase::setBlockSize(int32_t blockSize) {
  AudioEffectX::setBlockSize(blockSize);
  // The result can be ignored: if growing fails, render() goes on with the previous, smaller set.
  reserveFrames(blockSize);
}

void SynthBase::resume() {
  AudioEffectX::resume();
  reserveFrames(getBlockSize());
}

// ---------------------------------------------------------------------------
// Render

void SynthBase::process(float** /*inputs*/, float** outputs, int32_t sampleFrames) {
  render(outputs, sampleFrames, false);
}

void SynthBase::processReplacing(float** /*inputs*/, float** outputs, int32_t sampleFrames) {
  render(outputs, sampleFrames, true);
}

// Leaves the factor unchanged, so that voices get equal start and end frequencies unless a part's
// prepareBlock() alters it.
void SynthBase::updateSpeedFactor(int /*frames*/, float* /*speedFactor*/) {}

void SynthBase::processOutput(float* mixL, float* mixR, float* outLeft, float* outRight, int frames,
                              bool replacing) {
  if (mixL == nullptr || mixR == nullptr || outLeft == nullptr || outRight == nullptr) return;
  if (replacing) {
    for (int i = 0; i < frames; ++i) {
      outLeft[i] = mixL[i];
      outRight[i] = mixR[i];
    }
  } else {
    for (int i = 0; i < frames; ++i) {
      outLeft[i] += mixL[i];
      outRight[i] += mixR[i];
    }
  }
}

// Returns true if at least one voice rendered. On false the buffers have not been written, and the
// caller must see that they hold silence.
bool SynthBase::renderVoices(SynthPart* part, float* left, float* right, int frames,
                             float startSpeed, int lowestKey, int highestKey) {
  if (part == nullptr || part->getFirstVoiceNode() == nullptr) return false;
  // Reset before the loop, so that even if every voice turns out to be out of range, the caller
  // zeroes the buffers again.
  silentFrames = 0;
  bool firstVoice = true;
  int counter = 0;
  // Octave 3 is the untransposed one: octave 4 with semitone 2 gives 12 * 1 + 2 = 14.
  const int transpose =
      12 * (static_cast<int>(part->getOctave()) - 3) + static_cast<int>(part->getSemitone());
  // A bend that is not a finite number plays unbent.
  float bend = part->getPitchBend();
  if (!std::isfinite(bend)) bend = 0.0f;
  const double* const table = getNoteTable();
  VoiceNode* node = part->getFirstVoiceNode();
  while (node != nullptr) {
    ++counter;
    SynthVoice* const voice = node->voice;
    const int key = static_cast<int>(voice->getNote()) + transpose;
    // The bend below reads two entries either side of the key, so limits of 0 and 127 need a table
    // reaching from -2 to 129. Releasing the node also moves it on, hence the bare continue.
    if (key < lowestKey || key > highestKey) {
      part->releaseVoiceNode(node);
      continue;
    }
    const double b = bend;
    // Interpolates linearly in frequency towards the note two semitones away, which a full bend
    // reaches exactly. From 440 Hz, a bend of 0.5 gives half of 440 plus half of 493.88, about
    // 466.9 Hz; -0.5 mixes in 392 Hz and gives about 416 Hz.
    const double frequency = b > 0.0 ? (1.0 - b) * table[key] + b * table[key + 2]
                                     : (b + 1.0) * table[key] - b * table[key - 2];
    // The two frequencies belong to the start and end of the piece, so a changing speed can glide.
    // The buffers are not cleared beforehand; firstVoice tells the voice that nothing is there yet
    // to add to.
    const bool finished = voice->render(left, right, frames, frequency * startSpeed,
                                        frequency * speedFactor, part, counter, firstVoice);
    firstVoice = false;
    if (finished) {
      part->releaseVoiceNode(node);
    } else {
      node = node->next;
    }
  }
  return !firstVoice;
}

void SynthBase::render(float** outputs, int frames, bool replacing) {
  if (outputs == nullptr || frames <= 0) return;
  float* const outLeft = outputs[0];
  float* const outRight = outputs[1];
  if (outLeft == nullptr || outRight == nullptr) return;

  const RenderBuffers* const before = buffers.current();
  const RenderBuffers* const current = buffers.adopt();
  // New buffers hold nothing known to be silent yet.
  if (current != before) silentFrames = 0;
  if (current == nullptr) {
    // Nothing to mix into: the block is silent. Replacing outputs get
    // silence written; accumulating outputs keep what the host put there,
    // as adding silence would.
    if (replacing) {
      zeroFrames(outLeft, frames);
      zeroFrames(outRight, frames);
    }
    return;
  }
  for (int done = 0; done < frames;) {
    // With buffers of 256 frames, a block of 1000 is rendered as 256, 256, 256 and 232.
    const int piece = frames - done < current->frames ? frames - done : current->frames;
    renderPiece(*current, outLeft + done, outRight + done, piece, replacing);
    done += piece;
  }
}

void SynthBase::renderPiece(const RenderBuffers& b, float* outLeft, float* outRight, int frames,
                            bool replacing) {
  // Must be read before the update, since it is the speed at which the piece begins.
  const float startSpeed = speedFactor;
  updateSpeedFactor(frames, &speedFactor);

  // A lone part renders straight into the mix buffers, without prepareBlock() or mixVoices(), and
  // may use keys 0 to 127 instead of 24 to 108.
  if (partCount == 1) {
    SynthPart* const part = partList != nullptr ? partList->part : nullptr;
    // Zeroing is skipped while the silence already written is long enough: after 256 silent frames
    // a piece of 128 needs none, but one of 512 does.
    if (!renderVoices(part, b.mixLeft, b.mixRight, frames, startSpeed, 0, 127) &&
        frames > silentFrames) {
      zeroFrames(b.mixLeft, frames);
      zeroFrames(b.mixRight, frames);
      silentFrames = frames;
    }
  } else {
    bool firstPart = true;
    for (PartNode* node = partList; node != nullptr; node = node->next) {
      SynthPart* const part = node->part;
      if (part == nullptr) continue;
      part->prepareBlock(frames, &speedFactor);
      if (!renderVoices(part, b.partLeft, b.partRight, frames, startSpeed, 24, 108) &&
          frames > silentFrames) {
        zeroFrames(b.partLeft, frames);
        zeroFrames(b.partRight, frames);
        silentFrames = frames;
      }
      // The part buffers are reused by the next part, so each part is mixed before the loop goes
      // on. The mix buffers still hold the previous piece, which is why the first part is flagged.
      part->mixVoices(b.partLeft, b.partRight, b.mixLeft, b.mixRight, frames, firstPart);
      firstPart = false;
    }
  }

  processOutput(b.mixLeft, b.mixRight, outLeft, outRight, frames, replacing);
}
