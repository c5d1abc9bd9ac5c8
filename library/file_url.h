#pragma once

#include <optional>
#include <string>

class QUrl;

namespace tonnelix {

// The path a file URL names, in the bytes the system spells it with (QUrl::toLocalFile would
// turn bytes that are not valid UTF-8 into U+FFFD); none for a URL of another scheme, or for
// another machine's file that the system cannot open by a path. On Windows a share's URL
// (file://nas/musique/a.mp3) names the network path //nas/musique/a.mp3; on Linux only
// "localhost" or no host is this machine.
std::optional<std::string> path_of_file_url(const QUrl& url);

}  // namespace tonnelix
