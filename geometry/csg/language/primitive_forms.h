#pragma once

#include <memory>

namespace kelmor {

class Primitive;
class TokenStream;

/// Reads a primitive, from its keyword to its closing parenthesis. Fails the stream, and gives
/// null, when none comes next or its numbers define no solid.
std::unique_ptr<Primitive> ReadPrimitiveForm(TokenStream& in);

}  // namespace kelmor
