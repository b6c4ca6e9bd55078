// The one translation unit of the game that includes Boost.Beast.
#include <utility>

#include "services/net/WebSocketLink.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include <openssl/ssl.h>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast.hpp>
#include <boost/beast/ssl.hpp>

namespace Qel::Kestrav::Vantora::Services {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;

// The cast is needed because fractional seconds do not convert implicitly to the clock's whole
// ticks.
std::chrono::steady_clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
}

// Hides the stream type, so that Impl can hold a plain or a TLS session through one pointer. Its
// methods are called on the network thread.
class SessionBase {
public:
    virtual ~SessionBase() = default;
    virtual void Send(std::string text) = 0;
    virtual void Close() = 0;
};

}  // namespace

// What the caller's thread and the network thread share. mMutex guards mEvents and mEnded; the
// session is reached only through handlers posted to mContext once the thread runs.
struct WebSocketLink::Impl {
    explicit Impl(LinkSettings settings) : mSettings(std::move(settings)), mWork(mContext.get_executor()) {}

    // Called by the session on the network thread. mEnded stays true once set, so the destructor
    // still sees the end after TakeEvents() has emptied the queue.
    void Push(LinkEvent::Kind kind, std::string text) {
        {
            std::lock_guard lock(mMutex);
            mEvents.push_back(LinkEvent{kind, std::move(text)});
            mEnded = mEnded || kind == LinkEvent::Kind::Closed;
        }
        mEndedChanged.notify_all();
    }

    LinkSettings mSettings;
    // Before the io_context: handlers still queued at the end hold TLS streams made from it.
    std::optional<ssl::context> mTls;
    asio::io_context mContext{1};
    // Keeps run() from returning while no operation is pending, which is why the destructor has to
    // stop the context before it joins the thread.
    asio::executor_work_guard<asio::io_context::executor_type> mWork;
    std::shared_ptr<SessionBase> mSession;
    std::thread mThread;
    std::mutex mMutex;
    std::deque<LinkEvent> mEvents;
    // Told of every event pushed, the last (Closed) included.
    std::condition_variable mEndedChanged;
    bool mEnded = false;
};

namespace {

// One connection, from resolving the name to the close. Its handlers hold a shared_ptr to it, so
// it lives while an operation is pending, and they all run on the one network thread, so its
// fields need no lock.
template <class Stream>
class ClientSession final : public SessionBase, public std::enable_shared_from_this<ClientSession<Stream>> {
public:
    // The arguments after the URL build the stream: the io_context alone for a plain one, the
    // io_context and the TLS context for an encrypted one.
    template <class... Args>
    ClientSession(WebSocketLink::Impl& link, ServerUrl url, Args&&... args)
        : mLink(link), mUrl(std::move(url)), mResolver(link.mContext), mSocket(std::forward<Args>(args)...) {}

    void Start() {
        mResolver.async_resolve(
            mUrl.mHost, std::to_string(mUrl.mPort),
            [self = this->shared_from_this()](beast::error_code ec, tcp::resolver::results_type results) {
                self->OnResolve(ec, results);
            });
    }

    // Text sent before the WebSocket opens waits in the queue and goes out after the handshake;
    // text sent after Close() is dropped.
    void Send(std::string text) override {
        if (mEnded || mClosing) {
            return;
        }
        mQueue.push_back(std::move(text));
        if (mOpen && !mWriting) {
            Write();
        }
    }

    // On an open connection, messages already queued still go out: Write() starts the close only
    // once the queue is empty. If a write is pending, its handler carries on to that point.
    void Close() override {
        if (mEnded || mClosing) {
            return;
        }
        mClosing = true;
        if (!mOpen) {
            End("closed before it opened");
            return;
        }
        if (!mWriting) {
            Write();
        }
    }

private:
    void OnResolve(beast::error_code ec, const tcp::resolver::results_type& results) {
        if (ec) {
            return End("cannot resolve " + mUrl.mHost + ": " + ec.message());
        }
        auto& lowest = beast::get_lowest_layer(mSocket);
        // This one deadline covers the connection attempts and, with TLS, the handshake after
        // them, since it is not changed before Upgrade().
        lowest.expires_after(Seconds(mLink.mSettings.mConnectTimeoutSeconds));
        lowest.async_connect(
            results, [self = this->shared_from_this()](beast::error_code connect, const tcp::endpoint&) {
                self->OnConnect(connect);
            });
    }

    void OnConnect(beast::error_code ec) {
        if (ec) {
            return End("cannot connect to " + mUrl.mHost + ":" + std::to_string(mUrl.mPort) + ": " +
                       ec.message());
        }
        // Decided at compile time, because a plain TCP stream has no TLS handle or handshake and
        // the branch would not compile for it.
        if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
            // The server name for virtual hosting (the macro for it casts in the C style).
            SSL_ctrl(mSocket.next_layer().native_handle(), SSL_CTRL_SET_TLSEXT_HOSTNAME,
                     TLSEXT_NAMETYPE_host_name, const_cast<char*>(mUrl.mHost.c_str()));
            mSocket.next_layer().async_handshake(
                ssl::stream_base::client, [self = this->shared_from_this()](beast::error_code handshake) {
                    if (handshake) {
                        return self->End("the TLS handshake failed: " + handshake.message());
                    }
                    self->Upgrade();
                });
        } else {
            Upgrade();
        }
    }

    void Upgrade() {
        // The WebSocket stream keeps its own timeouts from here on; the TCP deadline left running
        // would cut off a working connection.
        beast::get_lowest_layer(mSocket).expires_never();
        websocket::stream_base::timeout timeout =
            websocket::stream_base::timeout::suggested(beast::role_type::client);
        timeout.handshake_timeout = Seconds(mLink.mSettings.mConnectTimeoutSeconds);
        timeout.idle_timeout = Seconds(mLink.mSettings.mIdleTimeoutSeconds);
        // Pings keep a quiet connection open as long as the peer answers them; a peer that stays
        // silent runs into the idle timeout.
        timeout.keep_alive_pings = true;
        mSocket.set_option(timeout);
        const std::string host = mUrl.mHost + ":" + std::to_string(mUrl.mPort);
        mSocket.async_handshake(host, mUrl.mPath, [self = this->shared_from_this()](beast::error_code ec) {
            if (ec) {
                return self->End("the server did not accept the WebSocket: " + ec.message());
            }
            // Set before Write(), which sends what was queued during the handshake. From now on
            // Send() starts writes itself.
            self->mOpen = true;
            self->mLink.Push(LinkEvent::Kind::Opened, {});
            self->Read();
            self->Write();
        });
    }

    void Read() {
        mSocket.async_read(mBuffer, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            if (ec) {
                std::string reason = ec.message();
                if (ec == websocket::error::closed) {
                    const websocket::close_reason& why = self->mSocket.reason();
                    reason = "closed (" + std::to_string(why.code) + ")" +
                             (why.reason.empty() ? std::string() : ": " + std::string(why.reason.c_str()));
                }
                return self->End(reason);
            }
            self->mLink.Push(LinkEvent::Kind::Message, beast::buffers_to_string(self->mBuffer.data()));
            // Without this the next message would be appended to the one just handed on.
            self->mBuffer.consume(self->mBuffer.size());
            self->Read();
        });
    }

    // Sends one message and calls itself again from the handler until the queue is empty. Beast
    // allows one write at a time, so mWriting turns away calls made in between.
    void Write() {
        if (mEnded || mWriting) {
            return;
        }
        if (mQueue.empty()) {
            if (mClosing) {
                // The close counts as a write too, so that no second one starts beside it.
                mWriting = true;
                mSocket.async_close(websocket::close_code::normal,
                                    [self = this->shared_from_this()](beast::error_code) {
                                        self->mWriting = false;
                                        self->End("closed by this device");
                                    });
            }
            return;
        }
        mWriting = true;
        mSocket.text(true);
        // The buffer only points at the text, so the message stays at the front until the handler
        // runs; adding to the back of a deque does not move it.
        mSocket.async_write(asio::buffer(mQueue.front()),
                            [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
                                self->mWriting = false;
                                self->mQueue.pop_front();
                                if (ec) {
                                    return self->End("sending failed: " + ec.message());
                                }
                                self->Write();
                            });
    }

    // Several pending operations may fail together; the first to get here gives the reason, and
    // later calls return at once.
    void End(const std::string& reason) {
        if (mEnded) {
            return;
        }
        mEnded = true;
        beast::error_code ignored;
        // Closing the socket makes its pending operations finish with an error, which lets go of
        // their hold on the session.
        beast::get_lowest_layer(mSocket).socket().close(ignored);
        mLink.Push(LinkEvent::Kind::Closed, reason);
    }

    WebSocketLink::Impl& mLink;
    ServerUrl mUrl;
    tcp::resolver mResolver;
    websocket::stream<Stream> mSocket;
    beast::flat_buffer mBuffer;
    std::deque<std::string> mQueue;
    bool mOpen = false;
    bool mWriting = false;
    bool mClosing = false;
    bool mEnded = false;
};

}  // namespace

WebSocketLink::WebSocketLink(LinkSettings settings) : mImpl(std::make_unique<Impl>(std::move(settings))) {}

WebSocketLink::~WebSocketLink() {
    // Without a thread nothing was started, so there is nothing to close or wait for.
    if (!mImpl->mThread.joinable()) {
        return;
    }
    Close();
    {
        // A server that never answers the close frame does not hold the game up for longer than this.
        std::unique_lock lock(mImpl->mMutex);
        mImpl->mEndedChanged.wait_for(lock, Seconds(mImpl->mSettings.mConnectTimeoutSeconds),
                                      [this] { return mImpl->mEnded; });
    }
    mImpl->mContext.stop();
    mImpl->mThread.join();
}

// Returns before anything is connected: success means only that the attempt began, and its outcome
// comes as an Opened or Closed event. The thread stays joinable after the connection ends, so a
// link serves for one attempt and a retry needs a new object.
Platform::Status WebSocketLink::Open(const ServerUrl& url) {
    Impl& impl = *mImpl;
    if (impl.mThread.joinable()) {
        return Platform::Status::Error("this link has been opened already");
    }
    if (url.mTls) {
        impl.mTls.emplace(ssl::context::tls_client);
        beast::error_code ec;
        if (impl.mSettings.mVerifyPeer) {
            impl.mTls->set_verify_mode(ssl::verify_peer, ec);
            // Without a file of its own the link uses OpenSSL's default certificate locations.
            if (impl.mSettings.mCaFile.empty()) {
                impl.mTls->set_default_verify_paths(ec);
            } else {
                impl.mTls->load_verify_file(impl.mSettings.mCaFile, ec);
            }
            if (ec) {
                return Platform::Status::Error("cannot load the certificate authorities: " + ec.message());
            }
        } else {
            impl.mTls->set_verify_mode(ssl::verify_none, ec);
        }
        auto session = std::make_shared<ClientSession<beast::ssl_stream<beast::tcp_stream>>>(
            impl, url, impl.mContext, *impl.mTls);
        impl.mSession = session;
        // Posted, so that the session starts on the network thread; the handler waits until run()
        // begins below.
        asio::post(impl.mContext, [session] { session->Start(); });
    } else {
        auto session = std::make_shared<ClientSession<beast::tcp_stream>>(impl, url, impl.mContext);
        impl.mSession = session;
        asio::post(impl.mContext, [session] { session->Start(); });
    }
    impl.mThread = std::thread([&impl] {
        impl.mContext.run();
        // Nothing runs on this thread any more; the session goes with it.
        impl.mSession.reset();
    });
    return Platform::Status::Ok();
}

void WebSocketLink::Send(std::string text) {
    if (!mImpl->mThread.joinable()) {
        return;
    }
    // The thread is joined before the Impl goes, so a raw pointer in a handler never dangles.
    asio::post(mImpl->mContext, [impl = mImpl.get(), text = std::move(text)]() mutable {
        if (impl->mSession) {
            impl->mSession->Send(std::move(text));
        }
    });
}

void WebSocketLink::Close() {
    if (!mImpl->mThread.joinable()) {
        return;
    }
    // Goes through the same queue as Send(), so messages sent earlier from the same thread reach
    // the session before the close.
    asio::post(mImpl->mContext, [impl = mImpl.get()] {
        if (impl->mSession) {
            impl->mSession->Close();
        }
    });
}

// Empties the queue in order of arrival and returns at once, with an empty vector when nothing
// came.
std::vector<LinkEvent> WebSocketLink::TakeEvents() {
    std::lock_guard lock(mImpl->mMutex);
    std::vector<LinkEvent> events(std::make_move_iterator(mImpl->mEvents.begin()),
                                  std::make_move_iterator(mImpl->mEvents.end()));
    mImpl->mEvents.clear();
    return events;
}

// True at once if an event is already waiting, false when the time runs out. The event stays
// queued for TakeEvents().
bool WebSocketLink::WaitForEvent(double seconds) {
    std::unique_lock lock(mImpl->mMutex);
    return mImpl->mEndedChanged.wait_for(lock, Seconds(seconds), [this] { return !mImpl->mEvents.empty(); });
}

}  // namespace Qel::Kestrav::Vantora::Services
