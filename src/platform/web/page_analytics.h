#pragma once
// The browser's analytics lines: the data folder is the page's memory there,
// so while a PageAnalytics lives each event's line goes to the page's
// database instead (the "analytics" store, tombeck_pre.js), the same text the
// desktop appends to analytics.jsonl. The write is the page's, later than the
// event; the game never waits on it. window.tombeck.analyticsLines() reads
// the kept lines back, oldest first.
namespace platform {

class PageAnalytics {
 public:
  PageAnalytics();
  ~PageAnalytics();
  PageAnalytics(const PageAnalytics&) = delete;
  PageAnalytics& operator=(const PageAnalytics&) = delete;
};

}  // namespace platform
