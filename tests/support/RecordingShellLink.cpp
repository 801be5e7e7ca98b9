/*
 * Stands in for the platform's shell link in tests. Each setter logs its call through Record, then
 * keeps the value in the object's own link, which a successful Save copies into the shared
 * recording. The recording is held by reference and must outlive the objects, whose destructors
 * still write to it.
 */
#include "tests/support/RecordingShellLink.h"

#include <stdexcept>

namespace testsupport {

RecordingShellLink::RecordingShellLink(ShellLinkRecording& recording) : recording_(recording) { ++recording_.created; }

RecordingShellLink::~RecordingShellLink() { ++recording_.destroyed; }

void RecordingShellLink::SetArguments(const char* arguments) {
  Record("SetArguments", arguments);
  link_.arguments = arguments;
}

void RecordingShellLink::SetPath(const char* path) {
  Record("SetPath", path);
  link_.path = path;
}

void RecordingShellLink::SetWorkingDirectory(const char* folder) {
  Record("SetWorkingDirectory", folder);
  link_.workDir = folder;
}

void RecordingShellLink::SetShowCmd(int showCommand) {
  Record("SetShowCmd", std::to_string(showCommand));
  link_.showCommand = showCommand;
}

void RecordingShellLink::SetIconLocation(const char* iconFile, int iconIndex) {
  Record("SetIconLocation", std::string(iconFile) + "," + std::to_string(iconIndex));
  link_.icon.emplace(iconFile, iconIndex);
}

bool RecordingShellLink::Save(const std::u16string& path, platform::SaveRun&) {
  // Set before Record, which may throw, so a failing or refused save still leaves its path.
  recording_.savedPath = path;
  Record("Save", "");
  if (!recording_.saveSucceeds) return false;
  link_.savedTo = path;
  // Stores a copy: later setters leave it unchanged, and a second save adds another entry.
  recording_.saved.push_back(link_);
  return true;
}

void RecordingShellLink::Record(const std::string& name, const std::string& value) {
  // Logged before the throw, so the failing call is the last entry and its setting is never
  // stored.
  recording_.calls.push_back(name + "(" + value + ")");
  if (name == recording_.failingCall) throw std::runtime_error("failed: " + name);
}

std::function<std::unique_ptr<platform::ShellLink>(unsigned codePage)> RecordingShellLinks(
    ShellLinkRecording& recording) {
  return [&recording](unsigned codePage) {
    recording.codePages.push_back(codePage);
    return std::make_unique<RecordingShellLink>(recording);
  };
}

}  // namespace testsupport
