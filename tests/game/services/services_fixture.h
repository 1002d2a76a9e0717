#pragma once
// The data fixture plus what the services need around it: a created player
// document, helpers to edit the stored remote-configuration record, and a
// frame loop on the headless engine's fixed step.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>
#include "game/data/data_fixture.h"

#include "game/data/app_infor.h"
#include "support/engine_fixture.h"

namespace servicestest {

class ServicesFixture : public datatest::DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    Create();
  }

  // Changes one field of the stored record and writes it back.
  void SetStored(std::string tombeck::AppInfor::*field, std::string value) {
    auto info = api->GetAppInfo();
    (*info).*field = std::move(value);
    api->UpdateAppInfor(info);
  }
  std::string StoredText() const { return tombeck::ToJson(*api->GetAppInfo()); }

  void Frame() { Tick(); }
  void RunFor(double seconds) { TickSeconds(seconds); }
  // Frames until `done` holds; real time passes too, for work on sockets.
  bool RunUntil(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
};

}  // namespace servicestest
