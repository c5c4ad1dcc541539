#pragma once
// Internal: the application that opens a MIME type, chosen as the XDG MIME
// applications rules say:
// - the association files, in precedence order: in each of $XDG_CONFIG_HOME,
//   $XDG_CONFIG_DIRS, then the applications folders of $XDG_DATA_HOME and
//   $XDG_DATA_DIRS, first "<desktop>-mimeapps.list" for each name of
//   $XDG_CURRENT_DESKTOP (lower-cased), then "mimeapps.list";
// - the default: in each file in turn, the first installed id of its
//   [Default Applications] list that no [Removed Associations] of that file
//   or an earlier one removes;
// - failing that, the first installed one of the preference list: each
//   file's defaults and [Added Associations] (without the ids removed so
//   far), then the applications whose desktop files declare the type
//   (without any removed id);
// - the type as itself first, then each type it is a kind of.
// Desktop-specific files count only for their defaults. A type named by one
// of its aliases in any file is the type itself.

#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/internal/DesktopApplications.h"

namespace registry::detail {

std::optional<Application> DefaultApplicationOf(std::string_view type);

}  // namespace registry::detail
