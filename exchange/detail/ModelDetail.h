// The model's inner parts: field storing and the reader's room between lines.
#pragma once

#include "Model.h"
#include "Tokens.h"

#include <string>
#include <string_view>

namespace JwwGaibu {

// The reader's room between lines; InitDrawing and FreeDrawing release it with the rest.
extern TLineScratch LineScratch;

// Stores the first kMaxFieldBytes bytes of src into dst.
void StoreField(std::string& dst, std::string_view src);

} // namespace JwwGaibu
