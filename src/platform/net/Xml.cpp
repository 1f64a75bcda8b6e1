/*
 * Parses the text with pugixml, insists on exactly one root element, and copies the elements
 * recursively into an Element tree that owns its strings. The pugixml document is a local of
 * parse(), so nothing returned may point into it.
 */
#include "platform/net/Xml.hpp"

#include <pugixml.hpp>

namespace platform::xml {
namespace {

// False when the tree is deeper than kMaxDepth.
bool copyElement(const pugi::xml_node& from, Element& to, int depth) {
  if (depth > kMaxDepth) return false;
  to.name = from.name();
  for (const pugi::xml_attribute& a : from.attributes()) to.attributes.emplace_back(a.name(), a.value());
  for (const pugi::xml_node& child : from.children()) {
    if (child.type() != pugi::node_element) continue;
    // The child is built in place in its parent. On a refusal the half-filled tree is left behind,
    // and parse() discards it.
    to.children.emplace_back();
    if (!copyElement(child, to.children.back(), depth + 1)) return false;
  }
  return true;
}

}  // namespace

const std::string* Element::attribute(std::string_view attributeName) const {
  for (const auto& [key, value] : attributes)
    if (key == attributeName) return &value;
  return nullptr;
}

Result<Element> parse(std::string_view text) {
  pugi::xml_document doc;
  // parse_default without parse_pi/comments keeps only what the tree holds; a DOCTYPE is accepted but
  // pugixml never expands external entities.
  const pugi::xml_parse_result result =
      doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!result)
    return Error{std::string("XML: ") + result.description() + " at offset " + std::to_string(result.offset)};
  const pugi::xml_node* root = nullptr;
  // An xml_node is a light handle into `doc`; the copy gives `root` something to point at after
  // the loop variable is gone.
  pugi::xml_node found;
  for (const pugi::xml_node& node : doc.children()) {
    if (node.type() != pugi::node_element) continue;
    if (root) return Error{"XML: more than one root element"};
    found = node;
    root = &found;
  }
  if (!root) return Error{"XML: no root element"};
  Element element;
  // The root counts as depth 1, so 128 nested levels pass and the 129th is refused.
  if (!copyElement(*root, element, 1))
    return Error{"XML: elements nested deeper than " + std::to_string(kMaxDepth)};
  return element;
}

}  // namespace platform::xml
