#include "listfile/ListBlocks.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "errors/Error.h"

// The fuzzing build reads every list on the scanning thread: a thread per
// input would cost more than the scan of most inputs.
#ifndef QAV2LNK_LIST_READ_AHEAD
#define QAV2LNK_LIST_READ_AHEAD 1
#endif

namespace listfile {

namespace {

// Two held by the scanner, two read ahead of it.
constexpr std::size_t kSlotCount = 4;
constexpr std::size_t kHeldAtMost = 2;
// How often a scanner waiting for a block gives way to other threads before
// it sleeps: a few hundred microseconds at most.
constexpr int kTurnsBeforeSleeping = 300;

}  // namespace

ListBlocks::ListBlocks(const IListBytes& source, std::int64_t sourceBytes, std::size_t blockBytes,
                       std::size_t headroomBytes)
    : source_(source),
      sourceBytes_(sourceBytes),
      blockBytes_(blockBytes),
      headroomBytes_(headroomBytes),
      slots_(kSlotCount) {
  if (!QAV2LNK_LIST_READ_AHEAD || sourceBytes <= static_cast<std::int64_t>(blockBytes)) return;
  try {
    reader_ = std::thread([this] { ReadOnThread(); });
  } catch (const std::system_error&) {
    // No thread to be had: the blocks are read when they are asked for.
  }
}

ListBlocks::~ListBlocks() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (reader_.joinable()) reader_.join();
}

// A thread woken while the lock is held would only wait for the lock next.
void ListBlocks::NotifyOutsideTheLock(std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  changed_.notify_all();
  lock.lock();
}

bool ListBlocks::SomethingToRead() const { return !ended_ && nextOffset_ < sourceBytes_; }

void ListBlocks::ReadInto(Slot& slot, std::unique_lock<std::mutex>* lock) {
  const std::int64_t offset = nextOffset_;
  const auto byteCount =
      static_cast<std::size_t>(std::min(sourceBytes_ - offset, static_cast<std::int64_t>(blockBytes_)));
  slot.state = SlotState::Reading;
  // The slot is the reader's alone until it is Ready: its buffer is filled
  // outside the lock.
  if (lock != nullptr) lock->unlock();
  std::size_t got = 0;
  std::exception_ptr error;
  try {
    if (slot.buffer.size() < headroomBytes_ + byteCount) slot.buffer.resize(headroomBytes_ + byteCount);
    got = source_.ReadAt(offset, slot.buffer.data() + headroomBytes_, byteCount);
  } catch (const std::bad_alloc&) {
    error = std::make_exception_ptr(errors::OutOfMemoryError());
  } catch (...) {
    error = std::current_exception();
  }
  if (lock != nullptr) lock->lock();
  slot.block = Block{slot.buffer.data() + headroomBytes_, got, offset};
  slot.error = error;
  slot.state = SlotState::Ready;
  nextOffset_ = offset + static_cast<std::int64_t>(byteCount);
  if (error || got < byteCount) ended_ = true;
  fillAt_ = (fillAt_ + 1) % kSlotCount;
  blocksRead_.fetch_add(1, std::memory_order_release);
}

void ListBlocks::ReadOnThread() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] {
      return stopping_ || (SomethingToRead() && slots_[fillAt_].state == SlotState::Free);
    });
    if (stopping_) return;
    ReadInto(slots_[fillAt_], &lock);
    NotifyOutsideTheLock(lock);
  }
}

ListBlocks::Block ListBlocks::Next() {
  std::unique_lock<std::mutex> lock(mutex_);
  if (heldCount_ == kHeldAtMost) {
    slots_[(takeAt_ + kSlotCount - kHeldAtMost) % kSlotCount].state = SlotState::Free;
    --heldCount_;
    NotifyOutsideTheLock(lock);
  }
  Slot& slot = slots_[takeAt_];
  if (reader_.joinable() && slot.state != SlotState::Ready) {
    // The thread reads more slowly than the scanner decodes, so the scanner
    // waits for nearly every block. Waking a thread that sleeps costs about
    // as much as reading a tenth of a block, so it gives way to other threads
    // for a while first, and sleeps only when the block is long in coming.
    const std::uint64_t seen = blocksRead_.load(std::memory_order_acquire);
    lock.unlock();
    for (int turn = 0; turn < kTurnsBeforeSleeping && blocksRead_.load(std::memory_order_acquire) == seen; ++turn) {
      std::this_thread::yield();
    }
    lock.lock();
  }
  // Without a thread nothing is read ahead: the slot to take is the one to
  // read into.
  if (!reader_.joinable() && slot.state == SlotState::Free && SomethingToRead()) ReadInto(slot, nullptr);
  changed_.wait(lock, [&] {
    return slot.state == SlotState::Ready || (slot.state == SlotState::Free && !SomethingToRead());
  });
  if (slot.state != SlotState::Ready) return Block{nullptr, 0, nextOffset_};
  slot.state = SlotState::Held;
  ++heldCount_;
  takeAt_ = (takeAt_ + 1) % kSlotCount;
  if (slot.error) std::rethrow_exception(slot.error);
  return slot.block;
}

void ListBlocks::StartAt(std::int64_t offset) {
  std::unique_lock<std::mutex> lock(mutex_);
  // A block being read goes into a slot's buffer: wait for it to arrive.
  changed_.wait(lock, [this] {
    return std::none_of(slots_.begin(), slots_.end(), [](const Slot& s) { return s.state == SlotState::Reading; });
  });
  for (Slot& slot : slots_) {
    slot.state = SlotState::Free;
    slot.error = nullptr;
  }
  fillAt_ = 0;
  takeAt_ = 0;
  heldCount_ = 0;
  nextOffset_ = offset;
  ended_ = false;
  lock.unlock();
  changed_.notify_all();
}

}  // namespace listfile
