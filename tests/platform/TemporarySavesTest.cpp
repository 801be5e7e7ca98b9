// The temporary files of saves: their names, the order of a save's steps, and
// the removal of those that interrupted saves left behind. The same cases hold
// on both systems.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/TemporarySaves.h"
#include "text/Text.h"
#include "tests/listfile/AllocationLimit.h"
#include "tests/platform/HeldFolder.h"
#include "tests/support/CaseNames.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;

// ---- Names ----------------------------------------------------------------

struct NameCase {
  const char* label;
  std::string name;
  // Empty where the name is not one the program makes, which also means that no sweep may touch
  // the file.
  std::optional<std::uint32_t> writer;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

// One instance for each name; the check needs no files, since the writer is told from the name
// alone.
class TemporarySaveNames : public testing::TestWithParam<NameCase> {};

TEST_P(TemporarySaveNames, TellTheirWriterOnlyForTheProgramsOwnNames) {
  // An accepted name is ".qav2lnk-", the process id, a hyphen, the counter and ".tmp", in just
  // this case. Both numbers are plain decimals without a sign or leading zeros: counter 0 passes,
  // 00 does not. Strictness matters here, since a name that is accepted may lead to the file's
  // removal.
  EXPECT_EQ(platform::TemporarySaveWriter(GetParam().name), GetParam().writer) << GetParam().name;
}

// 4294967295 is odd (no Windows id) and above Linux's largest pid_max.
INSTANTIATE_TEST_SUITE_P(
    Cases, TemporarySaveNames,
    testing::Values(NameCase{"as made", platform::TemporarySaveName(1236, 7), 1236},
                    NameCase{"largest counter", platform::TemporarySaveName(88, 4294967295u), 88},
                    NameCase{"spelt out", ".qav2lnk-88-0.tmp", 88},
                    NameCase{"id zero", ".qav2lnk-0-0.tmp", std::nullopt},
                    NameCase{"id no process can have", ".qav2lnk-4294967295-0.tmp", std::nullopt},
                    NameCase{"id too large", ".qav2lnk-4294967296-0.tmp", std::nullopt},
                    NameCase{"leading zero", ".qav2lnk-088-0.tmp", std::nullopt},
                    NameCase{"counter with leading zero", ".qav2lnk-88-00.tmp", std::nullopt},
                    NameCase{"counter too large", ".qav2lnk-88-4294967296.tmp", std::nullopt},
                    NameCase{"no number", ".qav2lnk--0.tmp", std::nullopt},
                    NameCase{"no counter", ".qav2lnk-88.tmp", std::nullopt},
                    NameCase{"a letter in the id", ".qav2lnk-8x-0.tmp", std::nullopt},
                    NameCase{"a sign before the id", ".qav2lnk-+88-0.tmp", std::nullopt},
                    NameCase{"other extension", ".qav2lnk-88-0.lnk", std::nullopt},
                    NameCase{"more after the extension", ".qav2lnk-88-0.tmp.lnk", std::nullopt},
                    NameCase{"upper case", ".QAV2LNK-88-0.TMP", std::nullopt},
                    NameCase{"no leading dot", "qav2lnk-88-0.tmp", std::nullopt},
                    NameCase{"a users file", "notes.tmp", std::nullopt},
                    NameCase{"a shortcut", "qav2lnk-88-0.tmp.lnk", std::nullopt}),
    testsupport::LabelName());

// ---- A save's steps ---------------------------------------------------------

// Records the steps a save takes; each answers as the case says.
class RecordedSave final : public platform::TemporarySave {
 public:
  // By default every step succeeds and the name is free, which is the course of a first save; a
  // case changes only what it needs.
  bool writes = true;
  Placed placed = Placed::kPlaced;
  bool flushes = true;
  bool replaces = true;
  std::vector<std::string> steps;

  bool Write() override { return Step("write", writes); }
  // Has three answers, placed, taken and failed, so it cannot go through Step, which passes on a
  // bool.
  Placed PlaceIfFree() override {
    steps.push_back("place");
    return placed;
  }
  bool Flush() override { return Step("flush", flushes); }
  bool Replace() override { return Step("replace", replaces); }
  // Gives no answer: a save that gets here has already failed.
  void Discard() override { steps.push_back("discard"); }

 private:
  // Notes the step before giving its result, so a step that fails is in the list as well.
  bool Step(const char* name, bool result) {
    steps.push_back(name);
    return result;
  }
};

struct SaveCase {
  const char* label;
  // Runs on a fresh RecordedSave before the save starts.
  std::function<void(RecordedSave&)> setUp;
  std::vector<std::string> steps;
  bool saved;
};

void PrintTo(const SaveCase& c, std::ostream* out) { *out << c.label; }

class SaveSteps : public testing::TestWithParam<SaveCase> {};

// The list of steps is compared whole, so a step too many, one missing or one out of order fails
// the case as surely as a wrong result.
TEST_P(SaveSteps, FlushBeforeReplacingAndOnlyThen) {
  RecordedSave save;
  GetParam().setUp(save);
  EXPECT_EQ(platform::SaveThroughTemporary(save), GetParam().saved);
  EXPECT_EQ(save.steps, GetParam().steps);
}

using Placed = platform::TemporarySave::Placed;

// A free name needs two steps, write and place. Only a taken name leads on to flush and replace,
// so that the new content is on the disk before the old shortcut is given up. Each failure ends
// with discard and false, and no step after the failed one is tried; a successful save never
// discards.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveSteps,
    testing::Values(
        SaveCase{"first save", [](RecordedSave&) {}, {"write", "place"}, true},
        SaveCase{"over an existing shortcut", [](RecordedSave& s) { s.placed = Placed::kTaken; },
                 {"write", "place", "flush", "replace"}, true},
        SaveCase{"write fails", [](RecordedSave& s) { s.writes = false; }, {"write", "discard"}, false},
        SaveCase{"rename fails", [](RecordedSave& s) { s.placed = Placed::kFailed; },
                 {"write", "place", "discard"}, false},
        SaveCase{"flush fails",
                 [](RecordedSave& s) {
                   // The name has to be taken as well, because a save that finds it free never
                   // gets to the flush.
                   s.placed = Placed::kTaken;
                   s.flushes = false;
                 },
                 {"write", "place", "flush", "discard"}, false},
        SaveCase{"replace fails",
                 [](RecordedSave& s) {
                   // Again the taken name is what brings the save to this step; the flush before
                   // it succeeds.
                   s.placed = Placed::kTaken;
                   s.replaces = false;
                 },
                 {"write", "place", "flush", "replace", "discard"}, false}),
    testsupport::LabelName());

// ---- The sweep of leftovers -------------------------------------------------

// One process that runs and one that has ended, for all the sweep's cases.
struct Writers {
  // Stays alive through all the cases, so its id belongs to a running process whenever a sweep
  // looks.
  testsupport::ChildProcess running;
  testsupport::ChildProcess ended;
  // Ends the second child at once; its id can still be asked for afterwards, and the cases name
  // their leftovers by it.
  Writers() { ended.End(); }
};

// Created on first use and then shared, so the children start only when a case needs them and only
// once.
Writers& TheWriters() {
  static Writers writers;
  return writers;
}

// When the file was written, seen from the start of the sweeping process.
enum class Written { kBeforeTheSweeperStarted, kAfter };

struct SweepCase {
  const char* label;
  // A function and not a string, because the cases are built before the tests run, while the ids
  // exist only once the children have started.
  std::function<std::string(const Writers&)> name;
  Written written;
  bool removed;
  // Makes the entry a folder with the given name instead of a file.
  bool asFolder = false;
};

void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.label; }

class LeftoverSweep : public testing::TestWithParam<SweepCase> {};

// Puts one candidate and one user's file into a fresh folder, sweeps it with a start time chosen
// by the case, and looks at which of the two are left.
TEST_P(LeftoverSweep, RemovesOnlyWhatIsSurelyOurs) {
  const SweepCase& c = GetParam();
  TempFolder folder;
  const std::string name = c.name(TheWriters());
  const std::u16string path = folder.Path() + u"\\" + text::Utf8ToUtf16(name);
  if (c.asFolder) {
    ASSERT_TRUE(platform::CreateFolder(path));
  } else {
    testsupport::WriteFileBytes(path, "half a shortcut");
  }
  // Present in every case, so a sweep that clears too much is noticed even where the candidate is
  // meant to go.
  testsupport::WriteFileBytes(folder.Path() + u"\\notes.txt", "a user's file");
  // The file was just written: a sweeper that started an hour from now finds
  // it written before its start, one that started an hour ago after it.
  const auto now = std::chrono::system_clock::now();
  // A whole hour either way keeps coarse file times from deciding the outcome.
  const auto start = c.written == Written::kBeforeTheSweeperStarted ? now + std::chrono::hours(1)
                                                                    : now - std::chrono::hours(1);

  // The variant that is handed the start time; the program's own sweep takes no such argument.
  platform::RemoveLeftoverSavesWrittenBefore(folder.Path(), start);

  // Holds for folders too: a folder with a leftover's name has to be there still.
  EXPECT_EQ(fs::exists(testsupport::FileSystemPathOf(path)), !c.removed) << name;
  EXPECT_TRUE(fs::exists(testsupport::FileSystemPathOf(folder.Path() + u"\\notes.txt")));
}

// The counter is fixed at 3, as only the id and the spelling tell the sweep whose file it is.
std::string Named(std::uint32_t processId) { return platform::TemporarySaveName(processId, 3); }

// Removal needs everything at once: an exact name, a writer that has ended, a time before the
// sweeper's start, and a plain file. Only the first case meets all of them; each of the others
// breaks one condition and must keep its entry. The leading zero case, for one, has the right id
// and age and fails on the spelling alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeftoverSweep,
    testing::Values(
        SweepCase{"ended writer written before", [](const Writers& w) { return Named(w.ended.Id()); },
                  Written::kBeforeTheSweeperStarted, true},
        SweepCase{"ended writer written after", [](const Writers& w) { return Named(w.ended.Id()); },
                  Written::kAfter, false},
        SweepCase{"running writer", [](const Writers& w) { return Named(w.running.Id()); },
                  Written::kBeforeTheSweeperStarted, false},
        SweepCase{"the sweepers own id", [](const Writers&) { return Named(testsupport::CurrentProcessId()); },
                  Written::kBeforeTheSweeperStarted, false},
        SweepCase{"id zero", [](const Writers&) { return std::string(".qav2lnk-0-3.tmp"); },
                  Written::kBeforeTheSweeperStarted, false},
        SweepCase{"id no process can have", [](const Writers&) { return std::string(".qav2lnk-4294967295-3.tmp"); },
                  Written::kBeforeTheSweeperStarted, false},
        SweepCase{"leading zero",
                  [](const Writers& w) { return ".qav2lnk-0" + std::to_string(w.ended.Id()) + "-3.tmp"; },
                  Written::kBeforeTheSweeperStarted, false},
        SweepCase{"more after the extension", [](const Writers& w) { return Named(w.ended.Id()) + ".bak"; },
                  Written::kBeforeTheSweeperStarted, false},
        SweepCase{"no counter",
                  [](const Writers& w) { return ".qav2lnk-" + std::to_string(w.ended.Id()) + ".tmp"; },
                  Written::kBeforeTheSweeperStarted, false},
        SweepCase{"a folder so named", [](const Writers& w) { return Named(w.ended.Id()); },
                  Written::kBeforeTheSweeperStarted, false, true}),
    testsupport::LabelName());

// The program's own sweep, with the start it takes from this very process:
// a leftover of an ended process stays while it is younger than this
// process (it may be the save of an instance started after that one ended,
// which got its id), and goes once it is older.
TEST(LeftoverSaves, TheProgramsSweepKeepsWhatWasWrittenSinceItsProcessStarted) {
  TempFolder folder;
  // Both files name the same ended writer, so their age is the only thing that can tell them
  // apart; the counters 3 and 4 just keep the names distinct.
  const std::uint32_t ended = TheWriters().ended.Id();
  const std::u16string young = folder.Path() + u"\\" + text::Utf8ToUtf16(platform::TemporarySaveName(ended, 3));
  const std::u16string old = folder.Path() + u"\\" + text::Utf8ToUtf16(platform::TemporarySaveName(ended, 4));
  testsupport::WriteFileBytes(young, "a save in progress");
  testsupport::WriteFileBytes(old, "half a shortcut");
  // Set back to well before this test program started.
  const fs::path oldPath = testsupport::FileSystemPathOf(old);
  // Moved back from the file's own time, which avoids converting between the file clock and the
  // system clock.
  fs::last_write_time(oldPath, fs::last_write_time(oldPath) - std::chrono::hours(24));

  // Called without a start time, unlike in the cases above, so the process's real start decides.
  platform::RemoveLeftoverSaves(folder.Path());

  EXPECT_TRUE(fs::exists(testsupport::FileSystemPathOf(young)));
  EXPECT_FALSE(fs::exists(oldPath));
}

// Without memory for the folder's list the sweep gives up, quietly: a run
// never fails for it, and the folder is not kept open.
TEST(LeftoverSaves, ASweepWithoutMemoryNeitherFailsNorKeepsTheFolderOpen) {
  TempFolder folder;
  // More files than a list of a few kilobytes holds.
  for (int i = 0; i < 200; ++i) {
    // The content does not matter here, only the number of names.
    testsupport::WriteFileBytes(folder.Path() + u"\\" + text::Utf8ToUtf16(std::to_string(i) + ".lnk"), "");
  }
  // The starting point: if the folder were already held by something else, the checks after the
  // sweep would tell nothing.
  ASSERT_FALSE(platformtest::FolderIsHeld(folder.Path()));
  {
    // 4096 bytes leave about 20 for each of the 200 entries, so a list that grows in one block has
    // to ask for more than it may have.
    const listfiletest::LargeAllocationsFail noRoom(4096);
    // Shows that the limit really is hit. If listing the folder succeeded here, a quiet sweep
    // below would prove nothing.
    EXPECT_THROW(platform::FilesIn(folder.Path()), std::bad_alloc) << "the case runs out of memory";
    // The listing was left by an exception, so the search it had open must be closed on that way
    // out too.
    EXPECT_FALSE(platformtest::FolderIsHeld(folder.Path()));
    EXPECT_NO_THROW(platform::RemoveLeftoverSaves(folder.Path()));
  }
  EXPECT_FALSE(platformtest::FolderIsHeld(folder.Path()));
  // Once the limit is gone the list is complete again, so the failed sweep removed none of the
  // files.
  EXPECT_EQ(platform::FilesIn(folder.Path()).size(), 200u);
}

// ---- What one run's saves share ----------------------------------------------

struct RefusalCase {
  const char* label;
  // The first word picks the call and the last letter the folder.
  std::vector<std::string> events;  // "refused a", "saved b": what the saves in folders a and b told the run
  int inA;                          // refusals in a row in folder a afterwards
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.label; }

class RefusalsInARow : public testing::TestWithParam<RefusalCase> {};

// Plays the events into a new run and then asks for folder a alone; what happens in b matters only
// through its effect on a.
TEST_P(RefusalsInARow, CountOneFolderUntilASaveThere) {
  platform::SaveRun run;
  for (const std::string& event : GetParam().events) {
    // Neither path needs to exist, as the run is only told about folders here and saves nothing in
    // them.
    const std::u16string folder = event.back() == 'a' ? u"C:\\out\\a" : u"C:\\out\\b";
    // rfind with position 0 looks at the start of the string only, so this tests for a prefix.
    if (event.rfind("refused", 0) == 0) {
      run.Refused(folder);
    } else {
      run.Saved(folder);
    }
  }
  EXPECT_EQ(run.RefusedInARow(u"C:\\out\\a"), GetParam().inA);
}

// The count belongs to one folder at a time. "refused a, refused b, refused a" gives 1, because
// the refusal in b ended the series in a. A save ends only the series of its own folder: after two
// refusals in a, a save in b leaves the 2 as it is.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalsInARow,
    testing::Values(RefusalCase{"none", {}, 0},
                    RefusalCase{"three refused", {"refused a", "refused a", "refused a"}, 3},
                    RefusalCase{"a save gives the retries back", {"refused a", "refused a", "saved a"}, 0},
                    RefusalCase{"refused again after a save", {"refused a", "saved a", "refused a"}, 1},
                    RefusalCase{"a save in another folder changes nothing", {"refused a", "refused a", "saved b"}, 2},
                    RefusalCase{"another folder's refusals start anew", {"refused a", "refused b", "refused a"}, 1}),
    testsupport::LabelName());

TEST(SaveRun, RemovesTheTemporaryFilesItWasHandedWhenItEnds) {
  TempFolder folder;
  const std::u16string kept = folder.Path() + u"\\" + text::Utf8ToUtf16(platform::TemporarySaveName(4, 1));
  // The same writer and the same form of name, but never handed to the run.
  const std::u16string other = folder.Path() + u"\\" + text::Utf8ToUtf16(platform::TemporarySaveName(4, 2));
  testsupport::WriteFileBytes(kept, "held for a while");
  testsupport::WriteFileBytes(other, "someone else's");
  {
    platform::SaveRun run;
    run.KeepForTheEnd(kept);
    // A path without a file is accepted and counted like any other, and its removal at the end
    // must pass quietly.
    run.KeepForTheEnd(folder.Path() + u"\\gone already.tmp");
    EXPECT_EQ(run.HeldTemporaryCount(), 2u);
    EXPECT_TRUE(fs::exists(testsupport::FileSystemPathOf(kept))) << "kept until the run ends";
  }
  EXPECT_FALSE(fs::exists(testsupport::FileSystemPathOf(kept)));
  // The run removes the paths it was given and does not sweep the folder for similar names.
  EXPECT_TRUE(fs::exists(testsupport::FileSystemPathOf(other)));
}

TEST(LeftoverSaves, AMissingFolderIsNoError) {
  TempFolder folder;
  platform::RemoveLeftoverSaves(folder.Path() + u"\\nosuch");
  // The sweep must not create the folder it was asked to look in.
  EXPECT_TRUE(fs::is_empty(fs::path(folder.HostPath())));
}

}  // namespace
