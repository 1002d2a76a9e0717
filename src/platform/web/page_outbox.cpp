// The browser's analytics outbox: the page's "analytics" store (see
// tombeck_pre.js), rows {uuid, event} beside the plain lines. The page read
// the waiting rows before the game started; this copy answers the reads,
// and every change is handed to the page, which writes it once the frame's
// code has returned (the game never waits on the database).
#include <emscripten/emscripten.h>

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/web/js_string.h"
#include "platform/web/page_outbox.h"

// clang-format off
EM_JS(char*, tombeck_outbox_read, (), { return Module.tombeckCString(Module.tombeckOutboxRead()); });
EM_JS(void, tombeck_outbox_add, (const char* uuid, const char* event), {
  Module.tombeckOutboxAdd(UTF8ToString(uuid), UTF8ToString(event));
});
EM_JS(void, tombeck_outbox_remove, (const char* uuids), { Module.tombeckOutboxRemove(JSON.parse(UTF8ToString(uuids))); });
EM_JS(void, tombeck_outbox_dropped, (double count), { Module.tombeckOutboxDropped(count); });
// clang-format on

namespace engine::analytics {
namespace {

class PageOutbox : public Outbox {
 public:
  PageOutbox() {
    const nlohmann::json stored = nlohmann::json::parse(compat::TakeJsString(tombeck_outbox_read()), nullptr, false);
    if (!stored.is_object()) return;
    if (auto events = stored.find("events"); events != stored.end() && events->is_array())
      for (const auto& row : *events)
        if (row.is_array() && row.size() == 2 && row[0].is_string() && row[1].is_string())
          memory_.Add({row[0].get<std::string>(), row[1].get<std::string>()});
    if (auto dropped = stored.find("dropped"); dropped != stored.end() && dropped->is_number_integer())
      memory_.SetDropped(dropped->get<std::int64_t>());
  }

  void Add(const OutboxEntry& entry) override {
    memory_.Add(entry);
    tombeck_outbox_add(entry.uuid.c_str(), entry.event.c_str());
  }
  std::vector<OutboxEntry> Oldest(std::size_t count) const override { return memory_.Oldest(count); }
  void Remove(const std::vector<std::string>& uuids) override {
    if (uuids.empty()) return;
    memory_.Remove(uuids);
    tombeck_outbox_remove(nlohmann::json(uuids).dump().c_str());
  }
  void DropOldest(std::size_t count) override {
    std::vector<std::string> uuids;
    for (const auto& e : memory_.Oldest(count)) uuids.push_back(e.uuid);
    Remove(uuids);
  }
  std::size_t Size() const override { return memory_.Size(); }
  std::int64_t Dropped() const override { return memory_.Dropped(); }
  void SetDropped(std::int64_t count) override {
    memory_.SetDropped(count);
    tombeck_outbox_dropped(static_cast<double>(count));
  }

 private:
  MemoryOutbox memory_;
};

}  // namespace

std::unique_ptr<Outbox> OpenPageOutbox() { return std::make_unique<PageOutbox>(); }

}  // namespace engine::analytics
