// The link of the web build: the page's own WebSocket, through emscripten's binding. Every callback runs
// on the page's one thread between frames, so the queue needs no lock; a timer of the page's event loop
// watches the time-outs, since nothing else runs while the game waits for the next frame.
#include "services/net/WebSocketLink.h"

#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/websocket.h>

#include <array>
#include <cstdio>
#include <deque>
#include <iterator>
#include <utility>

#include "protocol/Protocol.h"

namespace Qel::Kestrav::Vantora::Services {
namespace {

// How often the time-outs are looked at: they are seconds long, and each look costs next to nothing.
constexpr double kWatchMilliseconds = 250.0;

// The close codes a page sees when the connection broke without a close frame.
constexpr unsigned short kNoStatusCode = 1005;
constexpr unsigned short kAbnormalCode = 1006;

double NowSeconds() {
    return emscripten_get_now() / 1000.0;
}

std::string SecondsText(double seconds) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%g s", seconds);
    return text.data();
}

// A page loaded over https may not open ws:// at all: the browser throws instead of failing the socket.
// clang-format off
EM_JS(int, PageIsSecure, (), {
    return (typeof location !== "undefined" && location.protocol === "https:") ? 1 : 0;
});
// clang-format on

std::string HostAndPort(const ServerUrl& url) {
    const bool ipv6 = url.mHost.find(':') != std::string::npos;
    return (ipv6 ? "[" + url.mHost + "]" : url.mHost) + ":" + std::to_string(url.mPort);
}

std::string PingText() {
    Protocol::Request ping;
    ping.mOp = Protocol::Request::Op::Ping;
    return Protocol::EncodeRequest(ping);
}

}  // namespace

struct WebSocketLink::Impl {
    enum class State { Unopened, Connecting, Open, Closing, Ended };

    explicit Impl(LinkSettings settings) : mSettings(std::move(settings)) {}
    ~Impl() { Release(); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void Push(LinkEvent::Kind kind, std::string text) { mEvents.push_back(LinkEvent{kind, std::move(text)}); }

    // Leaves the socket to the browser: a socket still open is closed after what it has queued, and no
    // callback of it reaches this link again.
    void Release() {
        if (mWatch != 0) {
            emscripten_clear_interval(mWatch);
            mWatch = 0;
        }
        if (mSocket > 0) {
            unsigned short readyState = 0;
            // 2 and 3: closing or closed already.
            if (emscripten_websocket_get_ready_state(mSocket, &readyState) == EMSCRIPTEN_RESULT_SUCCESS &&
                readyState < 2) {
                emscripten_websocket_close(mSocket, 1000, nullptr);
            }
            emscripten_websocket_delete(mSocket);
            mSocket = 0;
        }
    }

    void End(std::string reason) {
        if (mState == State::Ended) {
            return;
        }
        mState = State::Ended;
        mUnsent.clear();
        Release();
        Push(LinkEvent::Kind::Closed, std::move(reason));
    }

    void Write(const std::string& text) {
        if (emscripten_websocket_send_utf8_text(mSocket, text.c_str()) != EMSCRIPTEN_RESULT_SUCCESS) {
            End("sending to " + mPeer + " failed");
        }
    }

    void OnOpen() {
        mState = State::Open;
        mLastHeard = NowSeconds();
        Push(LinkEvent::Kind::Opened, {});
        while (!mUnsent.empty() && mState == State::Open) {
            Write(mUnsent.front());
            mUnsent.pop_front();
        }
    }

    void OnMessage(const EmscriptenWebSocketMessageEvent& event) {
        mLastHeard = NowSeconds();
        mPinged = false;
        std::size_t bytes = event.numBytes;
        // The binding counts the terminating zero of a text message.
        if (event.isText && bytes > 0 && event.data[bytes - 1] == 0) {
            --bytes;
        }
        Push(LinkEvent::Kind::Message, std::string(reinterpret_cast<const char*>(event.data), bytes));
    }

    void OnClose(const EmscriptenWebSocketCloseEvent& event) {
        if (mState == State::Closing) {
            End("closed by this device");
        } else if (mState == State::Connecting) {
            // The browser does not tell a refused connection from a refused upgrade.
            End("cannot connect to " + mPeer + ": no server answered there, or it refused the WebSocket");
        } else if (event.code == kAbnormalCode || event.code == kNoStatusCode) {
            End("the connection to " + mPeer + " was lost");
        } else {
            End("closed (" + std::to_string(event.code) + ")" +
                (event.reason[0] == '\0' ? std::string() : ": " + std::string(event.reason)));
        }
    }

    void CloseOpenSocket() {
        mState = State::Closing;
        // The browser sends what it has queued before the close frame.
        if (emscripten_websocket_close(mSocket, 1000, nullptr) != EMSCRIPTEN_RESULT_SUCCESS) {
            End("closed by this device");
        }
    }

    // The time-outs of the native link: connecting, and a silent server, pinged half-way.
    void Watch() {
        const double now = NowSeconds();
        // A page that stood still (a long frame, a hidden tab's throttled timers) has not been listening
        // meanwhile: what the server sent then still waits in the page's queue, behind this tick. The time
        // it stood still is no silence of the server's.
        const double stoodStill = mLastWatch > 0.0 ? now - mLastWatch - kWatchMilliseconds / 1000.0 : 0.0;
        mLastWatch = now;
        if (stoodStill > kWatchMilliseconds / 1000.0) {
            mStarted += stoodStill;
            mLastHeard += stoodStill;
        }
        if (mState == State::Connecting) {
            if (now - mStarted >= mSettings.mConnectTimeoutSeconds) {
                End("cannot connect to " + mPeer + ": no answer within " +
                    SecondsText(mSettings.mConnectTimeoutSeconds));
            }
            return;
        }
        const double silent = now - mLastHeard;
        if (silent >= mSettings.mIdleTimeoutSeconds) {
            End("the server " + mPeer + " was silent for " + SecondsText(mSettings.mIdleTimeoutSeconds));
        } else if (mState == State::Open && !mPinged && silent >= mSettings.mIdleTimeoutSeconds / 2) {
            mPinged = true;
            Write(PingText());
        }
    }

    LinkSettings mSettings;
    std::string mPeer;
    EMSCRIPTEN_WEBSOCKET_T mSocket = 0;
    long mWatch = 0;
    State mState = State::Unopened;
    bool mPinged = false;
    double mStarted = 0.0;
    double mLastHeard = 0.0;
    double mLastWatch = 0.0;
    // Sent before the socket opened; goes out right after it.
    std::deque<std::string> mUnsent;
    std::deque<LinkEvent> mEvents;
};

namespace {

using Impl = WebSocketLink::Impl;

EM_BOOL OnOpen(int, const EmscriptenWebSocketOpenEvent*, void* link) {
    static_cast<Impl*>(link)->OnOpen();
    return EM_TRUE;
}

EM_BOOL OnMessage(int, const EmscriptenWebSocketMessageEvent* event, void* link) {
    static_cast<Impl*>(link)->OnMessage(*event);
    return EM_TRUE;
}

// The browser tells nothing about an error; the close that always follows carries what there is.
EM_BOOL OnError(int, const EmscriptenWebSocketErrorEvent*, void*) {
    return EM_TRUE;
}

EM_BOOL OnClose(int, const EmscriptenWebSocketCloseEvent* event, void* link) {
    static_cast<Impl*>(link)->OnClose(*event);
    return EM_TRUE;
}

void OnWatch(void* link) {
    static_cast<Impl*>(link)->Watch();
}

}  // namespace

WebSocketLink::WebSocketLink(LinkSettings settings) : mImpl(std::make_unique<Impl>(std::move(settings))) {}

// The Impl releases the socket: the browser finishes the close handshake alone, and deleting the socket
// detaches every callback, so none can arrive once the link is gone.
WebSocketLink::~WebSocketLink() = default;

Platform::Status WebSocketLink::Open(const ServerUrl& url) {
    Impl& impl = *mImpl;
    if (impl.mState != Impl::State::Unopened) {
        return Platform::Status::Error("this link has been opened already");
    }
    impl.mPeer = HostAndPort(url);
    const std::string address = std::string(url.mTls ? "wss://" : "ws://") + impl.mPeer + url.mPath;
    if (!url.mTls && PageIsSecure() != 0) {
        return Platform::Status::Error("a page loaded over https may not open " + address +
                                       "; the room server must be a wss:// address");
    }
    if (!emscripten_websocket_is_supported()) {
        return Platform::Status::Error("this browser has no WebSocket");
    }
    EmscriptenWebSocketCreateAttributes attributes;
    emscripten_websocket_init_create_attributes(&attributes);
    attributes.url = address.c_str();
    attributes.createOnMainThread = EM_TRUE;
    const EMSCRIPTEN_WEBSOCKET_T socket = emscripten_websocket_new(&attributes);
    if (socket <= 0) {
        return Platform::Status::Error("the browser refused to open " + address);
    }
    impl.mSocket = socket;
    emscripten_websocket_set_onopen_callback(socket, &impl, OnOpen);
    emscripten_websocket_set_onmessage_callback(socket, &impl, OnMessage);
    emscripten_websocket_set_onerror_callback(socket, &impl, OnError);
    emscripten_websocket_set_onclose_callback(socket, &impl, OnClose);
    impl.mState = Impl::State::Connecting;
    impl.mStarted = NowSeconds();
    impl.mWatch = emscripten_set_interval(OnWatch, kWatchMilliseconds, &impl);
    return Platform::Status::Ok();
}

void WebSocketLink::Send(std::string text) {
    Impl& impl = *mImpl;
    if (impl.mState == Impl::State::Connecting) {
        impl.mUnsent.push_back(std::move(text));
    } else if (impl.mState == Impl::State::Open) {
        impl.Write(text);
    }
}

void WebSocketLink::Close() {
    Impl& impl = *mImpl;
    if (impl.mState == Impl::State::Open) {
        impl.CloseOpenSocket();
    } else if (impl.mState == Impl::State::Connecting) {
        impl.End("closed before it opened");
    }
}

std::vector<LinkEvent> WebSocketLink::TakeEvents() {
    std::vector<LinkEvent> events(std::make_move_iterator(mImpl->mEvents.begin()),
                                  std::make_move_iterator(mImpl->mEvents.end()));
    mImpl->mEvents.clear();
    return events;
}

}  // namespace Qel::Kestrav::Vantora::Services
