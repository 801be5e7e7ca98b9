#pragma once
// A shell link object that writes nothing and records what it is asked, for
// tests of the code that drives the shell link: the calls in their order, and
// the settings of every shortcut it saved.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Platform.h"

namespace testsupport {

// The settings a shortcut held when it was saved; a setting never made stays
// empty.
struct SavedLink {
  std::string arguments;
  std::string path;
  std::string workDir;
  std::optional<int> showCommand;
  std::optional<std::pair<std::string, int>> icon;
  std::u16string savedTo;
};

// What the recording objects saw, kept outside them so that it can be checked
// after they are gone; one recording may serve many objects.
struct ShellLinkRecording {
  std::vector<std::string> calls;  // every call as "Name(value)", in order
  std::vector<SavedLink> saved;    // the shortcuts whose save succeeded, in order
  std::u16string savedPath;        // the path of the last save asked for
  int created = 0;
  std::vector<unsigned> codePages;  // the code page each object was made for, in order
  int destroyed = 0;
  std::string failingCall;  // the call, by name, that throws std::runtime_error
  bool saveSucceeds = true;
};

class RecordingShellLink final : public platform::ShellLink {
 public:
  explicit RecordingShellLink(ShellLinkRecording& recording);
  ~RecordingShellLink() override;
  RecordingShellLink(const RecordingShellLink&) = delete;
  RecordingShellLink& operator=(const RecordingShellLink&) = delete;

  void SetArguments(const char* arguments) override;
  void SetPath(const char* path) override;
  void SetWorkingDirectory(const char* folder) override;
  void SetShowCmd(int showCommand) override;
  void SetIconLocation(const char* iconFile, int iconIndex) override;
  bool Save(const std::u16string& path, platform::SaveRun& run) override;

 private:
  void Record(const std::string& name, const std::string& value);

  ShellLinkRecording& recording_;
  SavedLink link_;
};

// A factory of recording objects that all record into `recording`, taking the
// code page each is made for as the platform's factory does.
std::function<std::unique_ptr<platform::ShellLink>(unsigned codePage)> RecordingShellLinks(
    ShellLinkRecording& recording);

}  // namespace testsupport
