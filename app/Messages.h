// Every text a run ends with, in Japanese and in English: one table for the dialog and the command
// line.
#pragma once

#include <string>
#include <string_view>

#include "Session.h"

namespace Messages {

enum class TLanguage { English, Japanese };

// What the user is told of an ending: what failed and why, what the file now holds and what to do.
// Empty where nothing needs saying (written, cancelled). offerRetry: the box offers Retry and
// Cancel, and the text says which does what. English comes as one line without a final stop.
std::string Ending(const Session::TEnding& ending, std::string_view path, TLanguage language,
                   bool offerRetry = false);

} // namespace Messages
