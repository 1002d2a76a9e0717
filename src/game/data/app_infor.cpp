/*
 * Describes the remote app configuration field by field and builds the values a new player starts
 * with. The field table maps each string member to a name, and the factory fills the same members,
 * so the two lists have to stay in step with the class. Ad unit ids come from the build settings,
 * the rest from literals here.
 */
#include "game/data/app_infor.h"

#include "game/data/ad_unit_settings.h"
#include "game/data/field_codec.h"

namespace tombeck {

// The table is built on the first call and shared by every later one.
const FieldTable& AppInfor::Table() {
  // These names are the members of the stored and downloaded JSON, so changing one, even an oddly
  // spelt one such as update_tile, stops it matching documents already written.
  static const FieldTable table("AppInfor", {
                                                MakeField("version_name", &AppInfor::version_name),
                                                MakeField("version_code", &AppInfor::version_code),
                                                MakeField("admob_show_banner", &AppInfor::admob_show_banner),
                                                MakeField("admob_show_inter", &AppInfor::admob_show_inter),
                                                MakeField("admob_show_native", &AppInfor::admob_show_native),
                                                MakeField("admob_show_reward", &AppInfor::admob_show_reward),
                                                MakeField("inter_start", &AppInfor::inter_start),
                                                MakeField("inter_delay", &AppInfor::inter_delay),
                                                MakeField("admob_banner", &AppInfor::admob_banner),
                                                MakeField("admob_inter", &AppInfor::admob_inter),
                                                MakeField("admob_native", &AppInfor::admob_native),
                                                MakeField("admob_reward", &AppInfor::admob_reward),
                                                MakeField("admob_account", &AppInfor::admob_account),
                                                MakeField("product", &AppInfor::product),
                                                MakeField("update_mode", &AppInfor::update_mode),
                                                MakeField("update_tile", &AppInfor::update_tile),
                                                MakeField("update_message", &AppInfor::update_message),
                                                MakeField("update_action", &AppInfor::update_action),
                                                MakeField("update_link", &AppInfor::update_link),
                                            });
  return table;
}

// Each call returns a new record, so a caller can change its copy without affecting other
// defaults. A field added to the class but not set here starts as an empty string.
std::shared_ptr<AppInfor> MakeDefaultAppInfor() {
  auto a = std::make_shared<AppInfor>();
  // Flags and numbers are text as well, since every field is a string: readers get "1" or "30",
  // not a bool or an int.
  a->version_name = "1.0.0";
  a->version_code = "1";
  a->admob_show_banner = "1";
  a->admob_show_inter = "1";
  a->admob_show_native = "1";
  a->admob_show_reward = "1";
  a->inter_start = "0";
  a->inter_delay = "30";
  a->admob_banner = ad_unit_settings::kBanner;
  a->admob_inter = ad_unit_settings::kInterstitial;
  // "not-have" is ordinary, non-empty text, so a test for an empty string does not catch it, here
  // or in the update fields below.
  a->admob_native = "not-have";
  a->admob_reward = ad_unit_settings::kRewarded;
  a->admob_account = "vendrel";
  a->product = "android_tombeck";
  a->update_mode = "0";
  a->update_tile = "New Version Available";
  a->update_message = "not-have";
  a->update_action = "Update Now!";
  a->update_link = "not-have";
  return a;
}

}  // namespace tombeck
