// The error of a file step, the same on every host: only the system's own
// words for its codes differ, and each host gives those.
#include "platform/ReportFile.h"

namespace quarzel {

// An error code belongs to the host's system unless it is kNotARegularFile, which is caught here
// and so never reaches SystemErrorWords.
std::string FileErrorWords(int errorCode) {
  return errorCode == kNotARegularFile ? "not a regular file" : SystemErrorWords(errorCode);
}

// With an empty name the message is the error's words alone, without a leading ": ".
EInOutError::EInOutError(int errorCode) : EInOutError("", errorCode) {}

// The base class is built before the members, so the message cannot use words_ and asks for the
// words itself.
EInOutError::EInOutError(const std::string& name, int errorCode)
    : std::runtime_error(name.empty() ? FileErrorWords(errorCode)
                                      : name + ": " + FileErrorWords(errorCode)),
      name_(name),
      words_(FileErrorWords(errorCode)),
      errorCode_(errorCode) {}

// Name, words and code stay those of the first failure; the removal's error shows only in the
// message and in leftBehindWords_. written_ keeps its default, false.
EInOutError::EInOutError(const EInOutError& error, const std::string& leftBehind, int removalError)
    : std::runtime_error(std::string(error.what()) + "; its temporary file " + leftBehind +
                         " stays: " + FileErrorWords(removalError)),
      name_(error.name_),
      words_(error.words_),
      errorCode_(error.errorCode_),
      leftBehind_(leftBehind),
      leftBehindWords_(FileErrorWords(removalError)) {}

namespace {

std::string AftermathText(const std::string& name, Aftermath aftermath,
                          const std::string& leftBehind, int error) {
  const std::string why = ": " + FileErrorWords(error);
  switch (aftermath) {
    case Aftermath::kReplacedStays:
      return name + ": written, but what it replaced stays at " + leftBehind + why;
    case Aftermath::kNotPutBack:
      // Leaves the switch for the text below it, so that the function returns a text on every
      // path.
      break;
  }
  // Two errors meet here: the refusal of what the name held comes first, and `why`, the reason it
  // could not be exchanged back, comes last.
  return name + ": " + FileErrorWords(kNotARegularFile) +
         "; it could not be put back and stays at " + leftBehind + ", the report in its place" +
         why;
}

}  // namespace

EInOutError::EInOutError(const std::string& name, Aftermath aftermath,
                         const std::string& leftBehind, int error)
    : std::runtime_error(AftermathText(name, aftermath, leftBehind, error)),
      name_(name),
      words_(FileErrorWords(error)),
      errorCode_(error),
      leftBehind_(leftBehind),
      leftBehindWords_(FileErrorWords(error)),
      written_(true) {}

}  // namespace quarzel
