/*
 * Serves the backend's HTTP requests over plain TCP or TLS and leaves their meaning to
 * BackendService. Accepting, reading and writing are coroutines on the one thread that calls
 * Run(), so the connection counts need no lock. Accept() passes each socket to Admit(), which
 * weighs the limits and starts Serve(); Exchange() then reads requests in turn, and Handle() gets
 * the answer, on a worker thread if there are workers. Start() must succeed before Run(), and
 * Stop() ends Run() from another thread.
 */
#include <utility>

#include "backend/BackendHttpServer.h"

// Asio 1.74 finds C++20 coroutines by itself only with gcc; clang 14 has them too, with libstdc++'s header.
#include <coroutine>
#if defined(__clang__) && !defined(BOOST_ASIO_HAS_CO_AWAIT)
// Both macros have to be set before the first Asio header is read, since that is where Asio
// decides whether to offer awaitable.
#define BOOST_ASIO_HAS_CO_AWAIT 1
#define BOOST_ASIO_HAS_STD_COROUTINE 1
#endif
#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <chrono>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string_view>

namespace Qel::Kestrav::Vantora::Backend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

namespace {

// After a failed accept (out of descriptors, mostly) the loop waits before it tries again, longer each
// time: a retry at once would spin a core and flood the log while nothing can be accepted anyway.
constexpr std::chrono::milliseconds kFirstAcceptPause{50};
// The pauses double up to this cap: 50, 100, 200, 400, 800 and then 1000 milliseconds each time.
constexpr std::chrono::milliseconds kLongestAcceptPause{1000};
constexpr std::chrono::seconds kAcceptLogInterval{1};
constexpr std::size_t kFirstReadBytes = 1024;

// The cast drops what is finer than a clock tick, and fractions of a second survive: 1.5 becomes
// 1500 milliseconds.
std::chrono::steady_clock::duration Seconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
}

// Writes one JSON object per line. Paths and error texts may hold bytes that are not UTF-8; the
// replace handler puts a substitute character there, where dump() would otherwise throw. The flush
// makes the line visible at once when the output is a pipe.
void LogLine(const char* level, const char* event, const nlohmann::json& fields) {
    nlohmann::json line = {{"level", level}, {"event", event}};
    line.update(fields);
    std::fprintf(stdout, "%s\n", line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace).c_str());
    std::fflush(stdout);
}

// Cuts spaces and tabs at both ends and returns a view into the same text, so the text must
// outlive the result. A text of nothing but blanks comes back empty.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

// The order of the members is part of the design: they are destroyed from the last to the first,
// so the workers go before the io_context, and the io_context before the TLS context and the
// counters that its coroutines still use.
struct BackendHttpServer::Impl {
    BackendService& mService;
    HttpSettings mSettings;
    std::set<asio::ip::address> mTrustedProxies;
    // Before the io_context: coroutines still suspended when it goes hold TLS streams made from it and
    // give their slots back.
    std::optional<ssl::context> mTls;
    std::size_t mConnections = 0;
    std::map<std::string, std::size_t, std::less<>> mConnectionsByAddress;
    // Read from the admin thread for the metrics.
    std::atomic<std::uint64_t> mAcceptFailures = 0;
    // The total at the time of the last log line. Its distance from mAcceptFailures is the number
    // of failures not yet reported.
    std::uint64_t mLoggedAcceptFailures = 0;
    std::optional<std::chrono::steady_clock::time_point> mLastAcceptLog;
    // The 1 tells Asio that a single thread runs this context, which is also what lets the plain
    // counters above do without a lock.
    asio::io_context mContext{1};
    tcp::acceptor mAcceptor{mContext};
    // After the io_context, so that calls still running finish while it exists.
    std::unique_ptr<asio::thread_pool> mWorkers;

    Impl(BackendService& service, HttpSettings settings)
        : mService(service), mSettings(std::move(settings)) {}

    // Waits for queued and running calls while all members still exist. Such a call uses the
    // service and posts its answer to mContext, so both must still be there when it ends.
    ~Impl() {
        if (mWorkers) {
            mWorkers->join();
        }
    }

    // One accepted connection's share of the limits, given back when its coroutine ends (or is destroyed
    // with the io_context).
    class Slot {
    public:
        Slot(Impl& impl, std::string address, bool counted)
            : mImpl(impl), mAddress(std::move(address)), mCounted(counted) {
            // Every connection counts towards the total, but one from a trusted proxy does not
            // count towards its address, because many clients share it.
            ++mImpl.mConnections;
            if (mCounted) {
                ++mImpl.mConnectionsByAddress[mAddress];
            }
        }
        ~Slot() {
            --mImpl.mConnections;
            if (mCounted) {
                const auto place = mImpl.mConnectionsByAddress.find(mAddress);
                // Removing an address at zero keeps the map as large as the set of addresses now
                // connected, not of all that ever came.
                if (--place->second == 0) {
                    mImpl.mConnectionsByAddress.erase(place);
                }
            }
        }
        // A copy would give the same share back twice and push the counts below the truth.
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;

    private:
        Impl& mImpl;
        std::string mAddress;
        bool mCounted;
    };

    // Counts every failure but logs at most once per interval. If the first failure is logged and
    // four more follow within the second, the next one after it logs 5 failures and a total of 6.
    void NoteAcceptFailure(const beast::error_code& error) {
        ++mAcceptFailures;
        const auto now = std::chrono::steady_clock::now();
        if (mLastAcceptLog && now - *mLastAcceptLog < kAcceptLogInterval) {
            return;
        }
        // Read once, so that the difference, the total and the remembered value all belong to the
        // same count.
        const std::uint64_t failures = mAcceptFailures.load();
        LogLine("warn", "backend_accept_failed",
                {{"error", error.message()},
                 {"failures", failures - mLoggedAcceptFailures},
                 {"failures_total", failures}});
        mLoggedAcceptFailures = failures;
        mLastAcceptLog = now;
    }

    asio::awaitable<void> Accept() {
        asio::steady_timer pause(mContext);
        std::chrono::milliseconds wait = kFirstAcceptPause;
        for (;;) {
            beast::error_code error;
            tcp::socket socket =
                co_await mAcceptor.async_accept(asio::redirect_error(asio::use_awaitable, error));
            // Closing the acceptor aborts the pending accept, and this is the one way out of the
            // loop. Every other error is taken as temporary.
            if (error == asio::error::operation_aborted) {
                co_return;
            }
            if (error) {
                NoteAcceptFailure(error);
                pause.expires_after(wait);
                // The timer's result lands in the same variable and is not looked at: whether the
                // pause ran out or was cut short, the next step is another accept.
                co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, error));
                wait = std::min(wait * 2, kLongestAcceptPause);
                continue;
            }
            // One success ends the series, so the next failure starts again with the short pause.
            wait = kFirstAcceptPause;
            Admit(std::move(socket));
        }
    }

    // Within the limits the connection is served; beyond them it is closed at once.
    void Admit(tcp::socket socket) {
        beast::error_code error;
        const tcp::endpoint peer = socket.remote_endpoint(error);
        // The peer's address cannot be read when the peer has already gone. Returning destroys the
        // socket, which closes it without an answer.
        if (error || mConnections >= mSettings.mMaxConnections) {
            return;
        }
        // Decided by the address of the socket itself, which a request cannot influence. The
        // result both lifts the limit per address and lets X-Forwarded-For count later.
        const bool viaProxy = mTrustedProxies.contains(peer.address());
        std::string address = peer.address().to_string();
        if (!viaProxy) {
            const auto held = mConnectionsByAddress.find(address);
            if (held != mConnectionsByAddress.end() && held->second >= mSettings.mMaxConnectionsPerAddress) {
                return;
            }
        }
        // Sends small answers without waiting to fill a packet. A failure here costs only speed,
        // so the error is ignored.
        socket.set_option(tcp::no_delay(true), error);
        // The slot is taken now, before the next accept is weighed against the limits.
        auto slot = std::make_unique<Slot>(*this, address, !viaProxy);
        // Serve() takes its parameters by value, because the coroutine goes on long after Admit()
        // has returned and references to these locals would dangle.
        asio::co_spawn(mContext, Serve(std::move(socket), std::move(slot), std::move(address), viaProxy),
                       asio::detached);
    }

    // The slot lives in the coroutine's frame, as long as the connection.
    asio::awaitable<void> Serve(tcp::socket socket, [[maybe_unused]] std::unique_ptr<Slot> slot,
                                std::string address, bool viaProxy) {
        beast::error_code error;
        if (!mTls) {
            beast::tcp_stream stream(std::move(socket));
            co_await Exchange(stream, address, viaProxy);
            // Ends the sending side after the last answer, so the client sees an orderly end of
            // the stream.
            stream.socket().shutdown(tcp::socket::shutdown_send, error);
            co_return;
        }
        TlsStream stream(std::move(socket), *mTls);
        // The handshake has a deadline too; otherwise a client that connects and stays silent
        // would hold its slot without end.
        beast::get_lowest_layer(stream).expires_after(Seconds(mSettings.mRequestTimeoutSeconds));
        co_await stream.async_handshake(ssl::stream_base::server,
                                        asio::redirect_error(asio::use_awaitable, error));
        if (error) {
            co_return;
        }
        co_await Exchange(stream, address, viaProxy);
        // The previous deadline may be nearly used up, so the closing exchange gets its own. A
        // peer that never confirms the shutdown cannot keep the slot longer than that.
        beast::get_lowest_layer(stream).expires_after(Seconds(mSettings.mRequestTimeoutSeconds));
        co_await stream.async_shutdown(asio::redirect_error(asio::use_awaitable, error));
    }

    // Requests on one connection, one after another, until it closes, breaks a limit or times out.
    template <typename Stream>
    asio::awaitable<void> Exchange(Stream& stream, const std::string& socketAddress, bool viaProxy) {
        // Lives across requests: a client may send the next one early, and its first bytes then
        // stay here after the current one is parsed.
        beast::flat_buffer buffer;
        for (;;) {
            // A parser reads exactly one message, so each turn needs a new one, with both limits
            // set before it sees any bytes.
            http::request_parser<http::string_body> parser;
            parser.header_limit(static_cast<std::uint32_t>(mSettings.mMaxHeaderBytes));
            parser.body_limit(mService.Limits().mMaxBodyBytes);
            beast::error_code readError;
            // Bytes left over from the last read already belong to the next request, so there is
            // nothing to wait for and the idle time does not apply.
            if (buffer.size() == 0) {
                // Between requests the idle time-out; from a request's first byte on, the request's own.
                beast::get_lowest_layer(stream).expires_after(Seconds(mSettings.mIdleTimeoutSeconds));
                const std::size_t got = co_await stream.async_read_some(
                    buffer.prepare(kFirstReadBytes), asio::redirect_error(asio::use_awaitable, readError));
                if (readError) {
                    break;
                }
                // Until the commit the bytes lie in the buffer's writable part, where the parser
                // would not find them.
                buffer.commit(got);
            }
            // One deadline spans the whole header and body and is not renewed as bytes arrive, so
            // a client that sends a byte now and then is cut off as well.
            beast::get_lowest_layer(stream).expires_after(Seconds(mSettings.mRequestTimeoutSeconds));
            co_await http::async_read(stream, buffer, parser,
                                      asio::redirect_error(asio::use_awaitable, readError));
            if (readError == http::error::body_limit || readError == http::error::header_limit) {
                http::response<http::string_body> refusal{http::status::payload_too_large, 11};
                refusal.set(http::field::content_type, "application/json");
                refusal.body() =
                    R"({"error":"too_large","message":"The request is larger than the backend accepts."})";
                // The rest of the oversized request was not read and would be taken for the start
                // of the next one, so the connection has to close after this answer.
                refusal.keep_alive(false);
                refusal.prepare_payload();
                beast::error_code ignored;
                co_await http::async_write(stream, refusal,
                                           asio::redirect_error(asio::use_awaitable, ignored));
                break;
            }
            // Covers a client that closed, a time-out and text that is not HTTP. None of them gets
            // an answer.
            if (readError) {
                break;
            }
            const http::request<http::string_body>& request = parser.get();
            const beast::string_view origin = request[http::field::origin];
            const beast::string_view host = request[http::field::host];
            const bool allowedOrigin = AllowsOrigin(mSettings.mCrossOrigin, {origin.data(), origin.size()},
                                                    {host.data(), host.size()});
            // No co_await inside a conditional expression: gcc 12 frees its temporaries twice there.
            http::response<http::string_body> response;
            // With no cross-origin rules set, an OPTIONS request goes to the service like any
            // other method.
            if (request.method() == http::verb::options && !mSettings.mCrossOrigin.IsEmpty()) {
                response = Preflight(allowedOrigin, request.version());
            } else {
                // The header is believed only when the socket belongs to a trusted proxy; from
                // anyone else the socket's own address counts.
                const std::string client = viaProxy ? ForwardedClient(request, socketAddress) : socketAddress;
                response = co_await Answer(request, client);
            }
            if (allowedOrigin) {
                response.set(http::field::access_control_allow_origin, origin);
                // The answer names the asking origin, so it differs between origins, and Vary
                // keeps a cache from handing it to a page of another one.
                response.set(http::field::vary, "Origin");
            }
            response.keep_alive(request.keep_alive());
            // Sets the Content-Length from the body, so it has to come after the last change to
            // the body.
            response.prepare_payload();
            // The time the service needed may have used up the old deadline, so the write starts
            // with a new one.
            beast::get_lowest_layer(stream).expires_after(Seconds(mSettings.mRequestTimeoutSeconds));
            beast::error_code writeError;
            co_await http::async_write(stream, response,
                                       asio::redirect_error(asio::use_awaitable, writeError));
            if (writeError || !response.keep_alive()) {
                break;
            }
        }
    }

    // The client a trusted proxy forwarded: the right-most X-Forwarded-For entry that no trusted proxy
    // added (what stands left of it is the client's own word, which anyone can write). Without one, the
    // proxy itself.
    std::string ForwardedClient(const http::request<http::string_body>& request,
                                const std::string& socketAddress) const {
        std::string forwarded;
        // Every X-Forwarded-For line counts, in order, as one list.
        for (auto [field, end] = request.equal_range("X-Forwarded-For"); field != end; ++field) {
            forwarded += forwarded.empty() ? "" : ",";
            forwarded.append(field->value().data(), field->value().size());
        }
        std::string_view rest = forwarded;
        // Walks the list from the right. With P and Q as trusted proxies and the header "x, c, Q"
        // on a connection from P, Q is skipped and c is returned, and x is never looked at.
        while (!rest.empty()) {
            const std::size_t comma = rest.rfind(',');
            const std::string_view entry =
                Trimmed(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
            beast::error_code error;
            const asio::ip::address address = asio::ip::make_address(std::string(entry), error);
            // An entry that is no address ends the walk, since nothing left of it can be
            // attributed to a trusted proxy. The request then counts for the proxy's own address.
            if (error) {
                break;
            }
            if (!mTrustedProxies.contains(address)) {
                // Returns the parsed address written anew, so different spellings of one IPv6
                // address become the same client.
                return address.to_string();
            }
        }
        return socketAddress;
    }

    // The service's answer, computed on a worker thread when there are workers. The worker runs a plain
    // function and posts the answer back: coroutine frames stay on the thread of Run(), as gcc 12's
    // frames passed between threads corrupt the heap.
    asio::awaitable<BackendResponse> Handle(const BackendRequest& call) {
        // Without workers the call runs on the thread of Run(), and every other connection waits
        // until it is done.
        if (!mWorkers) {
            co_return mService.Handle(call);
        }
        co_return co_await asio::async_initiate<decltype(asio::use_awaitable), void(BackendResponse)>(
            [this, &call](auto handler) {
                // The request is captured by reference: it lives in the frame of Answer(), which
                // stays suspended until the handler has run. The handler can be called only once
                // and is therefore moved along.
                asio::post(*mWorkers, [this, &call, handler = std::move(handler)]() mutable {
                    BackendResponse answer = mService.Handle(call);
                    const auto executor = asio::get_associated_executor(handler);
                    // Posts to the executor of the waiting coroutine, so it resumes on the thread
                    // of Run() and not on this worker.
                    asio::post(executor,
                               [handler = std::move(handler), answer = std::move(answer)]() mutable {
                                   std::move(handler)(std::move(answer));
                               });
                });
            },
            asio::use_awaitable);
    }

    // A browser asks before it sends a page's POST with a ticket and a JSON body.
    static http::response<http::string_body> Preflight(bool allowedOrigin, unsigned version) {
        http::response<http::string_body> response{
            allowedOrigin ? http::status::no_content : http::status::forbidden, version};
        if (allowedOrigin) {
            response.set(http::field::access_control_allow_methods, "POST");
            response.set(http::field::access_control_allow_headers, "Authorization, Content-Type");
            // The browser may reuse this permission for 600 seconds, so it need not ask again
            // before each POST in those ten minutes.
            response.set(http::field::access_control_max_age, "600");
        } else {
            response.set(http::field::content_type, "application/json");
            response.body() =
                R"({"error":"origin_not_allowed","message":"Pages of this origin may not call the backend."})";
        }
        return response;
    }

    asio::awaitable<http::response<http::string_body>> Answer(const http::request<http::string_body>& request,
                                                              const std::string& address) {
        BackendRequest call;
        call.mMethod = std::string(request.method_string());
        const std::string_view target(request.target().data(), request.target().size());
        // Drops the query: "/a?b=1" becomes "/a". Without a question mark find() returns npos and
        // substr() keeps the whole target.
        call.mPath = std::string(target.substr(0, target.find('?')));
        call.mAuthorization = std::string(request[http::field::authorization]);
        call.mBody = request.body();
        call.mClientAddress = address;
        BackendResponse answer = co_await Handle(call);
        if (!answer.mLogMessage.empty()) {
            // The operator's view of a store failure: the operation, never the request's body or ticket.
            LogLine("error", "backend_store_failure",
                    {{"path", call.mPath}, {"message", answer.mLogMessage}});
        }
        http::response<http::string_body> response{static_cast<http::status>(answer.mStatus),
                                                   request.version()};
        response.set(http::field::content_type, "application/json");
        // Answers may belong to one account, so neither the browser nor a proxy on the way is to
        // keep them.
        response.set(http::field::cache_control, "no-store");
        response.body() = std::move(answer.mBody);
        co_return response;
    }
};

BackendHttpServer::BackendHttpServer(BackendService& service, HttpSettings settings)
    : mImpl(std::make_unique<Impl>(service, std::move(settings))) {}

// Defaulted here and not in the class, because the unique_ptr can delete Impl only where its
// definition is known.
BackendHttpServer::~BackendHttpServer() = default;

// Checks the settings, loads the certificate and binds the port, and reports the first failure as
// a message. On success the port already takes connections, but they wait in the system's queue
// until Run() works on them.
Platform::Status BackendHttpServer::Start() {
    const HttpSettings& settings = mImpl->mSettings;
    beast::error_code error;
    for (const std::string& proxy : settings.mTrustedProxies) {
        const asio::ip::address trusted = asio::ip::make_address(proxy, error);
        if (error) {
            return Platform::Status::Error("The trusted proxy " + proxy + " is not an IP address.");
        }
        mImpl->mTrustedProxies.insert(trusted);
    }
    // True when exactly one of the two paths is given. Neither means plain HTTP.
    if (settings.mTlsCertificateFile.empty() != settings.mTlsKeyFile.empty()) {
        return Platform::Status::Error("The backend's TLS needs both a certificate file and a key file.");
    }
    if (!settings.mTlsCertificateFile.empty()) {
        ssl::context& tls = mImpl->mTls.emplace(ssl::context::tls_server);
        // The excluded versions leave TLS 1.2 and later for the handshake.
        tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                        ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
        tls.use_certificate_chain_file(settings.mTlsCertificateFile, error);
        if (error) {
            return Platform::Status::Error("The backend cannot read the TLS certificate " +
                                           settings.mTlsCertificateFile + ": " + error.message());
        }
        tls.use_private_key_file(settings.mTlsKeyFile, ssl::context::pem, error);
        if (error) {
            return Platform::Status::Error("The backend cannot read the TLS key " + settings.mTlsKeyFile +
                                           ": " + error.message());
        }
    }
    if (settings.mWorkers > 0) {
        mImpl->mWorkers = std::make_unique<asio::thread_pool>(settings.mWorkers);
    }
    const asio::ip::address address = asio::ip::make_address(mImpl->mSettings.mHost, error);
    if (error) {
        return Platform::Status::Error("The backend address " + mImpl->mSettings.mHost +
                                       " is not an IP address.");
    }
    const tcp::endpoint endpoint(address, mImpl->mSettings.mPort);
    mImpl->mAcceptor.open(endpoint.protocol(), error);
    // Each step runs only if the ones before it succeeded, so error still holds the first failure
    // when the message is built below.
    if (!error) {
        // Lets a restarted server bind its port while connections of the previous run are still
        // winding down. It has to be set before bind.
        mImpl->mAcceptor.set_option(asio::socket_base::reuse_address(true), error);
    }
    if (!error) {
        mImpl->mAcceptor.bind(endpoint, error);
    }
    if (!error) {
        mImpl->mAcceptor.listen(asio::socket_base::max_listen_connections, error);
    }
    if (error) {
        return Platform::Status::Error("The backend cannot listen on " + mImpl->mSettings.mHost + ":" +
                                       std::to_string(mImpl->mSettings.mPort) + ": " + error.message());
    }
    // Only queues the accept loop; its first accept happens once Run() is called.
    asio::co_spawn(mImpl->mContext, mImpl->Accept(), asio::detached);
    return Platform::Status::Ok();
}

std::uint64_t BackendHttpServer::AcceptFailures() const {
    return mImpl->mAcceptFailures.load();
}

// Asks the socket and not the settings, so a configured port 0 yields the port the system chose.
// If there is no bound socket the result is 0.
std::uint16_t BackendHttpServer::Port() const {
    beast::error_code error;
    return mImpl->mAcceptor.local_endpoint(error).port();
}

// Does not return by itself while the accept loop is waiting, because a pending accept counts as
// work for the context.
void BackendHttpServer::Run() {
    mImpl->mContext.run();
}

// Can be called from another thread: the closing is posted, so the acceptor is touched on the
// thread of Run() alone. It returns before the server has stopped, so the object must stay alive
// until Run() returns.
void BackendHttpServer::Stop() {
    asio::post(mImpl->mContext, [impl = mImpl.get()] {
        beast::error_code ignored;
        impl->mAcceptor.close(ignored);
        // Open connections are not finished first. Their coroutines stay suspended and give their
        // slots back when the io_context is destroyed.
        impl->mContext.stop();
    });
}

}  // namespace Qel::Kestrav::Vantora::Backend
