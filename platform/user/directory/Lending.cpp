// The window directory lends the message core the windows of other
// processes: their handles go through the directory, and the first
// top-level window of this process opens its endpoint.

#include "platform/user/WindowDirectory.h"
#include "platform/user/core/Internal.h"
#include "platform/user/directory/Endpoint.h"

namespace user::detail {
namespace {

constexpr RemoteWindows kRemoteWindows{&directory::PostMessageTo, &directory::SendMessageTo,
                                       &directory::ShowWindowOf, &directory::IsWindowVisibleOf,
                                       &EnsureEndpoint};

[[maybe_unused]] const bool g_lent = (LendRemoteWindows(&kRemoteWindows), true);

}  // namespace
}  // namespace user::detail
