// Reading an XML document into the tree: a small parser of our own, for the page has no XML library.
#include "tools/data/xml_tree.h"

#include <cctype>
#include <string_view>

#include "tools/common/tool_error.h"

namespace quillmere {

namespace {

// Thrown by fail with the reason alone; readXmlFile catches it and adds the file name and the line
// the parser had reached.
struct Broken {
  std::string why;
};

// The XML that Tiled writes: a declaration, comments, elements with quoted attributes, character data
// with the predefined and numeric references, CDATA sections. A document type declaration (and with it
// every entity of its own) is refused, so no document can expand beyond its own size.
class Parser {
public:
  explicit Parser(std::string_view text) : text_(text) {
    // A UTF-8 byte order mark is stepped over directly; it holds no newline, so the line count is
    // unaffected.
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
  }

  // Comments and declarations may stand on both sides of the root, hence misc before and after it.
  // Whatever then remains, such as a second root element, is an error.
  std::unique_ptr<XmlElement> document() {
    misc();
    if (!startsWith("<") || startsWith("</")) fail("no root element");
    auto root = element(1);
    misc();
    if (at_ != text_.size()) fail("text after the root element");
    return root;
  }
  int line() const { return line_; }

private:
  [[noreturn]] static void fail(std::string why) { throw Broken{std::move(why)}; }

  // At the end of the text the substring is empty and nothing matches. Past the end substr would
  // throw std::out_of_range, so at_ must never exceed the size.
  bool startsWith(std::string_view s) const { return text_.substr(at_, s.size()) == s; }
  // Newlines are counted only here, so any step that may cross one has to go through it. The
  // caller guarantees that n characters remain.
  void advance(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      if (text_[at_ + i] == '\n') ++line_;
    }
    at_ += n;
  }
  void skipPast(std::string_view end, const char* unclosed) {
    const std::size_t found = text_.find(end, at_);
    // The position has not moved yet, so the line reported is where the construct opens, not the
    // end of the file.
    if (found == std::string_view::npos) fail(unclosed);
    advance(found + end.size() - at_);
  }
  void spaces() {
    while (at_ < text_.size() && isSpace(text_[at_])) advance(1);
  }
  static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
  static bool isNameChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) || c == '_' || c == ':' || c == '-' || c == '.' || u >= 0x80;
  }

  // Comments, processing instructions and white space, where they may stand outside elements.
  void misc() {
    for (;;) {
      spaces();
      if (startsWith("<!--")) {
        skipPast("-->", "a comment that is never closed");
      } else if (startsWith("<?")) {
        skipPast("?>", "a declaration that is never closed");
      } else if (startsWith("<!DOCTYPE")) {
        fail("a document type declaration, which these files never have");
      } else {
        return;
      }
    }
  }

  std::string name() {
    const std::size_t start = at_;
    while (at_ < text_.size() && isNameChar(text_[at_])) ++at_;
    // The emptiness test comes first, so text_[start] is not read at the end of the text. Digits,
    // '-' and '.' may continue a name but not begin one.
    if (at_ == start || std::isdigit(static_cast<unsigned char>(text_[start])) || text_[start] == '-' ||
        text_[start] == '.') {
      fail("a name expected");
    }
    return std::string(text_.substr(start, at_ - start));
  }

  // Writes one to four bytes by the size of the code: 0x20AC takes the three-byte branch and
  // becomes E2 82 AC. Zero, surrogates and values above 0x10FFFF are refused.
  static void appendUtf8(std::string& out, unsigned long code) {
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      fail("a character reference to no character");
    if (code < 0x80) {
      out += char(code);
    } else if (code < 0x800) {
      out += char(0xC0 | (code >> 6));
      out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += char(0xE0 | (code >> 12));
      out += char(0x80 | ((code >> 6) & 0x3F));
      out += char(0x80 | (code & 0x3F));
    } else {
      out += char(0xF0 | (code >> 18));
      out += char(0x80 | ((code >> 12) & 0x3F));
      out += char(0x80 | ((code >> 6) & 0x3F));
      out += char(0x80 | (code & 0x3F));
    }
  }

  // After '&': one reference, appended to `out`.
  void reference(std::string& out) {
    const std::size_t end = text_.find(';', at_);
    // The length limit also keeps the number below from overflowing: at most nine decimal digits
    // or eight hexadecimal ones fit, and both stay within 32 bits.
    if (end == std::string_view::npos || end - at_ > 10) fail("a reference that is never closed");
    const std::string_view ref = text_.substr(at_, end - at_);
    static const std::pair<std::string_view, char> Predefined[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    bool known = false;
    for (const auto& [entity, c] : Predefined) {
      if (ref == entity) {
        out += c;
        known = true;
      }
    }
    if (!known) {
      const bool hex = ref.size() > 2 && ref[0] == '#' && ref[1] == 'x';
      const std::string_view digits = ref.substr(hex ? 2 : 1);
      if (ref.empty() || ref[0] != '#' || digits.empty()) fail("a reference to an undefined entity");
      unsigned long code = 0;
      for (char c : digits) {
        const int value = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : hex && std::isxdigit(static_cast<unsigned char>(c))
                              ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                              : -1;
        if (value < 0) fail("a character reference that is not a number");
        // For "#x41" the code goes 0, 4, then 4 * 16 + 65 - 64 = 65, the letter A.
        code = code * (hex ? 16 : 10) + unsigned(value);
      }
      appendUtf8(out, code);
    }
    at_ = end + 1;
  }

  std::string attributeValue() {
    if (at_ == text_.size() || (text_[at_] != '"' && text_[at_] != '\''))
      fail("an attribute value without quotes");
    const char quote = text_[at_];
    advance(1);
    std::string value;
    for (;;) {
      if (at_ == text_.size()) fail("an attribute value that is never closed");
      const char c = text_[at_];
      if (c == quote) break;
      if (c == '<') fail("a '<' inside an attribute value");
      advance(1);
      // The '&' is already consumed, as reference expects. What it appends bypasses the white
      // space rule, so "&#10;" puts a real newline into the value while a literal one becomes a
      // space.
      if (c == '&') {
        reference(value);
      } else {
        value += isSpace(c) ? ' ' : c;  // white space in a value reads as one space each, as XML says
      }
    }
    advance(1);
    return value;
  }

  // Expects the position on '<'. It and content call each other, one depth further for each child,
  // so the limit bounds the recursion on the stack.
  std::unique_ptr<XmlElement> element(int depth) {
    if (depth > NestingLimit) fail("elements nested too deeply");
    advance(1);  // '<'
    auto element = std::make_unique<XmlElement>();
    element->name = name();
    for (;;) {
      const std::size_t before = at_;
      spaces();
      if (startsWith("/>")) {
        advance(2);
        return element;
      }
      if (startsWith(">")) {
        advance(1);
        break;
      }
      // Without white space since the last name or value no attribute may start, so a="1"b="2" is
      // refused here.
      if (at_ == before) fail("a malformed start tag");
      std::string key = name();
      spaces();
      if (!startsWith("=")) fail("an attribute without a value");
      advance(1);
      spaces();
      // emplace leaves an existing key alone and returns false, which is how a duplicate is
      // noticed.
      if (!element->attributes.emplace(std::move(key), attributeValue()).second)
        fail("an attribute given twice");
    }
    content(*element, depth);
    return element;
  }

  // Reads up to and including the parent's end tag. Text around children is joined and its place
  // among them is lost: "a<b/>c" gives the text "ac" and one child. The longer openings must be
  // tested before the bare '<', or they would be taken for child elements.
  void content(XmlElement& parent, int depth) {
    for (;;) {
      if (at_ == text_.size()) fail("an element that is never closed");
      if (startsWith("</")) {
        advance(2);
        if (name() != parent.name) fail("an end tag that does not match its start tag");
        spaces();
        if (!startsWith(">")) fail("a malformed end tag");
        advance(1);
        return;
      }
      if (startsWith("<!--")) {
        skipPast("-->", "a comment that is never closed");
      } else if (startsWith("<![CDATA[")) {
        advance(9);
        // The section is copied verbatim, so '&' and '<' in it are plain characters.
        const std::size_t end = text_.find("]]>", at_);
        if (end == std::string_view::npos) fail("a CDATA section that is never closed");
        parent.text.append(text_.substr(at_, end - at_));
        advance(end + 3 - at_);
      } else if (startsWith("<?")) {
        skipPast("?>", "a processing instruction that is never closed");
      } else if (startsWith("<")) {
        parent.children.push_back(element(depth + 1));
      } else {
        const char c = text_[at_];
        advance(1);
        if (c == '&') {
          reference(parent.text);
        } else {
          parent.text += c;
        }
      }
    }
  }

  // Only a view: the string given to the constructor must outlive the parser.
  std::string_view text_;
  std::size_t at_ = 0;
  int line_ = 1;
};

}  // namespace

// Looks at direct children only. The pointer is owned by this element and dies with it.
const XmlElement* XmlElement::child(const std::string& childName) const {
  for (const auto& c : children) {
    if (c->name == childName) return c.get();
  }
  return nullptr;
}

std::vector<const XmlElement*> XmlElement::childrenNamed(const std::string& childName) const {
  std::vector<const XmlElement*> found;
  for (const auto& c : children) {
    if (c->name == childName) found.push_back(c.get());
  }
  return found;
}

// A null result means absent; an attribute written as "" gives a pointer to an empty string.
const std::string* XmlElement::attribute(const std::string& key) const {
  const auto found = attributes.find(key);
  return found == attributes.end() ? nullptr : &found->second;
}

std::unique_ptr<XmlElement> readXmlFile(const std::filesystem::path& file) {
  const std::string text = readInputFile(file);
  // Declared outside the try block so that the handler can still ask it for the line. The tree
  // copies its strings, so it may outlive both text and parser.
  Parser parser(text);
  try {
    return parser.document();
  } catch (const Broken& broken) {
    throw ToolError(file.string() + ":" + std::to_string(parser.line()) +
                    ": not an XML file that can be read: " + broken.why);
  }
}

}  // namespace quillmere
