#pragma once
// The launcher's list file ("qav.dat") and its reader.

#include <cstdint>
#include <string>
#include <string_view>

#include "errors/Error.h"

// One launcher item, as the reader yields it. Texts are the file's bytes (ANSI
// code page), unchanged, seen where the reader holds them: they stay valid
// only until OnItem returns, so a consumer that keeps one copies it.
struct TItemRecord {
  std::string_view Name;         // text 0: the launcher's name column
  std::string_view Path;         // text 1: the target
  std::string_view Params;       // text 2: command-line arguments
  std::string_view WorkDir;      // text 3: working folder
  std::string_view IconFile;     // text 4: file holding the icon
  std::string_view Description;  // text 6: the launcher's description column
  std::int32_t IconIndex = 0;  // number 1
  std::int32_t ShowMode = 0;   // number 3: 1 minimised, 2 maximised, else normal
  std::uint8_t IconFlag = 0;   // flag byte: 1 when the item has an icon of its own
};

// What the reader yields, in file order: each group, then each of its items.
class IListConsumer {
 public:
  virtual ~IListConsumer() = default;
  virtual void OnGroup(const std::string& folderName) = 0;
  // `item` and the bytes its texts show are valid only during the call.
  virtual void OnItem(const TItemRecord& item) = 0;
  // How far the scan is: `bytesRead` of the file's `fileBytes` lie behind it.
  // Called after each group and item and whenever the reader has read on
  // through the file, so also across long stretches without chunks.
  virtual void OnProgress(std::int64_t bytesRead, std::int64_t fileBytes) {
    static_cast<void>(bytesRead), static_cast<void>(fileBytes);
  }
};

// A list file that is damaged: a header, record or text running past its end,
// a record too short for its fields, or lengths that lead the scan astray. Raised after everything before the
// damage has been yielded.
class ListFormatError : public errors::Error {
 public:
  explicit ListFormatError(const std::u16string& path) : Error("ファイル %s の形式が正しくありません", path) {}
};

// Scans the list file at `path` once from its start and yields its groups
// and items to `consumer`. Throws errors::FileOpenError when the file cannot
// be opened, ListFormatError when it is malformed (also, before yielding
// anything, when it is 2 GiB or larger), errors::OutOfMemoryError
// when a text cannot be held; an error from the consumer ends the scan and
// reaches the caller. The file is closed on every path. The consumer is
// called on the caller's thread; a list longer than 256 KiB is read ahead on
// a thread of the reader's own, which has ended when this returns.
void ReadListFile(const std::u16string& path, IListConsumer& consumer);
