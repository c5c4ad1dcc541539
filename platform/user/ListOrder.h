#pragma once
// The order of a sorted list box: names compared without regard to letter
// case in the collation of the user's locale (LC_ALL, else LC_COLLATE, else
// LANG; the root collation for C, POSIX or none). Accents and other marks
// still tell names apart; only case does not. Texts are UTF-8; a byte that
// is not valid UTF-8 sorts as the replacement character.

#include <string>
#include <string_view>

namespace user {

// A key whose byte order (std::string's operator<) is the order of the
// texts: equal keys for texts that the list box holds equal. Sorting by keys
// is how a large list is put in order at once.
std::string ListOrderKey(std::string_view text);

// Negative, zero or positive as `a` sorts before, with or after `b`.
int CompareListText(std::string_view a, std::string_view b);

}  // namespace user
