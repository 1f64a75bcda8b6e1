#pragma once
// A small XML reader for documents that come from outside (the publisher's ad-configuration documents):
// the document becomes a plain tree of elements with their attributes; text, comments and processing
// instructions are dropped. Pure function, any thread; cost linear in the text.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Result.hpp"

namespace platform::xml {

struct Element {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // document order, entities resolved
  std::vector<Element> children;                                // child elements in document order

  // The value of the first attribute with exactly this name, or nullptr.
  const std::string* attribute(std::string_view attributeName) const;
};

// Elements nested deeper than this are refused, so neither reading nor freeing a document can exhaust
// the stack.
inline constexpr int kMaxDepth = 128;

// The root element. Errors (text for a log line, with the byte offset where it applies): malformed
// XML, no root element, more than one root element, nesting deeper than kMaxDepth.
Result<Element> parse(std::string_view text);

}  // namespace platform::xml
