#pragma once
// Item records and group chunks as the tests usually need them, built on the
// list-file builder. The reader takes the records of a chunk only when the
// chunk is longer than 300 bytes, so items carry room after their flag byte.

#include <cstddef>
#include <utility>
#include <string>
#include <vector>

#include "listbuilder/ListFileBuilder.h"

namespace testsupport {

using listbuilder::ListChunk;
using listbuilder::ListRecord;
using listbuilder::ListText;
using listbuilder::MakeListRecord;

// Room after the flag byte that makes a chunk holding one such record longer
// than 300 bytes whatever its texts.
inline constexpr std::size_t kRoomyPadding = 140;

// `record` with `paddingBytes` bytes after its flag byte.
ListRecord Padded(ListRecord record, std::size_t paddingBytes);

// `record` with room enough for its chunk to be read.
inline ListRecord Roomy(ListRecord record) { return Padded(std::move(record), kRoomyPadding); }

// An item with a name and the path "C:\<name>.exe", nothing else; roomy.
ListRecord BareItem(const std::string& name);

// An item whose texts all follow from `name`: the path "C:\<name>.exe",
// parameters "-<name>", working folder "C:\", description "<name> desc".
ListRecord NamedItem(const std::string& name, std::size_t paddingBytes = kRoomyPadding);

// An item with the fields that name its shortcut; roomy unless told.
ListRecord ShortcutItem(std::string name, std::string path, std::string description = {},
                        std::size_t paddingBytes = kRoomyPadding);

// A group chunk holding `records`.
ListChunk Group(ListText name, std::vector<ListRecord> records = {});

}  // namespace testsupport
