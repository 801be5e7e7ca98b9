/*
 * Reads a shortcut back by running lnkinfo once and picking its labelled output lines apart.
 * ReadLinkProperties takes the file's bytes first, then the tool's output, and turns each text it
 * finds from UTF-8 through UTF-16 into ANSI bytes. The bytes also supply the target of a file
 * without LinkInfo and the show command. An absent line gives an empty text, while a failed run
 * gives no result.
 */
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/Platform.h"
#include "text/Text.h"
#include "tests/support/LinkFileReader.h"
#include "tests/support/LinkReadBack.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

namespace {

std::string RunLnkinfo(const std::string& hostPath) {
  std::string quoted = "'";
  for (const char c : hostPath) {
    // A single quote ends the shell's quoted text, so it is closed, escaped and reopened: it's
    // becomes 'it'\''s'.
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  quoted += "'";
  const std::string command = "lnkinfo -c windows-932 " + quoted + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  std::string output;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int status = pclose(pipe);
  // pclose returns a wait status, not the exit code. Output of a failed or killed run is dropped,
  // and the caller takes empty as failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? output : std::string();
}

// lnkinfo 20181227 prints "\t<Label>\t\t: <value>" ("Local path", "Working
// directory", "Command line arguments", "Icon location", "Icon index"); with
// -c windows-932 the value is the CP932 text in UTF-8. A text that is absent
// has no line at all.
std::optional<std::string> Field(const std::string& output, const std::string& label) {
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    // The first ": " ends the label, so a later one stays in the value: "\tIcon index\t\t: 3"
    // gives "3" for "Icon index".
    const auto colon = line.find(": ");
    if (colon == std::string::npos) continue;
    std::string name = line.substr(0, colon);
    const auto first = name.find_first_not_of(" \t");
    const auto last = name.find_last_not_of(" \t");
    if (first == std::string::npos) continue;
    if (name.substr(first, last - first + 1) == label) return line.substr(colon + 2);
  }
  return std::nullopt;
}

std::string Ansi(const std::optional<std::string>& utf8) {
  return utf8 ? platform::Utf16ToAnsi(text::Utf8ToUtf16(*utf8)) : std::string();
}

}  // namespace

std::optional<LinkProperties> ReadLinkProperties(const std::u16string& path) {
  const std::string bytes = ReadFileBytes(path);
  // 0x3C plus the four bytes copied below is 0x40, so shorter files, and unreadable ones that come
  // back empty, stop here.
  if (bytes.size() < 0x40) return std::nullopt;
  const std::string output = RunLnkinfo(text::NativePathOf(path));
  if (output.empty()) return std::nullopt;
  LinkProperties properties;
  // A UNC target shows as "Network path", a drive path as "Local path".
  const auto local = Field(output, "Local path");
  properties.Path = Ansi(local ? local : Field(output, "Network path"));
  if (const auto target = TargetWithoutLinkInfo(bytes)) properties.Path = platform::Utf16ToAnsi(*target);
  properties.Arguments = Ansi(Field(output, "Command line arguments"));
  properties.WorkingDirectory = Ansi(Field(output, "Working directory"));
  properties.IconFile = Ansi(Field(output, "Icon location"));
  if (const auto index = Field(output, "Icon index")) properties.IconIndex = std::stoi(*index);
  std::memcpy(&properties.ShowCommand, bytes.data() + 0x3C, 4);
  return properties;
}

}  // namespace testsupport
