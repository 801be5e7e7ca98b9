#pragma once
// The names of the temporary files a shortcut's save goes through, shared by
// both shell link objects and by the removal of what a save left behind.
//
// A save writes ".qav2lnk-<process id>-<number>.tmp" beside the shortcut and
// then puts it in the shortcut's place, so such a file exists only during a
// save. One that stays was left by a process that ended in the middle of a
// save (killed, crashed, power lost); the process id in its name tells
// whether its writer may still be at work.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The temporary file name for the `number`th save of the process `processId`.
std::string TemporarySaveName(std::uint32_t processId, std::uint32_t number);

// The process id in `fileName` when it is a name TemporarySaveName gives
// (decimal numbers without leading zeros that fit 32 bits, the letters as
// given); nothing for every other name, so a user's own file never matches.
std::optional<std::uint32_t> TemporarySaveWriter(std::string_view fileName);

}  // namespace platform
