#include "platform/Error.h"
#include "platform/Platform.h"
namespace platform {
std::unique_ptr<ShellLink> CreateShellLink() { throw Error("placeholder"); }
}
