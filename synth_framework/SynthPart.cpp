/*
 * Moves voice nodes between the instrument's shared free list and the part's own list of sounding
 * voices. A note-on takes a node from the free list, or steals one when that list is empty, then
 * fills in the voice and appends the node at the tail, so the list runs from oldest to newest.
 * Releasing a node reverses this: it is unlinked first and then pushed back. Stealing can reach
 * into another part's list through the instrument's part list.
 */
#include "SynthPart.h"

#include "NodeList.h"
#include "PartNode.h"
#include "SynthBase.h"

SynthPart::~SynthPart() {
  deleteVoiceNodes();
}

void SynthPart::prepareBlock(int, float*) {}

void SynthPart::mixVoices(float*, float*, float*, float*, int, bool) {}

void SynthPart::setSampleRate(float rate) {
  for (VoiceNode* node = firstNode; node != nullptr; node = node->next) {
    if (node->voice != nullptr) node->voice->setSampleRate(rate);
  }
}

void SynthPart::setSustain(int) {}

void SynthPart::noteOn(uint8_t noteChannel, uint8_t note, uint8_t velocity, int delta) {
  if (synth == nullptr) return;
  const SynthVelocity amplitude = velocityFor(velocity);
  bool stolen = false;
  VoiceNode* node = synth->popFreeNode();
  if (node == nullptr) {
    node = stealVoice();
    stolen = node != nullptr;
  }
  if (node == nullptr) return;
  SynthVoice* const voice = node->voice;
  if (voice == nullptr) {
    // The node is in no list at this point, so returning without this push would lose it to the
    // pool.
    synth->pushFreeNode(node);
    return;
  }
  voice->setChannel(noteChannel);
  voice->setNote(note);
  voice->setVelocity(amplitude);
  voice->setDelta(delta);
  voice->setReleased(false);
  voice->setReleaseDelta(0);
  voice->setPart(this);
  appendVoiceNode(node);
  voice->startNote(stolen);
}

void SynthPart::appendVoiceNode(VoiceNode* node) {
  node->next = nullptr;
  node->previous = lastNode;
  if (lastNode != nullptr) {
    lastNode->next = node;
  } else {
    firstNode = node;
  }
  lastNode = node;
}

void SynthPart::markChannelChange() {
  channelChangeMark = firstNode;
}

void SynthPart::unlinkVoiceNode(VoiceNode* node) {
  if (node == nullptr || firstNode == nullptr || lastNode == nullptr) return;
  // A node that is not linked into this list is left alone.
  if (node->previous == nullptr ? node != firstNode : node->previous->next != node) return;
  if (node->next == nullptr ? node != lastNode : node->next->previous != node) return;
  // Kept from before the relinking, because the last step compares the channel-change mark with
  // it. If the mark stood on a removed first node, it moves to the new first node, or to null when
  // the list is now empty. Removing a later node leaves firstNode, and so the mark, unchanged.
  VoiceNode* const oldFirst = firstNode;
  if (node->previous != nullptr) {
    node->previous->next = node->next;
  } else {
    firstNode = node->next;
  }
  if (node->next != nullptr) {
    node->next->previous = node->previous;
  } else {
    lastNode = node->previous;
  }
  node->previous = nullptr;
  node->next = nullptr;
  if (channelChangeMark == oldFirst) channelChangeMark = firstNode;
}

void SynthPart::releaseVoiceNode(VoiceNode*& node) {
  if (node == nullptr) return;
  // Read before unlinking, which clears the node's next pointer.
  VoiceNode* const following = node->next;
  unlinkVoiceNode(node);
  if (synth != nullptr) synth->pushFreeNode(node);
  node = following;
}

void SynthPart::stopVoice(uint8_t stopChannel, uint8_t note) {
  VoiceNode* node = findVoice(stopChannel, note, firstNode);
  releaseVoiceNode(node);
}

void SynthPart::deleteVoiceNodes() {
  deleteNodeList(firstNode);
  firstNode = nullptr;
  lastNode = nullptr;
  channelChangeMark = nullptr;
}

namespace {

// The node with the lowest level from `node` on; the earlier node wins ties.
VoiceNode* quietestFrom(VoiceNode* node, VoiceNode* candidate) {
  for (; node != nullptr; node = node->next) {
    if (candidate == nullptr || node->voice->getLevel() < candidate->voice->getLevel()) {
      candidate = node;
    }
  }
  return candidate;
}

}  // namespace

VoiceNode* SynthPart::stealVoice() {
  if (firstNode != nullptr) {
    VoiceNode* const candidate = quietestFrom(firstNode, nullptr);
    unlinkVoiceNode(candidate);
    return candidate;
  }
  if (synth == nullptr) return nullptr;
  VoiceNode* candidate = nullptr;
  SynthPart* owner = nullptr;
  for (PartNode* p = synth->getPartList(); p != nullptr; p = p->next) {
    if (p->part == nullptr) continue;
    // The search carries the best node so far from part to part, and only a strictly lower level
    // replaces it. With levels 0.5 and 0.2 in one part and 0.2 and 0.1 in the next, the 0.2 of the
    // first part holds until 0.1 beats it, and owner then becomes the second part.
    VoiceNode* const best = quietestFrom(p->part->firstNode, candidate);
    if (best != candidate) {
      candidate = best;
      owner = p->part;
    }
  }
  // Unlinking goes through the owning part, since its first, last and mark pointers may refer to
  // this node.
  if (owner != nullptr) owner->unlinkVoiceNode(candidate);
  return candidate;
}

VoiceNode* SynthPart::findVoice(uint8_t findChannel, uint8_t note, VoiceNode* start) {
  for (VoiceNode* node = start; node != nullptr; node = node->next) {
    if (node->voice->getNote() == note && node->voice->getChannel() == findChannel) return node;
  }
  return nullptr;
}
