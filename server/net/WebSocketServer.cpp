// The one translation unit of the server that includes Boost.Beast.
#include <utility>

#include "net/WebSocketServer.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast.hpp>
#include <boost/beast/ssl.hpp>

#include "net/LogLine.h"
#include "net/StaticFiles.h"

namespace Qel::Kestrav::Vantora::Net {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

// Keeps fractions, so 0.5 becomes 500 ms; anything finer than the clock's tick is cut off.
std::chrono::steady_clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
}

// Without a default case compilers can warn about a new CloseKind that has no code; the return
// after the switch covers values outside the enum.
websocket::close_code CodeOf(CloseKind kind) {
    switch (kind) {
        case CloseKind::Normal:
            return websocket::close_code::normal;
        case CloseKind::GoingAway:
            return websocket::close_code::going_away;
        case CloseKind::PolicyViolation:
            return websocket::close_code::policy_error;
        case CloseKind::TooBig:
            return websocket::close_code::too_big;
    }
    return websocket::close_code::normal;
}

// What Impl needs of a connection whatever its stream type, so that plain and TLS sessions share
// one map. Send queues a frame, Close lets the queue go out before the closing handshake, and
// Abort drops the queue and the socket at once. None of them reports the end of the connection to
// the hub; that comes from the session's read handler through Impl::Ended.
class SessionBase {
public:
    virtual ~SessionBase() = default;
    virtual void Send(const Frame& frame) = 0;
    virtual void Close(CloseKind kind, const std::string& reason) = 0;
    virtual void Abort(const std::string& reason) = 0;
    virtual std::size_t QueuedBytes() const = 0;
};

// Paces an acceptor after a failed accept: out of descriptors or memory, trying again at once only spins
// (and logs) as fast as the core goes. One log line a second at most, however often it fails.
class AcceptPacer {
public:
    AcceptPacer(asio::io_context& context, const char* port, std::atomic<std::uint64_t>& failures)
        : mTimer(context), mPort(port), mFailures(failures) {}

    // The next shortage starts again at the shortest delay.
    void Succeeded() { mDelay = {}; }

    // Calls `retry` at once, or after the back-off when the process is out of a resource.
    void Failed(const beast::error_code& ec, std::function<void()> retry) {
        ++mFailures;
        ++mUnlogged;
        // no_descriptors is the process's own limit (EMFILE). ENFILE, the system-wide one, is
        // compared by its number. Other failures concern a single connection attempt or the like
        // and are retried at once, with the delay left as it was.
        const bool exhausted = ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
                               ec == asio::error::no_memory ||
                               (ec.category() == boost::system::system_category() && ec.value() == ENFILE);
        if (exhausted) {
            // Doubles within bounds: 0 is lifted to 10 ms, then come 20, 40 and so on up to 640,
            // and 1280 is cut to 1000.
            mDelay =
                std::clamp(mDelay * 2, std::chrono::steady_clock::duration(std::chrono::milliseconds(10)),
                           std::chrono::steady_clock::duration(std::chrono::seconds(1)));
        }
        const auto now = std::chrono::steady_clock::now();
        // The "failures" value counts those since the previous line, this one included, so the
        // ones that were not logged still show up.
        if (now - mLoggedAt >= std::chrono::seconds(1)) {
            LogLine(
                "warn", "accept_failed",
                {{"port", mPort},
                 {"error", ec.message()},
                 {"failures", mUnlogged},
                 {"retry_after_ms",
                  exhausted ? std::chrono::duration_cast<std::chrono::milliseconds>(mDelay).count() : 0}});
            mLoggedAt = now;
            mUnlogged = 0;
        }
        if (!exhausted) {
            retry();
            return;
        }
        mTimer.expires_after(mDelay);
        // A cancelled wait arrives with an error and drops the retry, so Cancel also calls off the
        // accept that was to follow.
        mTimer.async_wait([retry = std::move(retry)](beast::error_code wait) {
            if (!wait) {
                retry();
            }
        });
    }

    void Cancel() { mTimer.cancel(); }

private:
    asio::steady_timer mTimer;
    // The text is not copied, so it has to outlive the pacer; Impl passes string literals.
    const char* mPort;
    // Shared by the pacers of both acceptors, which run on different threads.
    std::atomic<std::uint64_t>& mFailures;
    std::chrono::steady_clock::duration mDelay{};
    std::chrono::steady_clock::time_point mLoggedAt{};
    std::uint64_t mUnlogged = 0;
};

// Sockets beyond --max-connections that are still let through to hear why they are refused; any more are
// closed at their accept, so the refusals themselves cannot exhaust the descriptors.
constexpr std::size_t kRefusalsInFlight = 16;
// Sockets taken from the backlog in one turn of the accept loop.
constexpr int kAcceptsPerTurn = 32;

}  // namespace

// The state and the handlers behind WebSocketServer. The thread in Run drives mContext and with it
// the accept loop, the sessions and their calls into the hub, so the admission counts, mSessions
// and the session state need no lock. The admin endpoints run on a second thread; the counters and
// callbacks that MetricsText reads here are therefore atomic or guarded. A socket passes Accept,
// Serve and ReadRequest and may become a Session. The hub reaches sessions by id through Deliver
// and Close, and they leave through Ended.
struct WebSocketServer::Impl final : ConnectionOutlet {
    // A socket counted against the limits from its accept until it is closed.
    class Admission {
    public:
        Admission(Impl& server, asio::ip::address address) : mServer(server), mAddress(std::move(address)) {}
        // Handlers and sessions share the admission by pointer, so the socket is counted out once,
        // when the last holder goes, whichever way that came about. A copy would count it out
        // twice, hence the deleted copy operations.
        ~Admission() { mServer.Release(mAddress); }
        Admission(const Admission&) = delete;
        Admission& operator=(const Admission&) = delete;

    private:
        Impl& mServer;
        asio::ip::address mAddress;
    };
    using AdmissionRef = std::shared_ptr<Admission>;

    // The hub's clock counts seconds from this construction on the steady clock, so a change of
    // the system time does not move it.
    explicit Impl(ServerSettings settings)
        : mSettings(std::move(settings)),
          mAcceptor(mContext),
          mAdminAcceptor(mAdminContext),
          mSignals(mContext, SIGTERM, SIGINT),
          mDrainTimer(mContext),
          mTickTimer(mContext),
          mAcceptPacer(mContext, "listen", mAcceptFailures),
          mAdminAcceptPacer(mAdminContext, "admin", mAcceptFailures),
          mHub(mSettings.mLimits, *this, [start = std::chrono::steady_clock::now()] {
              return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          }) {}

    // The admin thread uses members of this object, and destroying a std::thread that is still
    // joinable ends the process, so it is stopped and joined before the members go. After a
    // completed Run it has been joined already.
    ~Impl() override {
        mAdminContext.stop();
        if (mAdminThread.joinable()) {
            mAdminThread.join();
        }
    }

    // Counts the socket against the limits, or refuses and closes it: null when refused.
    AdmissionRef Admit(tcp::socket& socket) {
        beast::error_code ec;
        const asio::ip::address address = socket.remote_endpoint(ec).address();
        if (ec) {
            return nullptr;  // gone before its accept was seen
        }
        const ServerLimits& limits = mSettings.mLimits;
        // Looks before it reads, because operator[] would insert a zero entry for an address that
        // may then be refused, and no Release would come to erase it.
        const std::size_t fromAddress = mAdmittedByAddress.count(address) ? mAdmittedByAddress[address] : 0;
        // The limit per address is tested before the total. With mMaxConnections at 1000, the
        // 1016th socket at a time is still let in and the 1017th is closed here.
        const char* refusal = fromAddress >= limits.mMaxConnectionsPerAddress           ? "address_limit"
                              : mAdmitted >= limits.mMaxConnections + kRefusalsInFlight ? "server_full"
                                                                                        : nullptr;
        if (refusal != nullptr) {
            mHub.NoteRefused(refusal);
            socket.close(ec);
            return nullptr;
        }
        ++mAdmittedByAddress[address];
        ++mAdmitted;
        return std::make_shared<Admission>(*this, address);
    }

    void Release(const asio::ip::address& address) {
        --mAdmitted;
        // An address is erased with its last counted socket, so the map does not grow with every
        // address seen.
        if (auto found = mAdmittedByAddress.find(address);
            found != mAdmittedByAddress.end() && --found->second == 0) {
            mAdmittedByAddress.erase(found);
        }
    }

    // Each session keeps its own count in step with this total: what is added here is taken off
    // once, when it is written, aborted or destroyed with the session. The total is unsigned, so
    // taking bytes off twice would wrap it to a huge value and start shedding clients.
    void AddQueued(std::size_t bytes) { mQueuedBytesTotal += bytes; }
    void RemoveQueued(std::size_t bytes) { mQueuedBytesTotal -= bytes; }

    // Over the memory all send queues may take: drops the clients with the longest queues (the slowest
    // readers) until the rest fits.
    void ShedLongestQueues() {
        // Abort takes the session's bytes off the total at once and leaves the session in
        // mSessions, so each round makes progress. With a limit of 100 and queues of 60, 30 and
        // 20, the 60 is dropped and the remaining 50 fit.
        while (mQueuedBytesTotal > mSettings.mLimits.mMaxSendQueueBytesTotal) {
            SessionBase* longest = nullptr;
            for (const auto& [id, session] : mSessions) {
                if (longest == nullptr || session->QueuedBytes() > longest->QueuedBytes()) {
                    longest = session.get();
                }
            }
            // Bytes can be counted for a session that Ended has already erased, until it is
            // destroyed. With no listed queue left to drop, the loop has to give up.
            if (longest == nullptr || longest->QueuedBytes() == 0) {
                return;
            }
            mHub.NoteRefused("send_memory_full");
            longest->Abort("the server's send queues are full and this client reads the slowest");
        }
    }

    // Called on the admin thread. The extra callbacks run with the lock held, so one that called
    // AddMetrics would deadlock.
    std::string MetricsText() const {
        std::string text = mHub.MetricsText();
        const auto metric = [&text](const char* name, const char* type, const char* help,
                                    std::uint64_t value) {
            text += std::string("# HELP ") + name + ' ' + help + "\n# TYPE " + name + ' ' + type + '\n' +
                    name + ' ' + std::to_string(value) + '\n';
        };
        metric("vantora_accept_failures_total", "counter",
               "Accepts that failed (out of descriptors or memory, among others).", mAcceptFailures.load());
        metric("vantora_send_queue_bytes", "gauge", "Bytes waiting in the send queues of every connection.",
               mQueuedBytesTotal.load());
        const std::lock_guard lock(mExtraMetricsGuard);
        for (const auto& extra : mExtraMetrics) {
            text += extra();
        }
        return text;
    }

    // An id that is not in the map is ignored, so the hub may still name a connection that is just
    // leaving.
    void Deliver(ConnectionId connection, const Frame& frame) override {
        if (auto found = mSessions.find(connection); found != mSessions.end()) {
            found->second->Send(frame);
        }
    }
    void Close(ConnectionId connection, CloseKind kind, const std::string& reason) override {
        if (auto found = mSessions.find(connection); found != mSessions.end()) {
            found->second->Close(kind, reason);
        }
    }

    // A session whose socket is done: the hub learns it once, after the handler that noticed it.
    void Ended(ConnectionId connection, const std::string& reason) {
        // Erased before the hub is told, so that whatever the hub sends to this id from inside
        // OnClosed finds no session. A second call erases nothing and returns, which keeps
        // OnClosed to one call per connection.
        if (mSessions.erase(connection) == 0) {
            return;
        }
        mHub.OnClosed(connection, reason);
        // The regular end of a drain: the last session has left, so there is no need to wait for
        // mDrainTimer.
        if (mHub.IsDraining() && mSessions.empty()) {
            Stop();
        }
    }

    // Takes the first address the host resolves to. Each step runs while ec is still clear, so the
    // message tells the first failure. The lookup is synchronous and needs no running context,
    // which is why mContext also serves for the admin acceptor.
    Platform::Status Bind(tcp::acceptor& acceptor, const std::string& host, std::uint16_t port,
                          const char* what) {
        beast::error_code ec;
        tcp::resolver resolver(mContext);
        auto endpoints = resolver.resolve(host, std::to_string(port), tcp::resolver::passive, ec);
        if (ec || endpoints.empty()) {
            return Platform::Status::Error(std::string("cannot resolve the ") + what + " address " + host +
                                           ": " + ec.message());
        }
        const tcp::endpoint endpoint = endpoints.begin()->endpoint();
        acceptor.open(endpoint.protocol(), ec);
        if (!ec) {
            // Lets a restarted server bind its port while connections of the previous run linger
            // in TIME_WAIT.
            acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        }
        if (!ec) {
            acceptor.bind(endpoint, ec);
        }
        if (!ec) {
            acceptor.listen(asio::socket_base::max_listen_connections, ec);
        }
        if (ec) {
            return Platform::Status::Error(std::string("cannot listen on the ") + what + " address " + host +
                                           ":" + std::to_string(port) + ": " + ec.message());
        }
        return Platform::Status::Ok();
    }

    void Accept();
    // Counts an accepted socket in and starts its TLS handshake or its first request.
    void Serve(tcp::socket socket);
    void AcceptAdmin();
    // One HTTP request: the WebSocket upgrade, or with a web root one of its files (then the next
    // request on the same connection).
    template <class Stream>
    void ReadRequest(std::shared_ptr<Stream> stream, std::shared_ptr<beast::flat_buffer> buffer,
                     AdmissionRef admission);
    template <class Stream>
    void ServeFile(std::shared_ptr<Stream> stream, std::shared_ptr<beast::flat_buffer> buffer,
                   const http::request<http::string_body>& request, AdmissionRef admission);
    void StartDrain(const std::string& reason);
    void Stop();
    // Armed again after Tick has returned, so ticks do not overlap and the interval is a second
    // plus the time Tick took. A cancelled wait or a stopped server ends the chain.
    void ScheduleTick() {
        mTickTimer.expires_after(std::chrono::seconds(1));
        mTickTimer.async_wait([this](beast::error_code ec) {
            if (!ec && !mStopped) {
                mHub.Tick();
                ScheduleTick();
            }
        });
    }

    ServerSettings mSettings;
    // Before the io_context: handlers still queued at the end hold TLS streams made from it, and
    // sessions and admissions that count themselves out here.
    std::optional<ssl::context> mTls;
    // Empty when no web root is configured. Start fills it before anything is served, and it must
    // not change afterwards: answers being written point into its bytes.
    std::optional<WebRoot> mWebRoot;
    std::size_t mAdmitted = 0;
    std::map<asio::ip::address, std::size_t> mAdmittedByAddress;
    // Atomic because sessions change it on the relay thread while MetricsText reads it on the
    // admin thread.
    std::atomic<std::size_t> mQueuedBytesTotal = 0;
    std::atomic<std::uint64_t> mAcceptFailures = 0;
    mutable std::mutex mExtraMetricsGuard;
    std::vector<std::function<std::string()>> mExtraMetrics;
    // The 1 is a concurrency hint: one thread runs this context.
    asio::io_context mContext{1};
    // Health and metrics on a thread of their own: they answer while the relay thread is saturated.
    asio::io_context mAdminContext{1};
    tcp::acceptor mAcceptor;
    tcp::acceptor mAdminAcceptor;
    asio::signal_set mSignals;
    asio::steady_timer mDrainTimer;
    asio::steady_timer mTickTimer;
    AcceptPacer mAcceptPacer;
    AcceptPacer mAdminAcceptPacer;
    std::thread mAdminThread;
    // Holds the sessions whose WebSocket handshake succeeded, from OnAccept until Ended. Pending
    // handlers hold references of their own, so erasing a session here does not destroy it under a
    // running handler.
    std::unordered_map<ConnectionId, std::shared_ptr<SessionBase>> mSessions;
    // Counts up and is not reset, so a late message for a closed connection does not reach a newer
    // one under the same id.
    ConnectionId mNextConnection = 1;
    bool mStopped = false;
    // Declared last: it is destroyed first, while the sessions it may still name exist.
    RelayHub mHub;
};

namespace {

// One WebSocket on a plain or a TLS stream. A read is pending nearly all the time, beside at most
// one write or close, which mWriting tracks. Each pending operation holds a shared_ptr to the
// session and so keeps the buffers it uses alive. The session must therefore be owned by a
// shared_ptr before Start is called.
template <class Stream>
class Session final : public SessionBase, public std::enable_shared_from_this<Session<Stream>> {
public:
    Session(WebSocketServer::Impl& server, ConnectionId id, Stream&& stream,
            WebSocketServer::Impl::AdmissionRef admission)
        : mServer(server), mId(id), mSocket(std::move(stream)), mAdmission(std::move(admission)) {}
    // Takes off what was still waiting when the connection ended; after Abort that is zero.
    ~Session() override { mServer.RemoveQueued(mQueuedBytes); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    std::size_t QueuedBytes() const override { return mQueuedBytes; }

    void Start(http::request<http::string_body> request) {
        // The deadline set for the HTTP request still runs on the TCP stream and would cut off the
        // established session. From here on the WebSocket layer's own timeouts apply.
        beast::get_lowest_layer(mSocket).expires_never();
        websocket::stream_base::timeout timeout;
        timeout.handshake_timeout = Seconds(mServer.mSettings.mHandshakeTimeoutSeconds);
        timeout.idle_timeout = Seconds(mServer.mSettings.mIdleTimeoutSeconds);
        // A client that merely has nothing to say keeps the connection by answering pings; one
        // that does not answer runs into the idle timeout.
        timeout.keep_alive_pings = true;
        mSocket.set_option(timeout);
        // A longer message ends the read with message_too_big, which OnRead counts and reports.
        mSocket.read_message_max(mServer.mSettings.mLimits.mMaxMessageBytes);
        mSocket.write_buffer_bytes(16 * 1024);
        mSocket.async_accept(request,
                             [self = this->shared_from_this()](beast::error_code ec) { self->OnAccept(ec); });
    }

    void Send(const Frame& frame) override {
        // After Close nothing new is queued, though frames queued before it still go out.
        if (mClosing || mAborted) {
            return;
        }
        // The frame itself counts: with a limit of 1000 and 900 bytes waiting, a frame of 100 is
        // queued and one of 101 aborts the session.
        if (mQueuedBytes + frame->size() > mServer.mSettings.mLimits.mMaxSendQueueBytes) {
            mServer.mHub.NoteRefused("send_queue_full");
            Abort("the client does not read what it is sent");
            return;
        }
        mQueuedBytes += frame->size();
        mServer.AddQueued(frame->size());
        mQueue.push_back(frame);
        // This may abort the very session that is sending, if its queue is the longest. Write then
        // sees mAborted and returns before it touches the emptied queue.
        mServer.ShedLongestQueues();
        if (!mWriting) {
            Write();
        }
    }

    // The closing handshake starts once the queue is empty, at once or from the handler of the
    // last write. The hub later gets the whole reason from mClosedBecause. The client gets at most
    // its first 120 bytes, which fit the 123 that the two-byte close code leaves in the frame.
    void Close(CloseKind kind, const std::string& reason) override {
        if (mClosing || mAborted) {
            return;
        }
        mClosing = true;
        mClosedBecause = reason;
        // A close reason travels in a control frame of at most 125 bytes.
        mCloseReason = websocket::close_reason(CodeOf(kind), reason.substr(0, 120));
        if (!mWriting) {
            Write();
        }
    }

    // Works after Close as well, and its reason then takes precedence. The hub is not told from
    // here, so a hub call that ends up in Abort is not entered again through OnClosed: closing the
    // socket makes the pending read fail, or the next one, and OnRead reports the end.
    void Abort(const std::string& reason) override {
        if (mAborted) {
            return;
        }
        mAborted = true;
        mAbortReason = reason;
        // What waits is never sent; the frame being written stays alive until its handler.
        mServer.RemoveQueued(mQueuedBytes);
        // Zeroed once the total has been reduced, so the destructor does not take the same bytes
        // off again.
        mQueuedBytes = 0;
        // A running write points into the frame at the front, so that frame stays. During the
        // closing handshake mWriting is set with an empty queue, which is why emptiness is tested
        // too.
        mQueue.erase(mWriting && !mQueue.empty() ? mQueue.begin() + 1 : mQueue.begin(), mQueue.end());
        beast::error_code ignored;
        beast::get_lowest_layer(mSocket).socket().close(ignored);
    }

private:
    void OnAccept(beast::error_code ec) {
        if (ec) {
            return;  // the hub never saw it
        }
        // Entered before Open, so that anything the hub sends or closes from inside Open finds the
        // session by its id.
        mServer.mSessions.emplace(mId, this->shared_from_this());
        if (mServer.mHub.Open(mId)) {
            beast::error_code ignored;
            const tcp::endpoint remote = beast::get_lowest_layer(mSocket).socket().remote_endpoint(ignored);
            LogLine("info", "connection_opened",
                    {{"connection", mId},
                     {"remote", remote.address().to_string() + ":" + std::to_string(remote.port())}});
        }
        // Reads even when Open returned false: a read is what notices the end of the connection
        // and calls Ended, which removes the session from the map.
        Read();
    }

    void Read() {
        mSocket.async_read(mBuffer, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
            self->OnRead(ec);
        });
    }

    void OnRead(beast::error_code ec) {
        if (ec) {
            std::string reason = ec.message();
            if (ec == websocket::error::closed) {
                reason = "the client closed the connection";
            } else if (ec == websocket::error::message_too_big) {
                mServer.mHub.NoteRefused("too_large");
                reason =
                    "a message over " + std::to_string(mServer.mSettings.mLimits.mMaxMessageBytes) + " bytes";
            } else if (ec == beast::error::timeout) {
                reason = "the client stopped answering";
            } else if (ec.category() == websocket::make_error_code(websocket::error::closed).category()) {
                // A frame that breaks the WebSocket rules (bad UTF-8, bad opcode, unmasked); Beast closed it.
                mServer.mHub.NoteRefused("bad_frame");
                reason = "a frame broke the WebSocket protocol: " + ec.message();
            }
            // The server's own reasons replace the one derived from the error: after Abort the
            // read fails because its socket was closed, which says nothing about the cause.
            if (mAborted) {
                reason = mAbortReason;
            } else if (mClosing) {
                // The read that the close handshake ends; the server's own reason says why.
                reason = "closed by the server: " + mClosedBecause;
            }
            // No further read is started after this. The handler's own reference keeps the session
            // alive until it returns.
            mServer.Ended(mId, reason);
            return;
        }
        if (mSocket.got_text()) {
            const std::string text = beast::buffers_to_string(mBuffer.data());
            // Emptied before the next read, which appends to the buffer; otherwise the next
            // message would start with this one. The text is a copy and not affected.
            mBuffer.consume(mBuffer.size());
            mServer.mHub.OnText(mId, text);
        } else {
            // Of a binary message the hub learns the size; the content is dropped.
            const std::size_t bytes = mBuffer.size();
            mBuffer.consume(bytes);
            mServer.mHub.OnBinary(mId, bytes);
        }
        // Also when the hub has just closed or aborted this session: that read then fails or
        // completes the closing handshake, and so leads to Ended.
        Read();
    }

    // Starts the next step of output: the frame at the front or, with nothing queued, the close
    // that is waiting. Beast allows one write at a time, so callers must make sure that mWriting
    // is false.
    void Write() {
        if (mAborted) {
            return;
        }
        if (mQueue.empty()) {
            if (mCloseReason) {
                // Stays set during the closing handshake, so that no write starts beside it.
                // Resetting mCloseReason below keeps the close from being sent again. The handler
                // ignores its error because the read reports the end.
                mWriting = true;
                mSocket.async_close(*mCloseReason, [self = this->shared_from_this()](beast::error_code) {
                    self->mWriting = false;
                });
                mCloseReason.reset();
            }
            return;
        }
        mWriting = true;
        mSocket.text(true);
        mSocket.async_write(
            asio::buffer(*mQueue.front()),
            [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->OnWrite(ec); });
    }

    void OnWrite(beast::error_code ec) {
        mWriting = false;
        // Tested before the counting below: Abort has already taken all bytes off and zeroed
        // mQueuedBytes, so subtracting this frame again would wrap.
        if (mAborted) {
            mQueue.clear();  // counted out when it was aborted
            return;
        }
        mQueuedBytes -= mQueue.front()->size();
        mServer.RemoveQueued(mQueue.front()->size());
        mQueue.pop_front();
        // Abort closes the socket, and the read then fails and reports this error as the reason.
        if (ec) {
            Abort(ec.message());
            return;
        }
        Write();
    }

    WebSocketServer::Impl& mServer;
    ConnectionId mId;
    websocket::stream<Stream> mSocket;
    // Held for its destructor, which counts the socket out when the session goes.
    WebSocketServer::Impl::AdmissionRef mAdmission;
    beast::flat_buffer mBuffer;
    // The frame being written stays at the front, and counted, until OnWrite removes it.
    std::deque<Frame> mQueue;
    std::size_t mQueuedBytes = 0;
    bool mWriting = false;
    bool mClosing = false;
    bool mAborted = false;
    std::string mAbortReason;
    std::string mClosedBecause;
    std::optional<websocket::close_reason> mCloseReason;
};

// Answers one plain HTTP request on a stream that is not (or not yet) a WebSocket, then closes.
template <class Stream>
void Respond(std::shared_ptr<Stream> stream, http::status status, std::string body, unsigned version,
             const char* type = "text/plain; charset=utf-8") {
    // Kept on the heap and captured by the handler together with the stream, because async_write
    // works on references to both after this function has returned.
    auto response = std::make_shared<http::response<http::string_body>>(status, version);
    response->set(http::field::server, "vantora-server");
    response->set(http::field::content_type, type);
    response->keep_alive(false);
    response->body() = std::move(body);
    // Derives Content-Length from the body, so it must come after the body is set.
    response->prepare_payload();
    http::async_write(*stream, *response, [stream, response](beast::error_code, std::size_t) {
        beast::error_code ignored;
        beast::get_lowest_layer(*stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
    });
}

// Copies nothing: the view is valid as long as the request it was taken from.
std::string_view View(beast::string_view text) {
    return {text.data(), text.size()};
}

// The answer to a request that could not be read; unknown when the client just went away or stalled.
http::status RefusalOf(beast::error_code ec) {
    if (ec == http::error::header_limit) {
        return http::status::request_header_fields_too_large;
    }
    if (ec == http::error::body_limit) {
        return http::status::payload_too_large;
    }
    // The limit errors above share this category, so they have to be tested first or they would
    // turn into a plain 400. end_of_stream and partial_message share it too, but mean that the
    // client left.
    if (ec.category() == make_error_code(http::error::bad_method).category() &&
        ec != http::error::end_of_stream && ec != http::error::partial_message) {
        return http::status::bad_request;
    }
    return http::status::unknown;
}

}  // namespace

// Reads one request and decides what becomes of the connection. The buffer is passed along from
// request to request because it may already hold bytes of the next one, while a parser serves for
// one message and is made anew. Where the handler returns without passing the stream on, the last
// reference goes and the socket closes.
template <class Stream>
void WebSocketServer::Impl::ReadRequest(std::shared_ptr<Stream> stream,
                                        std::shared_ptr<beast::flat_buffer> buffer, AdmissionRef admission) {
    auto parser = std::make_shared<http::request_parser<http::string_body>>();
    // Requests over these limits fail the read; with a web root they are answered 431 or 413
    // through RefusalOf, without one the connection just closes.
    parser->header_limit(8 * 1024);
    parser->body_limit(1024);
    beast::get_lowest_layer(*stream).expires_after(Seconds(mSettings.mHandshakeTimeoutSeconds));
    http::async_read(
        *stream, *buffer, *parser,
        [this, stream, buffer, parser, admission](beast::error_code ec, std::size_t) {
            if (ec) {
                // The 11 stands for HTTP/1.1; the version of a request that could not be read may
                // not be known.
                if (const http::status refusal = RefusalOf(ec);
                    mWebRoot && refusal != http::status::unknown) {
                    Respond(stream, refusal, "the request cannot be read: " + ec.message() + "\n", 11);
                }
                return;
            }
            http::request<http::string_body> request = parser->release();
            // An exact comparison: an upgrade to "/?x" is not at the root and gets a 404.
            const bool root = request.target() == "/";
            if (!websocket::is_upgrade(request)) {
                if (mWebRoot) {
                    ServeFile(stream, buffer, request, admission);
                } else if (root) {
                    Respond(stream, http::status::upgrade_required, "connect with a WebSocket\n",
                            request.version());
                } else {
                    Respond(stream, http::status::not_found, "not found\n", request.version());
                }
                return;
            }
            if (!root) {
                Respond(stream, http::status::not_found, "the room service is at /\n", request.version());
                return;
            }
            // Checked before a session exists, so that no new client joins the ones the drain is
            // waiting for.
            if (mHub.IsDraining()) {
                Respond(stream, http::status::service_unavailable, "the server is shutting down\n",
                        request.version());
                return;
            }
            // The stream is moved into the session, so nothing here may use it afterwards. The id
            // is spent even if the WebSocket handshake then fails, which just leaves a gap in the
            // numbers.
            auto session =
                std::make_shared<Session<Stream>>(*this, mNextConnection++, std::move(*stream), admission);
            session->Start(std::move(request));
        });
}

// The request is used up before this function returns: the headers are copied into the response
// and the body points into mWebRoot, so the write handler keeps the response alive but not the
// request.
template <class Stream>
void WebSocketServer::Impl::ServeFile(std::shared_ptr<Stream> stream,
                                      std::shared_ptr<beast::flat_buffer> buffer,
                                      const http::request<http::string_body>& request,
                                      AdmissionRef admission) {
    const StaticResponse answer = AnswerStatic(
        *mWebRoot, {View(request.method_string()), View(request.target()),
                    View(request[http::field::accept_encoding]), View(request[http::field::if_none_match])});
    auto response = std::make_shared<http::response<http::span_body<const char>>>(
        static_cast<http::status>(answer.mStatus), request.version());
    response->set(http::field::server, "vantora-server");
    for (const auto& [name, value] : answer.mHeaders) {
        response->set(name, value);
    }
    response->body() = {answer.mBody.data(), answer.mBody.size()};
    // Set by hand and not from the body, because the answer to a HEAD for a file has an empty body
    // and still announces the file's length.
    if (answer.mStatus != 304) {
        response->content_length(answer.mContentLength);
    }
    // After a request that could not be understood, what follows it on the connection cannot be either.
    const bool keepAlive = request.keep_alive() && answer.mStatus != 400;
    response->keep_alive(keepAlive);
    http::async_write(
        *stream, *response,
        [this, stream, buffer, response, keepAlive, admission](beast::error_code ec, std::size_t) {
            if (ec) {
                return;
            }
            // The next request is read after this answer has been written, so answers go out in
            // the order of the requests.
            if (keepAlive && !mStopped) {
                ReadRequest(stream, buffer, admission);
                return;
            }
            beast::error_code ignored;
            beast::get_lowest_layer(*stream).socket().shutdown(tcp::socket::shutdown_both, ignored);
        });
}

void WebSocketServer::Impl::Accept() {
    if (!mAcceptor.is_open()) {
        return;  // draining: a paced retry must not accept again
    }
    mAcceptor.async_accept(mContext, [this](beast::error_code ec, tcp::socket socket) {
        // Closing the acceptor at the start of a drain completes the pending accept with this
        // error and ends the loop.
        if (ec == asio::error::operation_aborted) {
            return;
        }
        if (ec) {
            mAcceptPacer.Failed(ec, [this] { Accept(); });
            return;
        }
        mAcceptPacer.Succeeded();
        Serve(std::move(socket));
        // At saturation one accept per pass through the long queue of handlers would leave new clients in
        // the backlog until their handshakes time out: take a bounded number of those waiting at once.
        // The acceptor does not block; an error ends the batch and meets the next asynchronous accept.
        for (int k = 1; k < kAcceptsPerTurn; ++k) {
            tcp::socket next(mContext);
            if (mAcceptor.accept(next, ec); ec) {
                break;
            }
            Serve(std::move(next));
        }
        // Armed again after the batch, so other handlers get their turn between two batches.
        Accept();
    });
}

void WebSocketServer::Impl::Serve(tcp::socket socket) {
    AdmissionRef admission = Admit(socket);
    if (!admission) {
        return;
    }
    beast::error_code ignored;
    // Turns off Nagle's algorithm, which could hold back a small frame until earlier data is
    // acknowledged.
    socket.set_option(tcp::no_delay(true), ignored);
    if (mTls) {
        auto stream = std::make_shared<TlsStream>(std::move(socket), *mTls);
        // The TLS handshake has a deadline of its own, and ReadRequest sets a new one for the
        // first request. When the handshake fails, the handler holds the last references, and the
        // socket and its admission go with it.
        beast::get_lowest_layer(*stream).expires_after(Seconds(mSettings.mHandshakeTimeoutSeconds));
        stream->async_handshake(
            ssl::stream_base::server, [this, stream, admission](beast::error_code handshake) {
                if (!handshake) {
                    ReadRequest(stream, std::make_shared<beast::flat_buffer>(), admission);
                }
            });
    } else {
        ReadRequest(std::make_shared<PlainStream>(std::move(socket)), std::make_shared<beast::flat_buffer>(),
                    std::move(admission));
    }
}

// Apart from the first call, made by Run, this runs on the admin thread. Its sockets do not pass
// Admit, so a server at its connection limit still answers here. Each connection gets one answer,
// since Respond closes it.
void WebSocketServer::Impl::AcceptAdmin() {
    mAdminAcceptor.async_accept(mAdminContext, [this](beast::error_code ec, tcp::socket socket) {
        if (ec == asio::error::operation_aborted) {
            return;
        }
        if (ec) {
            mAdminAcceptPacer.Failed(ec, [this] { AcceptAdmin(); });
            return;
        }
        mAdminAcceptPacer.Succeeded();
        auto stream = std::make_shared<PlainStream>(std::move(socket));
        auto buffer = std::make_shared<beast::flat_buffer>();
        auto request = std::make_shared<http::request<http::empty_body>>();
        stream->expires_after(Seconds(mSettings.mHandshakeTimeoutSeconds));
        http::async_read(
            *stream, *buffer, *request, [this, stream, buffer, request](beast::error_code read, std::size_t) {
                if (read) {
                    return;
                }
                const auto target = request->target();
                if (target == "/health") {
                    // The 503 tells a load balancer or supervisor that polls this address to send
                    // new clients elsewhere, while existing ones are still being served.
                    const bool draining = mHub.IsDraining();
                    Respond(stream, draining ? http::status::service_unavailable : http::status::ok,
                            draining ? "draining\n" : "ok\n", request->version());
                } else if (target == "/metrics") {
                    Respond(stream, http::status::ok, MetricsText(), request->version(),
                            "text/plain; version=0.0.4; charset=utf-8");
                } else {
                    Respond(stream, http::status::not_found, "not found\n", request->version());
                }
            });
        AcceptAdmin();
    });
}

// Stops taking new clients and lets the present ones leave. The acceptor closes before the hub
// drains, so no further socket comes in; from then on Ended stops the server when the last session
// is gone, or the timer does when that takes too long.
void WebSocketServer::Impl::StartDrain(const std::string& reason) {
    if (mHub.IsDraining()) {
        return;
    }
    LogLine(
        "info", "draining",
        {{"reason", reason}, {"connections", mSessions.size()}, {"bound_seconds", mSettings.mDrainSeconds}});
    beast::error_code ignored;
    mAcceptor.close(ignored);
    mHub.Drain("the server is shutting down");
    // Without sessions no Ended will come, and the server would otherwise sit out the whole drain
    // time.
    if (mSessions.empty()) {
        Stop();
        return;
    }
    mDrainTimer.expires_after(Seconds(mSettings.mDrainSeconds));
    mDrainTimer.async_wait([this](beast::error_code ec) {
        if (!ec) {
            LogLine("warn", "drain_timed_out", {{"connections", mSessions.size()}});
            Stop();
        }
    });
}

// Ends both contexts, after a drain that finished or ran out of time. Once mContext is stopped no
// further handler starts, so the sessions aborted here do not get to OnRead: they stay in
// mSessions, the hub hears no OnClosed for them, and they are destroyed with Impl.
void WebSocketServer::Impl::Stop() {
    if (mStopped) {
        return;
    }
    mStopped = true;
    mAdminContext.stop();
    mDrainTimer.cancel();
    mTickTimer.cancel();
    mAcceptPacer.Cancel();
    // Abort leaves mSessions unchanged, so walking the map here is valid.
    for (auto& [id, session] : mSessions) {
        session->Abort("the server stopped");
    }
    mContext.stop();
}

WebSocketServer::WebSocketServer(ServerSettings settings)
    : mImpl(std::make_unique<Impl>(std::move(settings))) {}

// Defined here, where Impl is complete, because the unique_ptr needs its destructor.
WebSocketServer::~WebSocketServer() = default;

// Prepares everything but accepts nobody yet; that begins with Run. Certificates and the web root
// are loaded before the ports are bound, so a wrong path is reported before a port is taken.
Platform::Status WebSocketServer::Start() {
    Impl& impl = *mImpl;
    const ServerSettings& settings = impl.mSettings;
    // True when exactly one of the two is given.
    if (settings.mTlsCertificateFile.empty() != settings.mTlsKeyFile.empty()) {
        return Platform::Status::Error("TLS needs both a certificate file and a key file");
    }
    if (!settings.mTlsCertificateFile.empty()) {
        impl.mTls.emplace(ssl::context::tls_server);
        // Leaves TLS 1.2 and newer.
        impl.mTls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                               ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
        beast::error_code ec;
        impl.mTls->use_certificate_chain_file(settings.mTlsCertificateFile, ec);
        if (ec) {
            return Platform::Status::Error("cannot read the TLS certificate " + settings.mTlsCertificateFile +
                                           ": " + ec.message());
        }
        impl.mTls->use_private_key_file(settings.mTlsKeyFile, ssl::context::pem, ec);
        if (ec) {
            return Platform::Status::Error("cannot read the TLS key " + settings.mTlsKeyFile + ": " +
                                           ec.message());
        }
    }
    if (!settings.mWebRoot.empty()) {
        auto loaded = LoadWebRoot(settings.mWebRoot);
        if (!loaded) {
            return loaded.ToStatus();
        }
        impl.mWebRoot = std::move(loaded.Value());
        std::size_t bytes = 0;
        std::size_t gzipped = 0;
        for (const auto& [path, file] : impl.mWebRoot->mFiles) {
            bytes += file.mBytes.size();
            // A file without a gzipped form counts with its full size, so the sum is what a client
            // that takes gzip would load for the whole folder.
            gzipped += file.mGzipped.empty() ? file.mBytes.size() : file.mGzipped.size();
        }
        LogLine("info", "web_root_loaded",
                {{"folder", settings.mWebRoot},
                 {"files", impl.mWebRoot->mFiles.size()},
                 {"bytes", bytes},
                 {"gzipped_bytes", gzipped}});
        for (const std::string& skipped : impl.mWebRoot->mSkipped) {
            LogLine("warn", "web_root_entry_skipped",
                    {{"path", skipped}, {"why", "not a regular file inside the folder"}});
        }
    }
    if (Platform::Status bound = impl.Bind(impl.mAcceptor, settings.mHost, settings.mPort, "listen");
        !bound) {
        return bound;
    }
    // The accept loop takes its batches without blocking.
    if (beast::error_code ec; impl.mAcceptor.non_blocking(true, ec), ec) {
        return Platform::Status::Error("cannot make the listening socket non-blocking: " + ec.message());
    }
    return impl.Bind(impl.mAdminAcceptor, settings.mAdminHost, settings.mAdminPort, "admin");
}

// Asks the socket, so a configured port of 0 yields the one the system chose. The result is 0 when
// the acceptor is not open: before Start, or once a drain has closed it.
std::uint16_t WebSocketServer::Port() const {
    beast::error_code ec;
    return mImpl->mAcceptor.local_endpoint(ec).port();
}

std::uint16_t WebSocketServer::AdminPort() const {
    beast::error_code ec;
    return mImpl->mAdminAcceptor.local_endpoint(ec).port();
}

// Locked because the admin thread may be walking the list. The callback will run on that thread
// too, so it must cope with running beside the relay thread.
void WebSocketServer::AddMetrics(std::function<std::string()> metrics) {
    const std::lock_guard lock(mImpl->mExtraMetricsGuard);
    mImpl->mExtraMetrics.push_back(std::move(metrics));
}

void WebSocketServer::SetDirectory(RoomDirectory* directory) {
    mImpl->mHub.SetDirectory(directory);
}

// Blocks the calling thread, which becomes the relay thread, until Stop ends mContext. Start must
// have succeeded before.
void WebSocketServer::Run() {
    Impl& impl = *mImpl;
    // Not armed again: the first signal starts the drain and later ones change nothing.
    impl.mSignals.async_wait([&impl](beast::error_code ec, int signal) {
        if (!ec) {
            impl.StartDrain(signal == SIGTERM ? "SIGTERM" : "SIGINT");
        }
    });
    LogLine("info", "listening",
            {{"host", impl.mSettings.mHost},
             {"port", Port()},
             {"admin_host", impl.mSettings.mAdminHost},
             {"admin_port", AdminPort()},
             {"tls", impl.mTls.has_value()}});
    // The first operations are started before the contexts run, because io_context::run returns as
    // soon as it has no work.
    impl.Accept();
    impl.AcceptAdmin();
    impl.mAdminThread = std::thread([&impl] { impl.mAdminContext.run(); });
    impl.ScheduleTick();
    impl.mContext.run();
    // Stop has normally done this already, and repeating it is harmless. An admin context that
    // still ran would keep the join below waiting, since an accept is pending in it.
    impl.mAdminContext.stop();
    impl.mAdminThread.join();
    // Counts the sessions that Stop had to cut off; it is 0 after a drain in which all of them
    // left.
    LogLine("info", "stopped", {{"connections", impl.mSessions.size()}});
}

}  // namespace Qel::Kestrav::Vantora::Net
