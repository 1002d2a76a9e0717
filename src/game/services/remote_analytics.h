#pragma once
// The analytics member of the downloaded remote configuration, read apart
// from AppInfor (whose record keeps its own fields): {"analytics": {"host":
// "https://capture.example.org", "key": "<project token>"}} points the
// delivery at that capture server from now on (and at later starts); an empty
// host sends nothing; a document without the member gives the game's own
// setting back. A member of another shape is reported and changes nothing.
#include <string>

namespace tombeck {

// `body` is the whole downloaded document; `url` names it in log lines.
void ApplyRemoteAnalytics(const std::string& url, const std::string& body);

}  // namespace tombeck
