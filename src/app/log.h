// The diagnostic log: one line appended per call, the file opened, locked,
// appended to and closed every time, so the log is complete even when the
// program ends abruptly and several processes can share it.
//
// File format: lines ended by CR LF; a new file begins with a line holding
// one blank. An SLog line is
//     dd-mm-yy, hh:mm:ss <prefix><text>
// (local time, two digits each); an SDLog line is <prefix><text>. The text
// is written as it stands, embedded line breaks included. A separator entry
// is preceded by a line of two blanks.
#pragma once

#include <string>
#include <string_view>

#include "platform/table/value.h"

namespace orv::app {

// Prefixes in use.
inline constexpr std::string_view kLogInfo = " >";
inline constexpr std::string_view kLogFailure = "!>";
inline constexpr std::string_view kLogRegistration = "1>";

// How long a writer with the wait flag keeps trying while another writer
// holds the file.
inline constexpr int kLogWaitMilliseconds = 500;

// Appends one dated line. Nothing is written when the text or the file name
// is empty or the text is not a character string. With `wait`, a file held
// by another writer is tried again until more than half a second has passed;
// without it, once. Returns false when the line could not be written (gave
// up waiting, or the file cannot be opened); the program goes on either way.
bool SLog(const std::string& file, std::string_view prefix, const orv::Value& text,
          bool wait = false);
// The same with a fifth argument: whatever its value, a separator line comes first.
bool SLog(const std::string& file, std::string_view prefix, const orv::Value& text, bool wait,
          const orv::Value& separator);
bool SLog(const std::string& file, std::string_view prefix, std::string_view text,
          bool wait = false);
bool SLog(const std::string& file, std::string_view prefix, std::string_view text, bool wait,
          const orv::Value& separator);

// As SLog without date and time and without waiting (`wait` is accepted and
// has no effect).
bool SDLog(const std::string& file, std::string_view prefix, const orv::Value& text,
           bool wait = false);
bool SDLog(const std::string& file, std::string_view prefix, const orv::Value& text, bool wait,
           const orv::Value& separator);
bool SDLog(const std::string& file, std::string_view prefix, std::string_view text,
           bool wait = false);

}  // namespace orv::app
