#include <utility>

#include "backend/BackendHttpServer.h"

// Asio 1.74 finds C++20 coroutines by itself only with gcc; clang 14 has them too, with libstdc++'s header.
#include <coroutine>
#if defined(__clang__) && !defined(BOOST_ASIO_HAS_CO_AWAIT)
#define BOOST_ASIO_HAS_CO_AWAIT 1
#define BOOST_ASIO_HAS_STD_COROUTINE 1
#endif
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

namespace Qel::Kestrav::Vantora::Backend {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;

struct BackendHttpServer::Impl {
    BackendService& mService;
    HttpSettings mSettings;
    asio::io_context mContext{1};
    tcp::acceptor mAcceptor{mContext};
    std::size_t mConnections = 0;

    Impl(BackendService& service, HttpSettings settings)
        : mService(service), mSettings(std::move(settings)) {}

    std::chrono::steady_clock::duration IdleTimeout() const {
        return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(mSettings.mIdleTimeoutSeconds));
    }

    asio::awaitable<void> Accept() {
        for (;;) {
            beast::error_code error;
            tcp::socket socket =
                co_await mAcceptor.async_accept(asio::redirect_error(asio::use_awaitable, error));
            if (error == asio::error::operation_aborted) {
                co_return;
            }
            if (error) {
                continue;
            }
            if (mConnections >= mSettings.mMaxConnections) {
                beast::error_code ignored;
                socket.close(ignored);
                continue;
            }
            asio::co_spawn(mContext, Serve(std::move(socket)), asio::detached);
        }
    }

    asio::awaitable<void> Serve(tcp::socket socket) {
        ++mConnections;
        beast::error_code addressError;
        const std::string address = socket.remote_endpoint(addressError).address().to_string();
        beast::tcp_stream stream(std::move(socket));
        beast::flat_buffer buffer;
        for (;;) {
            http::request_parser<http::string_body> parser;
            parser.header_limit(static_cast<std::uint32_t>(mSettings.mMaxHeaderBytes));
            parser.body_limit(mService.Limits().mMaxBodyBytes);
            stream.expires_after(IdleTimeout());
            beast::error_code readError;
            co_await http::async_read(stream, buffer, parser,
                                      asio::redirect_error(asio::use_awaitable, readError));
            if (readError == http::error::body_limit || readError == http::error::header_limit) {
                http::response<http::string_body> refusal{http::status::payload_too_large, 11};
                refusal.set(http::field::content_type, "application/json");
                refusal.body() =
                    R"({"error":"too_large","message":"The request is larger than the backend accepts."})";
                refusal.keep_alive(false);
                refusal.prepare_payload();
                beast::error_code ignored;
                co_await http::async_write(stream, refusal,
                                           asio::redirect_error(asio::use_awaitable, ignored));
                break;
            }
            if (readError) {
                break;
            }
            const http::request<http::string_body>& request = parser.get();
            const beast::string_view origin = request[http::field::origin];
            const beast::string_view host = request[http::field::host];
            const bool allowedOrigin = AllowsOrigin(mSettings.mCrossOrigin, {origin.data(), origin.size()},
                                                    {host.data(), host.size()});
            http::response<http::string_body> response =
                request.method() == http::verb::options && !mSettings.mCrossOrigin.IsEmpty()
                    ? Preflight(allowedOrigin, request.version())
                    : Answer(request, address);
            if (allowedOrigin) {
                response.set(http::field::access_control_allow_origin, origin);
                response.set(http::field::vary, "Origin");
            }
            response.keep_alive(request.keep_alive());
            response.prepare_payload();
            stream.expires_after(IdleTimeout());
            beast::error_code writeError;
            co_await http::async_write(stream, response,
                                       asio::redirect_error(asio::use_awaitable, writeError));
            if (writeError || !response.keep_alive()) {
                break;
            }
        }
        beast::error_code ignored;
        stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        --mConnections;
    }

    // A browser asks before it sends a page's POST with a ticket and a JSON body.
    static http::response<http::string_body> Preflight(bool allowedOrigin, unsigned version) {
        http::response<http::string_body> response{
            allowedOrigin ? http::status::no_content : http::status::forbidden, version};
        if (allowedOrigin) {
            response.set(http::field::access_control_allow_methods, "POST");
            response.set(http::field::access_control_allow_headers, "Authorization, Content-Type");
            response.set(http::field::access_control_max_age, "600");
        } else {
            response.set(http::field::content_type, "application/json");
            response.body() =
                R"({"error":"origin_not_allowed","message":"Pages of this origin may not call the backend."})";
        }
        return response;
    }

    http::response<http::string_body> Answer(const http::request<http::string_body>& request,
                                             const std::string& address) {
        BackendRequest call;
        call.mMethod = std::string(request.method_string());
        const std::string_view target(request.target().data(), request.target().size());
        call.mPath = std::string(target.substr(0, target.find('?')));
        call.mAuthorization = std::string(request[http::field::authorization]);
        call.mBody = request.body();
        call.mClientAddress = address;
        BackendResponse answer = mService.Handle(call);
        if (!answer.mLogMessage.empty()) {
            // The operator's view of a store failure: the operation, never the request's body or ticket.
            std::fprintf(
                stdout,
                "{\"level\":\"error\",\"event\":\"backend_store_failure\",\"path\":%s,\"message\":%s}\n",
                nlohmann::json(call.mPath).dump().c_str(), nlohmann::json(answer.mLogMessage).dump().c_str());
            std::fflush(stdout);
        }
        http::response<http::string_body> response{static_cast<http::status>(answer.mStatus),
                                                   request.version()};
        response.set(http::field::content_type, "application/json");
        response.set(http::field::cache_control, "no-store");
        response.body() = std::move(answer.mBody);
        return response;
    }
};

BackendHttpServer::BackendHttpServer(BackendService& service, HttpSettings settings)
    : mImpl(std::make_unique<Impl>(service, std::move(settings))) {}

BackendHttpServer::~BackendHttpServer() = default;

Platform::Status BackendHttpServer::Start() {
    beast::error_code error;
    const asio::ip::address address = asio::ip::make_address(mImpl->mSettings.mHost, error);
    if (error) {
        return Platform::Status::Error("The backend address " + mImpl->mSettings.mHost +
                                       " is not an IP address.");
    }
    const tcp::endpoint endpoint(address, mImpl->mSettings.mPort);
    mImpl->mAcceptor.open(endpoint.protocol(), error);
    if (!error) {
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
    asio::co_spawn(mImpl->mContext, mImpl->Accept(), asio::detached);
    return Platform::Status::Ok();
}

std::uint16_t BackendHttpServer::Port() const {
    beast::error_code error;
    return mImpl->mAcceptor.local_endpoint(error).port();
}

void BackendHttpServer::Run() {
    mImpl->mContext.run();
}

void BackendHttpServer::Stop() {
    asio::post(mImpl->mContext, [impl = mImpl.get()] {
        beast::error_code ignored;
        impl->mAcceptor.close(ignored);
        impl->mContext.stop();
    });
}

}  // namespace Qel::Kestrav::Vantora::Backend
