#pragma once
// What a view receives when it is set up. Views that need input subclass it;
// every caller in the game passes none.
namespace tombeck {

class ParamView {
 public:
  virtual ~ParamView() = default;
};

}  // namespace tombeck
