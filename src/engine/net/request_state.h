#pragma once
// The life of one HTTP request, as a routine polls it each frame.
namespace engine::net {

enum class RequestState {
  Initial,          // built, not sent yet
  Processing,       // sent; the transfer runs
  Finished,         // a whole response arrived, whatever its status
  ConnectionError,  // no connection or no trusted TLS session
  Timeout,          // the connect or the total time-out ran out
  BodyTooLarge,     // the body (decompressed) passed the size cap
  TransferError,    // the response broke off or could not be decoded
  NotAllowed,       // the address or a redirect target is refused
};

inline bool IsPending(RequestState s) { return s == RequestState::Initial || s == RequestState::Processing; }
inline bool IsFailure(RequestState s) { return !IsPending(s) && s != RequestState::Finished; }
const char* ToString(RequestState s);

}  // namespace engine::net
