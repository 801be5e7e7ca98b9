#pragma once
// Reads a saved shortcut back through a reader that is not ours: under Wine the
// platform's own shell link object (IPersistFile::Load and the IShellLinkA
// getters), natively the independent lnkinfo. Texts come back as ANSI bytes.
// Both read the target from the LinkInfo alone; for a file without one, the
// target is the one its ID list names (TargetWithoutLinkInfo), as the shell
// resolves it.

#include <cstdint>
#include <optional>
#include <string>

namespace testsupport {

struct LinkProperties {
  std::string Path;
  std::string Arguments;
  std::string WorkingDirectory;
  std::string IconFile;
  int IconIndex = 0;
  // From the file's bytes at 0x3C: neither Wine (its loader ignores the field)
  // nor this lnkinfo (it prints the file size there) reports it.
  std::uint32_t ShowCommand = 0;
};

// Empty when the file is missing or the reader cannot load it.
std::optional<LinkProperties> ReadLinkProperties(const std::u16string& path);

}  // namespace testsupport
