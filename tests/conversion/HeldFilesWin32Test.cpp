// Whole runs through the shell's own link object while another reader holds
// one of a shortcut's files: the temporary file its save wrote (a virus
// scanner, the indexer), or the old shortcut the save replaces (Explorer
// reading its icon). A short hold costs the save nothing; a long one reports
// the shortcut, and no temporary file outlives the run.
#include <windows.h>
#include <objbase.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "conversion/ConvertList.h"
#include "listbuilder/ListFileBuilder.h"
#include "platform/Platform.h"
#include "platform/TemporarySaves.h"
#include "platform/win32/ShellLinkObject.h"
#include "tests/conversion/ConversionRuns.h"
#include "tests/support/CaseNames.h"
#include "tests/support/LinkReadBack.h"
#include "tests/support/ListItems.h"
#include "tests/support/TempFolder.h"
#include "text/Wide.h"
#include "winapi/ComPtr.h"

namespace {

using namespace std::chrono_literals;

// ---- The shell's object, watched ----------------------------------------------

// A class of these tests: the shell's link object, whose IPersistFile tells
// the test each file the object has written, before the save goes on.
const CLSID kWatchedShellLink = {0x6d1b4e0a, 0x3c2f, 0x4b7e, {0x9a, 0x51, 0x2e, 0x0c, 0x7d, 0x44, 0x18, 0x93}};

using WriteHook = std::function<void(const std::u16string& written)>;

class WatchedPersistFile final : public IPersistFile {
 public:
  WatchedPersistFile(IUnknown& shellLink, const WriteHook& hook) : hook_(hook) {
    shellLink.QueryInterface(IID_IUnknown, object_.Put());
    shellLink.QueryInterface(IID_IPersistFile, file_.Put());
  }
  bool Whole() const { return object_.Get() != nullptr && file_.Get() != nullptr; }

  // The shell link interfaces are the shell object's own.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IPersistFile)) {
      *out = static_cast<IPersistFile*>(this);
      AddRef();
      return S_OK;
    }
    return object_->QueryInterface(id, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override { return file_->GetClassID(id); }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return file_->IsDirty(); }
  HRESULT STDMETHODCALLTYPE Load(LPCOLESTR name, DWORD mode) override { return file_->Load(name, mode); }
  HRESULT STDMETHODCALLTYPE Save(LPCOLESTR name, BOOL remember) override {
    const HRESULT saved = file_->Save(name, remember);
    if (SUCCEEDED(saved)) hook_(text::FromWide(name));
    return saved;
  }
  HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR name) override { return file_->SaveCompleted(name); }
  HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR* name) override { return file_->GetCurFile(name); }

 private:
  ~WatchedPersistFile() = default;
  const WriteHook& hook_;
  ULONG references_ = 0;  // one apartment: the test's thread
  winapi::ComPtr<IUnknown> object_;
  winapi::ComPtr<IPersistFile> file_;
};

// Makes watched objects while it is alive, registered in the test's apartment.
class WatchedShellLinks final : public IClassFactory {
 public:
  explicit WatchedShellLinks(WriteHook hook) : hook_(std::move(hook)) {
    registered_ = CoRegisterClassObject(kWatchedShellLink, this, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie_);
  }
  ~WatchedShellLinks() {
    if (SUCCEEDED(registered_)) CoRevokeClassObject(cookie_);
  }
  HRESULT Registered() const { return registered_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
    if (!IsEqualIID(id, IID_IUnknown) && !IsEqualIID(id, IID_IClassFactory)) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  // Lives on the test's stack, as long as its registration.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID id, void** out) override {
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    winapi::ComPtr<IUnknown> shellLink;
    const HRESULT made =
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, shellLink.Put());
    if (FAILED(made)) return made;
    auto* watched = new WatchedPersistFile(*shellLink.Get(), hook_);
    watched->AddRef();
    const HRESULT answered = watched->Whole() ? watched->QueryInterface(id, out) : E_NOINTERFACE;
    watched->Release();
    return answered;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  WriteHook hook_;
  HRESULT registered_ = E_FAIL;
  DWORD cookie_ = 0;
};

// ---- Another reader -----------------------------------------------------------

// A reader on a thread of its own: it opens a file, and keeps it until it is
// told to let go or, where given, until a time has passed since it opened it.
class FileHolder {
 public:
  FileHolder() = default;
  FileHolder(const FileHolder&) = delete;
  FileHolder& operator=(const FileHolder&) = delete;
  ~FileHolder() {
    LetGo();
    if (thread_.joinable()) thread_.join();
  }

  // Returns once the holder holds `path` (true) or failed to open it.
  bool Take(const std::u16string& path, DWORD sharing, std::optional<std::chrono::milliseconds> holdFor) {
    thread_ = std::thread([this, path, sharing, holdFor] {
      const HANDLE file = CreateFileW(text::AsWide(path.c_str()), GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
      std::unique_lock<std::mutex> lock(mutex_);
      held_ = file != INVALID_HANDLE_VALUE;
      taken_ = true;
      changed_.notify_all();
      if (held_) {
        if (holdFor) {
          changed_.wait_for(lock, *holdFor, [this] { return letGo_; });
        } else {
          changed_.wait(lock, [this] { return letGo_; });
        }
        CloseHandle(file);
      }
      released_ = true;
      changed_.notify_all();
    });
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return taken_; });
    return held_;
  }

  void LetGo() {
    const std::lock_guard<std::mutex> lock(mutex_);
    letGo_ = true;
    changed_.notify_all();
  }

  void WaitUntilReleased() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !taken_ || released_; });
  }

  bool Taken() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return taken_ && held_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool taken_ = false;
  bool held_ = false;
  bool letGo_ = false;
  bool released_ = false;
  std::thread thread_;
};

// ---- The runs -----------------------------------------------------------------

enum class HeldFile { kTemporary, kOldShortcut };
// How the run ends once the hold is over: at the end of its list, stopped by
// its caller, or by an error (the shell link object of the next shortcut
// cannot be made).
enum class RunEnd { kAtTheEnd, kStopped, kFailed };

// The caller's stop, thrown from the run's progress: no std::exception.
struct Stop {};

struct HoldCase {
  const char* label;
  HeldFile file;
  DWORD sharing;
  // How long the reader holds the file once the save has written its
  // temporary file; without one, until the run has gone on to the next
  // shortcut.
  std::optional<std::chrono::milliseconds> holdFor;
  bool saved;
  RunEnd end = RunEnd::kAtTheEnd;
};

void PrintTo(const HoldCase& c, std::ostream* out) { *out << c.label; }

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::string List(const std::string& heldTarget) {
  return listbuilder::ListFileBuilder()
      .Chunk(testsupport::Group("the first group goes to _static", {testsupport::ShortcutItem("first", "C:\\first.exe"),
                                      testsupport::ShortcutItem("held", heldTarget),
                                      testsupport::ShortcutItem("last", "C:\\last.exe")}))
      .Bytes();
}

std::vector<std::u16string> FileNames(const std::u16string& folder) {
  std::vector<std::u16string> names;
  for (const platform::FolderFile& file : platform::FilesIn(folder)) names.push_back(file.name);
  std::sort(names.begin(), names.end());
  return names;
}

class HeldFiles : public testing::TestWithParam<HoldCase> {};

TEST_P(HeldFiles, CostTheSaveNothingWhileTheRetriesLastAndLeaveNoTemporaryFile) {
  const HoldCase& c = GetParam();
  const conversiontest::RunFolders folders;
  const std::u16string& root = folders.root;
  const std::u16string& list = folders.list;
  const std::u16string heldShortcut = root + u"\\_static\\held.lnk";
  ASSERT_FALSE(HasFailure()) << "no output folder";
  if (c.file == HeldFile::kOldShortcut) {
    testsupport::WriteFileBytes(list, List("C:\\old.exe"));
    ConvertList(list, TNamePreference::NameFirst,
                TConversionEnvironment(root, platform::CreateShellLink, platform::AnsiCodePage()));
  }
  testsupport::WriteFileBytes(list, List("C:\\new.exe"));

  FileHolder holder;
  int writes = 0;
  WatchedShellLinks watched([&](const std::u16string& written) {
    // The second shortcut's save, once its temporary file is written.
    if (++writes != 2) return;
    ASSERT_TRUE(holder.Take(c.file == HeldFile::kTemporary ? written : heldShortcut, c.sharing, c.holdFor));
  });
  ASSERT_HRESULT_SUCCEEDED(watched.Registered());

  int created = 0;
  TConversionEnvironment environment(
      root,
      [&](unsigned codePage) {
        if (++created == 3 && c.end == RunEnd::kFailed) throw std::runtime_error("no object for the last shortcut");
        return platform::CreateShellLinkOfClass(kWatchedShellLink, codePage);
      },
      platform::AnsiCodePage());
  environment.Progress = [&](std::int64_t, std::int64_t) {
    // Past the held shortcut the hold ends, before the run does.
    if (writes < 2) return;
    if (!c.holdFor) holder.LetGo();
    holder.WaitUntilReleased();
    if (c.end == RunEnd::kStopped) throw Stop();
  };
  std::optional<int> unsaved;
  bool failed = false;
  try {
    ConvertList(list, TNamePreference::NameFirst, environment);
  } catch (const UnsavedShortcutsError& error) {
    unsaved = error.Count();
  } catch (const std::runtime_error&) {
    failed = true;
  }

  EXPECT_TRUE(holder.Taken()) << "the reader held the file";
  EXPECT_EQ(writes, c.end == RunEnd::kAtTheEnd ? 3 : 2);
  EXPECT_EQ(failed, c.end == RunEnd::kFailed);
  if (failed) {
    // The error goes on as it is; the shortcut it kept from the report was
    // counted all the same.
  } else if (c.saved) {
    EXPECT_EQ(unsaved, std::nullopt);
  } else {
    EXPECT_EQ(unsaved, 1);
  }
  const bool shortcutThere = c.saved || c.file == HeldFile::kOldShortcut;
  std::vector<std::u16string> expected = {u"first.lnk"};
  if (shortcutThere) expected.push_back(u"held.lnk");
  if (c.end == RunEnd::kAtTheEnd) expected.push_back(u"last.lnk");
  EXPECT_EQ(FileNames(root + u"\\_static"), expected) << "no temporary file after the run";
  if (shortcutThere) {
    const auto link = testsupport::ReadLinkProperties(heldShortcut);
    ASSERT_TRUE(link.has_value());
    EXPECT_EQ(link->Path, c.saved ? "C:\\new.exe" : "C:\\old.exe");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldFiles,
    testing::Values(
        HoldCase{"the temporary file held 400 ms without sharing", HeldFile::kTemporary, 0, 400ms, true},
        HoldCase{"the temporary file held 400 ms by a reader that shares reading and writing", HeldFile::kTemporary,
                 FILE_SHARE_READ | FILE_SHARE_WRITE, 400ms, true},
        HoldCase{"the temporary file held 2.5 s without sharing", HeldFile::kTemporary, 0, 2500ms, false},
        HoldCase{"the temporary file held past its retries by a reader that shares reading", HeldFile::kTemporary,
                 FILE_SHARE_READ, std::nullopt, false},
        HoldCase{"the temporary file held past its retries, then the run stopped", HeldFile::kTemporary, 0,
                 std::nullopt, false, RunEnd::kStopped},
        HoldCase{"the temporary file held past its retries, then the run failed", HeldFile::kTemporary, 0,
                 std::nullopt, false, RunEnd::kFailed},
        HoldCase{"the old shortcut held 300 ms by a reader that shares all", HeldFile::kOldShortcut, kShareAll,
                 300ms, true},
        HoldCase{"the old shortcut held 300 ms by a reader that shares reading", HeldFile::kOldShortcut,
                 FILE_SHARE_READ, 300ms, true},
        HoldCase{"the old shortcut held past its retries by a reader that shares all", HeldFile::kOldShortcut,
                 kShareAll, std::nullopt, false}),
    testsupport::LabelName());

}  // namespace
