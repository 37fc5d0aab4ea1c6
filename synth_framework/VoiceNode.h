#pragma once

class SynthVoice;

// List node of one registered voice. A node lives for the whole life of the
// instrument and is either in the free list (only `next` is walked there) or
// in exactly one part's doubly linked voice list.
struct VoiceNode {
  VoiceNode* previous = nullptr;
  VoiceNode* next = nullptr;
  SynthVoice* voice = nullptr;
};
