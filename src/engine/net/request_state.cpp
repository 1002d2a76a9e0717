/*
 * Gives each request state a short lower-case label, which HttpRequest::Fail places in its error
 * text.
 */
#include "engine/net/request_state.h"

namespace engine::net {

const char* ToString(RequestState s) {
  switch (s) {
    case RequestState::Initial:
      return "initial";
    case RequestState::Processing:
      return "processing";
    case RequestState::Finished:
      return "finished";
    case RequestState::ConnectionError:
      return "connection error";
    case RequestState::Timeout:
      return "time-out";
    case RequestState::BodyTooLarge:
      return "body too large";
    case RequestState::TransferError:
      return "transfer error";
    case RequestState::NotAllowed:
      return "not allowed";
  }
  // Reached only by a value outside the enumerators; without a default label, compilers can warn
  // when a new state lacks a case.
  return "unknown";
}

}  // namespace engine::net
