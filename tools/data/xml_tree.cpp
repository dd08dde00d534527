// Building the XML tree from expat's events.
#include "tools/data/xml_tree.h"

#include <expat.h>

#include "tools/data/tool_error.h"

namespace quillmere {

namespace {

struct Builder {
  std::unique_ptr<XmlElement> root;
  std::vector<XmlElement*> open;
  bool tooDeep = false;
  XML_Parser parser = nullptr;
};

void startElement(void* data, const XML_Char* name, const XML_Char** attributes) {
  auto& builder = *static_cast<Builder*>(data);
  if (builder.open.size() >= std::size_t(NestingLimit)) {
    builder.tooDeep = true;
    XML_StopParser(builder.parser, XML_FALSE);
    return;
  }
  auto element = std::make_unique<XmlElement>();
  element->name = name;
  for (int i = 0; attributes[i] != nullptr; i += 2) element->attributes[attributes[i]] = attributes[i + 1];
  XmlElement* raw = element.get();
  if (builder.open.empty()) {
    builder.root = std::move(element);
  } else {
    builder.open.back()->children.push_back(std::move(element));
  }
  builder.open.push_back(raw);
}

void endElement(void* data, const XML_Char*) { static_cast<Builder*>(data)->open.pop_back(); }

void characters(void* data, const XML_Char* text, int length) {
  auto& builder = *static_cast<Builder*>(data);
  if (!builder.open.empty()) builder.open.back()->text.append(text, std::size_t(length));
}

}  // namespace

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

const std::string* XmlElement::attribute(const std::string& key) const {
  const auto found = attributes.find(key);
  return found == attributes.end() ? nullptr : &found->second;
}

std::unique_ptr<XmlElement> readXmlFile(const std::filesystem::path& file) {
  const std::string text = readInputFile(file);
  Builder builder;
  std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(XML_ParserCreate(nullptr), XML_ParserFree);
  if (!parser) throw ToolError(file.string() + ": out of memory reading XML");
  builder.parser = parser.get();
  XML_SetUserData(parser.get(), &builder);
  XML_SetElementHandler(parser.get(), startElement, endElement);
  XML_SetCharacterDataHandler(parser.get(), characters);
  if (XML_Parse(parser.get(), text.data(), int(text.size()), XML_TRUE) != XML_STATUS_OK || !builder.root) {
    const std::string why = builder.tooDeep ? "elements nested too deeply"
                                            : XML_ErrorString(XML_GetErrorCode(parser.get()));
    throw ToolError(file.string() + ":" + std::to_string(XML_GetCurrentLineNumber(parser.get())) +
                    ": not an XML file that can be read: " + why);
  }
  return std::move(builder.root);
}

}  // namespace quillmere
