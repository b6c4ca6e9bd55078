#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Result.h"
#include "services/net/ServerUrl.h"

namespace Qel::Kestrav::Vantora::Services {

// What the network thread hands to the main thread, in the order it happened.
struct LinkEvent {
    enum class Kind { Opened, Message, Closed };
    Kind mKind = Kind::Message;
    // The text of a message, or why the link closed.
    std::string mText;
};

struct LinkSettings {
    // wss: check the server's certificate against the system's authorities, or against mCaFile when set.
    bool mVerifyPeer = true;
    std::string mCaFile;
    double mConnectTimeoutSeconds = 5.0;
    // A server silent for this long (it is pinged half-way) is gone; the link closes.
    double mIdleTimeoutSeconds = 20.0;
};

// One WebSocket connection on a thread of its own. Every call is made from the main thread; what the
// socket receives waits in a queue until the main thread takes it, so nothing else crosses threads.
// In a browser (BrowserWebSocketLink.cpp) the page's own WebSocket stands in for the thread: its events
// arrive between frames and wait in the same queue; wss certificates are the browser's business there, so
// mVerifyPeer and mCaFile do not apply, and as a page cannot send pings the link sends the room protocol's
// "ping" request instead.
class WebSocketLink {
public:
    explicit WebSocketLink(LinkSettings settings = {});
    // Closes the connection (bounded by the connect time-out) and joins the network thread.
    ~WebSocketLink();
    WebSocketLink(const WebSocketLink&) = delete;
    WebSocketLink& operator=(const WebSocketLink&) = delete;

    // Starts connecting; Opened or Closed follows. Text sent before Opened goes out right after it.
    Platform::Status Open(const ServerUrl& url);
    void Send(std::string text);
    // Sends a close frame after what is queued.
    void Close();
    std::vector<LinkEvent> TakeEvents();
#ifndef __EMSCRIPTEN__
    // Blocks until an event waits to be taken or `seconds` have passed; true when one waits. A page
    // cannot block (its events arrive only once control is back with the browser), so the web build
    // has none.
    bool WaitForEvent(double seconds);
#endif

    // Defined in each build's source beside the socket code it shares.
    struct Impl;

private:
    std::unique_ptr<Impl> mImpl;
};

}  // namespace Qel::Kestrav::Vantora::Services
