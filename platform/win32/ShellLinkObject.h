#pragma once
// The shell link object of a given COM class, for the platform's
// CreateShellLink (CLSID_ShellLink) and for tests of its failures.

#include <windows.h>

#include <memory>

#include "platform/Platform.h"

namespace platform {

// Creates an object of `classId` for texts of `codePage` and takes its
// IShellLinkA (IShellLinkW for a code page other than the system's) and
// IPersistFile. Throws ComError when it cannot be created,
// InterfaceNotSupportedError when it lacks one of the two.
std::unique_ptr<ShellLink> CreateShellLinkOfClass(const CLSID& classId, unsigned codePage);

}  // namespace platform
