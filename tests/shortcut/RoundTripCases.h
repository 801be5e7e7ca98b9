#pragma once
// The shortcuts that the round-trip tests write and read back, and a shell
// link object for MakeShortcut that writes through the program's own
// serialiser in either build.

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "shortcut/MakeShortcut.h"

namespace shortcuttest {

// How Wine's shell link object writes a case unlike Windows' and the program's
// serialiser do.
enum class WineWrites {
  AsWindows,
  // SetPath searches for a bare name and stores the file it finds, in the ID
  // list the raw name and in LinkInfo the found path.
  FoundTarget,
  // An empty path becomes an ID list of one empty item and an empty LinkInfo.
  EmptyTargetItems,
  // The folder that a trailing "\" names is typed as a file in the ID list.
  FolderAsFile,
};

struct WineDifference {
  WineWrites writes = WineWrites::AsWindows;
  const char* why = "";  // why Wine writes it so and what the program does instead
  std::string path;      // the target Wine's object reads back, when it is not the case's
};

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
  WineDifference wine = {};
};

// Shown in test lists by its label.
void PrintTo(const RoundTripCase& c, std::ostream* out);

const std::vector<RoundTripCase>& RoundTripCases();

// Writes `c` through MakeShortcut to `folder` + "\" + `name`, with the link
// objects from `factory`.
void WriteCase(const ShellLinkFactory& factory, const RoundTripCase& c, const std::u16string& folder,
               const std::string& name);

// Link objects that keep their properties and save the serialiser's bytes,
// reading the texts by `codePage`.
std::unique_ptr<platform::ShellLink> CreateSerializingLink(unsigned codePage);

}  // namespace shortcuttest
