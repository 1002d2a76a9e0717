#pragma once
// What a dialog receives when it is set up; dialogs that need input subclass it.
namespace tombeck {

class DialogParam {
 public:
  virtual ~DialogParam() = default;
};

}  // namespace tombeck
