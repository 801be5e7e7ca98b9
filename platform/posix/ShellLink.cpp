// The posix build's shell link object: it keeps the properties the way the
// Windows object does and writes the file itself (linkfile/ShellLinkFile.h).
#include <string>

#include "linkfile/ShellLinkFile.h"
#include "platform/Platform.h"
#include "text/Text.h"
#include "platform/posix/WholeFile.h"

namespace platform {

namespace {

// A null pointer becomes an empty string, because constructing std::string from null is undefined
// behaviour.
std::string TextOf(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

class PosixShellLink final : public ShellLink {
 public:
  void SetArguments(const char* arguments) override { properties_.Arguments = TextOf(arguments); }
  void SetPath(const char* path) override { properties_.Path = TextOf(path); }
  void SetWorkingDirectory(const char* folder) override { properties_.WorkingDirectory = TextOf(folder); }
  void SetShowCmd(int showCommand) override { properties_.ShowCommand = static_cast<std::uint32_t>(showCommand); }
  void SetIconLocation(const char* iconFile, int iconIndex) override {
    properties_.IconFile = TextOf(iconFile);
    properties_.IconIndex = iconIndex;
  }
  // Nothing to hand `run`: posix lets a file be removed while it is open.
  bool Save(const std::u16string& path, SaveRun&) override {
    const std::string hostPath = text::NativePathOf(path);
    if (hostPath.empty()) return false;
    return SaveWholeFile(hostPath, linkfile::SerializeShellLink(properties_, {AnsiToUtf16, IsLeadByte, true}));
  }

 private:
  linkfile::ShellLinkProperties properties_;
};

}  // namespace

// CP932 is the only code page here, so the texts are always the ANSI code page's.
std::unique_ptr<ShellLink> CreateShellLink(unsigned) { return std::make_unique<PosixShellLink>(); }

}  // namespace platform
