// Dropped files: the text a drag-and-drop hands over (a "text/uri-list", one item a line,
// CR LF or LF; "#" lines are comments) turned into local paths. "file:" URIs lose their
// scheme and host ("file:///a", "file://localhost/a") and have their %XX escapes decoded;
// a plain absolute path is taken as it is; other schemes, other hosts and bad escapes are
// skipped.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> PathsFromUriList(const std::string& text);
