// A small tree of an XML document, read by our own small parser: elements with their attributes, text and
// children. Enough for the map and tileset files Tiled writes.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillmere {

struct XmlElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;  // the character data directly inside, concatenated
  std::vector<std::unique_ptr<XmlElement>> children;

  const XmlElement* child(const std::string& childName) const;  // the first, or nullptr
  std::vector<const XmlElement*> childrenNamed(const std::string& childName) const;
  const std::string* attribute(const std::string& key) const;  // nullptr when absent
};

// The document's root element; a file that cannot be read or is not well-formed XML is a ToolError
// naming the file and line.
std::unique_ptr<XmlElement> readXmlFile(const std::filesystem::path& file);

}  // namespace quillmere
