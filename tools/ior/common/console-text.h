/* Text for the terminal's character set. GLib's texts, in help and in
 * messages, hold typographic ellipses and quotes; where the locale is not
 * UTF-8 they go out as ASCII, where GLib would print '?' for each. */
#ifndef IOR_COMMON_CONSOLE_TEXT_H
#define IOR_COMMON_CONSOLE_TEXT_H

#include <string>
#include <string_view>

namespace ior {

std::string console_text(std::string_view s);

}  // namespace ior

#endif
