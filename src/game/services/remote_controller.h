#pragma once
// Downloads the remote copy of the AppInfor record once per start and keeps
// it when it carries a higher version_code than the stored one.
//
// The endpoint is a setting (command line --remote-config-host, or the
// settings file): a base address "scheme://host[:port]". Plain http is only
// accepted for loopback hosts. With no endpoint set the download fails at
// once and the callback still runs.
#include <string>

#include "engine/callback.h"
#include "engine/routine.h"
#include "game/frame/base/singleton.h"

namespace tombeck {

class RemoteController : public Varnholt::Base::DesignPattern::SceneSingleton<RemoteController> {
 public:
  // Sets the endpoint for controllers created afterwards in the running
  // engine (a new engine has none). Returns an empty string when accepted,
  // otherwise what is wrong with it (the old endpoint stays). An empty `base`
  // clears it.
  static std::string SetEndpoint(const std::string& base);
  static const std::string& Endpoint();

  RemoteController();

  // Starts Get_Json(Url_Str_Android, callBack) and returns at once; callBack
  // runs when the download routine ends, whatever its outcome.
  void Initilize(engine::Callback callBack = {});
  engine::Routine Get_Json(std::string url, engine::Callback callBack);

  // Empty when no endpoint is set.
  const std::string Url_Str_Android;
  const std::string Url_Str_IOS;
};

}  // namespace tombeck
