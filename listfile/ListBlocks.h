#pragma once
// The list's bytes as the scanner takes them: consecutive blocks of a fixed
// size, from a starting offset on. A list longer than one block is read on a
// thread of its own, a few blocks ahead of the scan, so that reading the file
// and decoding what was read overlap; a shorter list, or one where no thread
// can be started, is read block by block when the scanner asks.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "listfile/ListBytes.h"

namespace listfile {

class ListBlocks {
 public:
  struct Block {
    // The block's bytes. The `headroomBytes` before them are the block's own
    // too, for a caller that puts what it still needs of the block before
    // this one in front of it.
    unsigned char* bytes = nullptr;
    // Fewer than the block size only at the end of the source, or where it
    // has shrunk since its size was taken.
    std::size_t byteCount = 0;
    std::int64_t offset = 0;
  };

  // Blocks of `blockBytes` of the `sourceBytes` bytes of `source`, from
  // offset 0. The source is read from one thread at a time.
  ListBlocks(const IListBytes& source, std::int64_t sourceBytes, std::size_t blockBytes, std::size_t headroomBytes);
  // Waits for a read in progress: the source and the buffers outlive it.
  ~ListBlocks();
  ListBlocks(const ListBlocks&) = delete;
  ListBlocks& operator=(const ListBlocks&) = delete;

  // The next block, waited for. The block returned by the call before stays
  // valid; the one before that is given back to be read into. Rethrows the
  // error that ended its read. Past the end of the source, a block of no
  // bytes.
  Block Next();

  // Blocks start again at `offset`: those already read are dropped, and so
  // are the blocks returned before.
  void StartAt(std::int64_t offset);

 private:
  enum class SlotState { Free, Reading, Ready, Held };
  struct Slot {
    std::vector<unsigned char> buffer;  // headroom, then the block
    SlotState state = SlotState::Free;
    Block block;
    std::exception_ptr error;
  };

  // Reads the block at nextOffset_ into `slot`, outside the lock when
  // `lock` is given.
  void ReadInto(Slot& slot, std::unique_lock<std::mutex>* lock);
  bool SomethingToRead() const;
  void NotifyOutsideTheLock(std::unique_lock<std::mutex>& lock);
  void ReadOnThread();

  const IListBytes& source_;
  const std::int64_t sourceBytes_;
  const std::size_t blockBytes_;
  const std::size_t headroomBytes_;

  std::mutex mutex_;
  std::condition_variable changed_;
  // Taken in turn: the thread reads into slots_[fillAt_], Next() hands out
  // slots_[takeAt_]; the scanner holds the two it was given last.
  std::vector<Slot> slots_;
  std::size_t fillAt_ = 0;
  std::size_t takeAt_ = 0;
  std::size_t heldCount_ = 0;
  std::int64_t nextOffset_ = 0;  // of the next block to be read
  bool ended_ = false;           // a read came back short or failed: nothing more is read
  bool stopping_ = false;
  std::atomic<std::uint64_t> blocksRead_{0};  // for a scanner that waits without the lock
  std::thread reader_;  // last: started once everything above is in place
};

}  // namespace listfile
