#pragma once
// The shortcuts that the round-trip tests write and read back, and a shell
// link object for MakeShortcut that writes through the program's own
// serialiser in either build.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "shortcut/MakeShortcut.h"

namespace shortcuttest {

struct RoundTripCase {
  const char* label;
  // MakeShortcut's inputs.
  std::string target;
  std::string arguments;
  std::string workDir;
  std::string iconFile;
  std::int32_t iconIndex;
  bool hasIcon;
  std::int32_t showMode;
  // What a reader gives back: the target (the other texts come back as they
  // went in) and the show command in the file.
  std::string path;
  std::uint32_t showCommand;
};

const std::vector<RoundTripCase>& RoundTripCases();

// Writes `c` through MakeShortcut to `folder` + "\" + `name`, with the link
// objects from `factory`.
void WriteCase(const ShellLinkFactory& factory, const RoundTripCase& c, const std::u16string& folder,
               const std::string& name);

// Link objects that keep their properties and save the serialiser's bytes.
std::unique_ptr<platform::ShellLink> CreateSerializingLink();

}  // namespace shortcuttest
