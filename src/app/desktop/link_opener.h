#pragma once

#include <string>
#include <string_view>

namespace app {

// Hands the links the game opens to the desktop's browser (xdg-open, started directly, without a
// shell). Only web links go out: store links (market://) and anything else are left to the log,
// so a link from content or a download can never start another kind of handler.
class LinkOpener {
  public:
    // An http or https link of printable characters, nothing else.
    static bool IsWebLink(std::string_view url);
    // Starts the browser on a web link; false (after a warning) when it is not one or the
    // browser cannot be started.
    static bool Open(const std::string& url);
};

}  // namespace app
