/*
 * Reads XML in one forward pass by recursive descent and builds a tree of elements that own their
 * text. A single cursor moves over the input, and every parsing step either advances it or records
 * a failure, which ends the parse with a null root. Entities are decoded while text and attribute
 * values are copied, so the tree does not refer back to the input. File reading is separate: a
 * caller loads the bytes first and then passes them to the parser.
 */
#include "MiniXml.h"

#include <cstdio>
#include <cstdlib>

namespace qnl::xml {

// With a repeated attribute the first one wins. The view points into this element's storage, so it
// must not outlive the element or a change to its attributes.
std::optional<std::string_view> Element::attribute(std::string_view key) const {
  for (const auto& [k, v] : attributes)
    if (k == key) return std::string_view(v);
  return std::nullopt;
}

// Looks at direct children only, not deeper levels.
const Element* Element::child(std::string_view childName) const {
  for (const auto& c : children)
    if (c->name == childName) return c.get();
  return nullptr;
}

namespace {

class Parser {
 public:
  Parser(std::string_view text, std::string& error) : s_(text), error_(error) {}

  // After the root only white space, comments, processing instructions and a document type may
  // follow. skipMisc reports trouble through failed_, so that flag is tested before the position.
  std::unique_ptr<Element> document() {
    skipProlog();
    if (failed_) return nullptr;
    if (!peek('<')) return fail("no root element");
    auto root = element(0);
    if (!root) return nullptr;
    skipMisc();
    if (failed_) return nullptr;
    if (pos_ != s_.size()) return fail("text after the root element");
    return root;
  }

 private:
  // Only the first failure sets the message; later calls leave it alone. The null result lets
  // callers that return an element write "return fail(...)".
  std::unique_ptr<Element> fail(const std::string& what) {
    if (!failed_) {
      // Line number of the failure, for the message.
      std::size_t line = 1;
      for (std::size_t i = 0; i < pos_ && i < s_.size(); ++i) line += s_[i] == '\n';
      error_ = what + " (line " + std::to_string(line) + ")";
    }
    failed_ = true;
    return nullptr;
  }

  bool peek(char c) const { return pos_ < s_.size() && s_[pos_] == c; }
  // substr throws when pos_ is past the end, so every step must keep pos_ no greater than the size
  // of s_.
  bool startsWith(std::string_view t) const { return s_.substr(pos_, t.size()) == t; }
  static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  // ASCII only: any other byte ends the name. A digit or '-' is accepted as the first character
  // too.
  static bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '.' || c == ':';
  }
  void skipSpace() {
    while (pos_ < s_.size() && isSpace(s_[pos_])) ++pos_;
  }

  bool skipPast(std::string_view end) {
    const std::size_t at = s_.find(end, pos_);
    if (at == std::string_view::npos) {
      // Moves to the end of the input, so the error for an unterminated comment names the last
      // line and not the line where it began.
      pos_ = s_.size();
      return false;
    }
    pos_ = at + end.size();
    return true;
  }

  // Comments, processing instructions and the document type line.
  bool skipMiscOne() {
    if (startsWith("<!--")) {
      // Returns true even on failure, meaning that something was recognised; callers have to look
      // at failed_ as well.
      if (!skipPast("-->")) fail("unterminated comment");
      return true;
    }
    if (startsWith("<?")) {
      if (!skipPast("?>")) fail("unterminated processing instruction");
      return true;
    }
    if (startsWith("<!DOCTYPE")) {
      if (!skipPast(">")) fail("unterminated document type");
      return true;
    }
    return false;
  }
  void skipMisc() {
    for (;;) {
      skipSpace();
      if (failed_ || !skipMiscOne()) return;
    }
  }
  void skipProlog() {
    // Skips a UTF-8 byte order mark, which would otherwise hide the first '<'.
    if (startsWith("\xEF\xBB\xBF")) pos_ += 3;
    skipMisc();
  }

  std::string name() {
    const std::size_t start = pos_;
    while (pos_ < s_.size() && isNameChar(s_[pos_])) ++pos_;
    return std::string(s_.substr(start, pos_ - start));
  }

  // Appends the decoded character data of s_[from, to) to out.
  bool decode(std::size_t from, std::size_t to, std::string& out) {
    for (std::size_t i = from; i < to; ++i) {
      const char c = s_[i];
      if (c != '&') {
        out += c;
        continue;
      }
      const std::size_t semi = s_.find(';', i);
      // The ';' must lie inside the range being decoded and within 12 characters of the '&', so a
      // lone '&' is an error instead of matching a ';' far away.
      if (semi == std::string_view::npos || semi >= to || semi - i > 12) {
        // Moves the cursor back to the '&' so that fail counts lines up to the entity itself.
        pos_ = i;
        fail("bad entity");
        return false;
      }
      const std::string_view ent = s_.substr(i + 1, semi - i - 1);
      if (ent == "lt") {
        out += '<';
      } else if (ent == "gt") {
        out += '>';
      } else if (ent == "amp") {
        out += '&';
      } else if (ent == "quot") {
        out += '"';
      } else if (ent == "apos") {
        out += '\'';
      } else if (!ent.empty() && ent[0] == '#') {
        const std::string num(ent.substr(1));
        char* end = nullptr;
        // For "&#x41;" num is "x41", the digits after the x are read in base 16, and cp is 65, the
        // letter A. Without the x the base is 10.
        const long cp = (!num.empty() && (num[0] == 'x' || num[0] == 'X'))
                            ? std::strtol(num.c_str() + 1, &end, 16)
                            : std::strtol(num.c_str(), &end, 10);
        if (num.empty() || end == nullptr || *end != '\0' || cp <= 0 || cp > 0x10FFFF) {
          pos_ = i;
          fail("bad character reference");
          return false;
        }
        appendUtf8(out, static_cast<unsigned long>(cp));
      } else {
        pos_ = i;
        fail("unknown entity");
        return false;
      }
      // Continues at the ';', which the loop's increment then steps over.
      i = semi;
    }
    return true;
  }

  // Splits the code point into groups of six bits behind a lead byte. For example, 0xE9 is below
  // 0x800 and becomes 0xC3 0xA9. decode has already limited cp to 1 through 0x10FFFF.
  static void appendUtf8(std::string& out, unsigned long cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // Must be called with the cursor on '<'. On success the cursor is just past the element's end.
  std::unique_ptr<Element> element(int depth) {
    // The root has depth 0, so 64 nested levels are accepted and the next is refused before
    // recursion goes further.
    if (depth >= kMaxDepth) return fail("elements nested too deeply");
    if (++nodes_ > kMaxNodes) return fail("too many elements");
    ++pos_;  // '<'
    auto e = std::make_unique<Element>();
    e->name = name();
    if (e->name.empty()) return fail("element without a name");
    for (;;) {
      skipSpace();
      if (pos_ >= s_.size()) return fail("unterminated start tag");
      if (startsWith("/>")) {
        pos_ += 2;
        return e;
      }
      if (peek('>')) {
        ++pos_;
        break;
      }
      std::string key = name();
      if (key.empty()) return fail("bad attribute");
      skipSpace();
      if (!peek('=')) return fail("attribute without a value");
      ++pos_;
      skipSpace();
      if (!peek('"') && !peek('\'')) return fail("attribute value without quotes");
      // The value runs to the same kind of quote that opened it, so the other kind may appear
      // inside.
      const char quote = s_[pos_++];
      const std::size_t end = s_.find(quote, pos_);
      if (end == std::string_view::npos) return fail("unterminated attribute value");
      std::string value;
      if (!decode(pos_, end, value)) return nullptr;
      pos_ = end + 1;
      e->attributes.emplace_back(std::move(key), std::move(value));
    }
    // Content.
    for (;;) {
      if (pos_ >= s_.size()) return fail("element <" + e->name + "> is not closed");
      // The longer markers have to be tested before the plain '<' below, which would take an end
      // tag or a comment for a child element.
      if (startsWith("</")) {
        pos_ += 2;
        const std::string closing = name();
        skipSpace();
        if (closing != e->name || !peek('>')) return fail("mismatched end tag </" + closing + ">");
        ++pos_;
        return e;
      }
      if (startsWith("<!--") || startsWith("<?")) {
        skipMiscOne();
        if (failed_) return nullptr;
        continue;
      }
      if (startsWith("<![CDATA[")) return fail("CDATA sections are not read");
      if (peek('<')) {
        auto c = element(depth + 1);
        if (!c) return nullptr;
        e->children.push_back(std::move(c));
        continue;
      }
      // Text around children is joined: "a<b/>c" leaves "ac" in text. If no '<' remains, the rest
      // is consumed and the next round reports the element as not closed.
      const std::size_t end = s_.find('<', pos_);
      const std::size_t stop = end == std::string_view::npos ? s_.size() : end;
      if (!decode(pos_, stop, e->text)) return nullptr;
      pos_ = stop;
    }
  }

  // A view, so the caller's text must stay alive while the parser runs.
  std::string_view s_;
  std::string& error_;
  std::size_t pos_ = 0;
  // Counts elements over the whole document, not per level.
  std::size_t nodes_ = 0;
  bool failed_ = false;
};

}  // namespace

// The error string is written only on failure, so callers should judge by the returned pointer.
std::unique_ptr<Element> parse(std::string_view text, std::string& error) {
  Parser p(text, error);
  return p.document();
}

bool readFile(const std::string& path, std::string& out, std::size_t maxBytes, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    error = "cannot open '" + path + "'";
    return false;
  }
  // Cleared only after the file opens; a failed open leaves out as it was, while a later failure
  // can leave part of the file in it.
  out.clear();
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // Checked before appending, so out never grows past maxBytes; a file of exactly that size is
    // accepted.
    if (out.size() + n > maxBytes) {
      std::fclose(f);
      error = "'" + path + "' is larger than " + std::to_string(maxBytes) + " bytes";
      return false;
    }
    out.append(buf, n);
  }
  // fread returns 0 both at the end of the file and on an error. ferror tells them apart and must
  // be asked before the file is closed.
  const bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) {
    error = "cannot read '" + path + "'";
    return false;
  }
  return true;
}

}  // namespace qnl::xml
