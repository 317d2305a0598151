// Text from outside the game (file names, command-line arguments, script lines, scene values)
// made safe to print on a terminal: control bytes could otherwise move the cursor, retitle the
// window or hide what a message says. Every message that echoes outside text goes through here
// before it reaches stderr or stdout.
#pragma once

#include <string>
#include <string_view>

namespace tp {

// `text` with every control character (C0, DEL and the C1 range U+0080..U+009F) and every byte
// that is not part of well-formed UTF-8 written as \xNN, and a backslash as \\, so the escaped
// form cannot be mistaken for the bytes themselves. Tabs become \t. Other text, non-ASCII
// letters included, is kept as it is.
std::string printable(std::string_view text);

}  // namespace tp
