#pragma once
// AppInfor: the remote app configuration, 19 strings. The stored node under
// "appinfor" and the downloaded document share this shape: one JSON member
// per field, each with a string value.
#include <memory>
#include <string>

#include "game/data/record.h"

namespace tombeck {

class AppInfor : public RecordOf<AppInfor> {
 public:
  std::string version_name;
  std::string version_code;
  std::string admob_show_banner;
  std::string admob_show_inter;
  std::string admob_show_native;
  std::string admob_show_reward;
  std::string inter_start;
  std::string inter_delay;
  std::string admob_banner;
  std::string admob_inter;
  std::string admob_native;
  std::string admob_reward;
  std::string admob_account;
  std::string product;
  std::string update_mode;
  std::string update_tile;
  std::string update_message;
  std::string update_action;
  std::string update_link;

  static const FieldTable& Table();
};

// The configuration a new player starts with (the ad unit ids are build settings).
std::shared_ptr<AppInfor> MakeDefaultAppInfor();

}  // namespace tombeck
