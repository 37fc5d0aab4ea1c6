#pragma once

// A small XML reader for the bundle's property list and the view's layout
// file: elements with attributes, child elements and text. Comments, the XML
// declaration and a document type line are skipped; the five predefined
// entities and numeric character references are decoded. No namespaces, no
// CDATA. Input is bounded (kMaxDepth levels of nesting, kMaxNodes elements),
// so a hostile file cannot exhaust the stack or memory.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qnl::xml {

struct Element {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<std::unique_ptr<Element>> children;
  std::string text;  // character data directly inside, concatenated

  // The attribute's value, or nullopt.
  std::optional<std::string_view> attribute(std::string_view key) const;
  // First child of this name, or null.
  const Element* child(std::string_view childName) const;
};

inline constexpr int kMaxDepth = 64;
inline constexpr std::size_t kMaxNodes = 100000;

// The root element, or null with a one-line `error`.
std::unique_ptr<Element> parse(std::string_view text, std::string& error);

// Reads a whole file (at most maxBytes) into `out`.
bool readFile(const std::string& path, std::string& out, std::size_t maxBytes, std::string& error);

}  // namespace qnl::xml
