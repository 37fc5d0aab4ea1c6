#pragma once

class SynthPart;

// Node of the singly linked part list; one per registered part.
struct PartNode {
  PartNode* next = nullptr;
  SynthPart* part = nullptr;
};
