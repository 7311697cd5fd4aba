// The asynchronous forms of WAIT, PAUSE, SEND_FILE, RECEIVE_FILE, QUERY_HOST_UPDATE and
// QUERY_COMM_EVENT (hllapiAsync), and GET_REQUEST_COMPLETION (125), which fetches a completed
// one. A request runs on a thread of its own, on its own copy of the four words; an eventfd
// becomes readable when it completes, and its result goes back into the caller's words then.
// The notifications complete at the first update or connection change (they are polled). A
// cancel (hllapiCancelRequest) ends the request at once: the host is told to stop a transfer,
// and a wait the call is still in ends unseen.
//
//   long fd = hllapiAsync(&fn, data, &len, &rc);   // rc: the request id until it completes
//   poll fd readable ...
//   GET_REQUEST_COMPLETION "A" 'N' id -> the function, the length and the return code
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "ehllapi/call.h"
#include "ehllapi/return_codes.h"

namespace ehllapi {

class Application;

// Runs one call of the four words under the call lock, as the entry points do.
using RunCall = std::function<void(std::uint16_t function, char* data, std::size_t capacity,
                                   std::uint16_t* length, std::uint16_t* position)>;

// Whether a function has an asynchronous form here.
bool runsAsynchronously(std::uint16_t function);

// Starts the request; the caller's words get its result when it completes. Returns the
// descriptor, with the request id in *position until then, or -1 when no thread or
// descriptor can be had.
int startRequest(std::uint16_t function, char* data, int* length, int* position,
                 const RunCall& run);

// Ends a pending request: 0, or 42 when no request has that id, 38 when it has completed
// already (GET_REQUEST_COMPLETION fetches it).
ReturnCode cancelRequest(std::uint16_t id);

// GET_REQUEST_COMPLETION: +0 PSID (blank: any session), +1 N (no wait) or W (wait), +2 the
// request id, 0 for any; on completion +4 its function, +6 reserved (the reference's address
// of the data string: the data went back to the caller's own buffer), +10 its length, +12 its
// return code. Runs beside the other calls, as the requests' own calls take the call lock.
ReturnCode getRequestCompletion(Application& app, Call& call);

}  // namespace ehllapi
