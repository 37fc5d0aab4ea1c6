#pragma once

// Deletes every node of a list linked through `next`, from `node` on.
template <class Node>
void deleteNodeList(Node* node) {
  while (node != nullptr) {
    Node* const following = node->next;
    delete node;
    node = following;
  }
}
