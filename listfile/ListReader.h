#pragma once
// The launcher's list file ("qav.dat") and its reader.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "errors/Error.h"
#include "platform/Platform.h"
#include "text/Text.h"

// One launcher item, as the reader yields it. Texts are the file's bytes (ANSI
// code page), unchanged, seen where the reader holds them: they stay valid
// only until OnItem returns, so a consumer that keeps one copies it.
struct TItemRecord {
  text::AnsiView Name;         // text 0: the launcher's name column
  text::AnsiView Path;         // text 1: the target
  text::AnsiView Params;       // text 2: command-line arguments
  text::AnsiView WorkDir;      // text 3: working folder
  text::AnsiView IconFile;     // text 4: file holding the icon
  text::AnsiView Description;  // text 6: the launcher's description column
  std::int32_t IconIndex = 0;  // number 1
  std::int32_t ShowMode = 0;   // number 3: 1 minimised, 2 maximised, else normal
  std::uint8_t IconFlag = 0;   // flag byte: 1 when the item has an icon of its own
};

// What the reader yields, in file order: each group, then each of its items.
class IListConsumer {
 public:
  virtual ~IListConsumer() = default;
  virtual void OnGroup(const text::AnsiText& folderName) = 0;
  // `item` and the bytes its texts show are valid only during the call.
  virtual void OnItem(const TItemRecord& item) = 0;
  // How far the scan is: `bytesRead` of the file's `fileBytes` lie behind it.
  // Called after each group and item, and once at the end.
  virtual void OnProgress(std::int64_t bytesRead, std::int64_t fileBytes) {
    static_cast<void>(bytesRead), static_cast<void>(fileBytes);
  }
};

// The reader's format error, by the name its callers know it.
using errors::ListFormatError;

// A list file read whole into memory and held open, unshared, while the
// object lives: what is decoded from it (a question about its texts, then a
// run) is what the file held when it was read, and no other program can
// change or replace it meanwhile. Move-only.
class TListFile {
 public:
  TListFile(TListFile&&) noexcept = default;
  TListFile& operator=(TListFile&&) noexcept = default;

  // As it was opened; the name the reader's errors give.
  const std::u16string& Path() const noexcept { return path_; }
  std::string_view Bytes() const noexcept {
    return {reinterpret_cast<const char*>(bytes_.get()), byteCount_};
  }

 private:
  friend TListFile LoadListFile(const std::u16string& path);
  TListFile(platform::ReadOnlyFile file, std::u16string path, std::unique_ptr<unsigned char[]> bytes,
            std::size_t byteCount) noexcept
      : file_(std::move(file)), path_(std::move(path)), bytes_(std::move(bytes)), byteCount_(byteCount) {}

  platform::ReadOnlyFile file_;  // held only to keep the file as it was read
  std::u16string path_;
  std::unique_ptr<unsigned char[]> bytes_;
  std::size_t byteCount_;
};

// Opens the list file at `path` without sharing and reads it whole. Throws
// errors::FileOpenError when the file cannot be opened, errors::FileSizeError
// when its size cannot be told, ListFormatError when it is 2 GiB or larger
// (positions in a list are 32-bit), errors::OutOfMemoryError when it cannot
// be held in memory, and errors::FileReadError when it cannot be read to the
// end of that size.
TListFile LoadListFile(const std::u16string& path);

// Scans the list read into `list` once from its start and yields its groups
// and items to `consumer`, on the caller's thread; it can be scanned again.
// A malformed list throws ListFormatError after what came before the damage
// has been yielded; an error from the consumer ends the scan and reaches the
// caller.
void ReadListFile(const TListFile& list, IListConsumer& consumer);

// LoadListFile, then the scan: every error of both, those of the load before
// anything is yielded. The file is held open, unshared, until the scan has
// ended.
void ReadListFile(const std::u16string& path, IListConsumer& consumer);

// The same scan over a list's bytes held in memory (for tests and fuzzers),
// with the same results and errors; `path` is the name ListFormatError gives.
void ReadListBytes(std::string_view bytes, const std::u16string& path, IListConsumer& consumer);
