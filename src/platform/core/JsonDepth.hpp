#pragma once
// A bound on how deeply a JSON text nests, checked on the text before it is parsed. The parser itself
// keeps its own stack, but copying, walking and printing a parsed document recurse once per level, so a
// document nested 100,000 deep from outside (a level layout, config.json) would overflow the stack.
// Pure function, any thread; one pass over the text.
#include <cstddef>
#include <string_view>

namespace platform {

// The deepest nesting of arrays and objects in `text` ("[]" is 1, "{\"a\":[1]}" is 2), counting only
// brackets outside strings. Stops counting once `limit` is passed and returns limit + 1 then, so a
// caller learns "too deep" without the whole depth. Text that is not JSON gives some number: the parser
// refuses it afterwards.
std::size_t jsonNestingDepth(std::string_view text, std::size_t limit);

}  // namespace platform
