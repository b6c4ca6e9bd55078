/*
 * Wraps a Beast WebSocket stream in a small state machine driven by its completion handlers.
 * Open() connects and shakes hands, then starts the read loop and the first queued write; each
 * finished read or write starts the next. mOpen marks the end of the handshake, and mQuiet
 * silences the handlers for good after Close() or a failure. There is no locking, so once the
 * io_context runs, calls have to come from its thread.
 */
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <boost/asio.hpp>
#include <boost/beast.hpp>

namespace Qel::Kestrav::Vantora::Load {

// One WebSocket client connection of the load tools, on the caller's io_context: connect, handshake, a
// read loop and a queue of text frames. Frames sent before the handshake is done go out right after it,
// as the game's room client does. After Close() or a failure the owner hears nothing more from it; it
// keeps itself alive until its pending operations end.
class LoadSocket : public std::enable_shared_from_this<LoadSocket> {
public:
    using tcp = boost::asio::ip::tcp;
    using ErrorCode = boost::beast::error_code;

    // A handler may be left empty; it is then skipped.
    struct Handlers {
        std::function<void()> mOpened;
        std::function<void(const std::string&)> mMessage;
        std::function<void(const std::string&)> mFailed;
    };

    LoadSocket(boost::asio::io_context& context, Handlers handlers)
        : mSocket(context), mHandlers(std::move(handlers)) {}

    // The object has to be owned by a shared_ptr already, as shared_from_this() requires. Each
    // pending operation holds a reference in its lambda.
    void Open(const tcp::endpoint& endpoint) {
        boost::beast::get_lowest_layer(mSocket).async_connect(
            endpoint, [self = shared_from_this()](ErrorCode ec) {
                if (self->mQuiet) {
                    return;
                }
                if (ec) {
                    return self->Fail("connect: " + ec.message());
                }
                boost::beast::get_lowest_layer(self->mSocket).socket().set_option(tcp::no_delay(true));
                self->mSocket.async_handshake("127.0.0.1", "/", [self](ErrorCode handshake) {
                    if (self->mQuiet) {
                        return;
                    }
                    if (handshake) {
                        return self->Fail("handshake: " + handshake.message());
                    }
                    self->mOpen = true;
                    self->mSocket.text(true);
                    self->Read();
                    // The queue is looked at before mOpened runs. The other way round, a frame
                    // sent from mOpened into an empty queue would start a write, and this check
                    // would start a second one for the same frame.
                    if (!self->mQueue.empty()) {
                        self->WriteFront();
                    }
                    if (self->mHandlers.mOpened) {
                        self->mHandlers.mOpened();
                    }
                });
            });
    }

    void Send(std::string text) {
        if (mQuiet) {
            return;
        }
        mQueue.push_back(std::move(text));
        // A frame stays in the queue while it is being written, so a size of 1 means that no write
        // is running. A second frame makes it 2 and waits for the first one's handler.
        if (mOpen && mQueue.size() == 1) {
            WriteFront();
        }
    }

    // A normal WebSocket close once the queued frames are out.
    void Close() {
        if (mQuiet) {
            return;
        }
        mQuiet = true;
        // Before the handshake is done there is no WebSocket to close, so the TCP socket is
        // dropped along with any queued frames.
        if (!mOpen) {
            ErrorCode ignored;
            boost::beast::get_lowest_layer(mSocket).socket().close(ignored);
            return;
        }
        mCloseAfterWrites = true;
        if (mQueue.empty()) {
            CloseNow();
        }
    }

private:
    // mQuiet is set first, so a Send() or Close() from within mFailed does nothing and a second
    // failing operation is not reported.
    void Fail(const std::string& why) {
        mQuiet = true;
        if (mHandlers.mFailed) {
            mHandlers.mFailed(why);
        }
    }

    void Read() {
        mSocket.async_read(mBuffer, [self = shared_from_this()](ErrorCode ec, std::size_t) {
            if (self->mQuiet) {
                return;
            }
            if (ec) {
                return self->Fail("read: " + ec.message());
            }
            const std::string text = boost::beast::buffers_to_string(self->mBuffer.data());
            // async_read appends to the buffer, so the message is copied out and removed before
            // the next read.
            self->mBuffer.consume(self->mBuffer.size());
            if (self->mHandlers.mMessage) {
                self->mHandlers.mMessage(text);
            }
            // The message handler may have called Close(), which ends the read loop.
            if (!self->mQuiet) {
                self->Read();
            }
        });
    }

    // The buffer only refers to the front string, which must stay in the queue until the write
    // ends. Appending to a deque does not move it.
    void WriteFront() {
        mSocket.async_write(boost::asio::buffer(mQueue.front()),
                            [self = shared_from_this()](ErrorCode ec, std::size_t) {
                                if (ec) {
                                    if (!self->mQuiet) {
                                        self->Fail("write: " + ec.message());
                                    }
                                    return;
                                }
                                self->mQueue.pop_front();
                                if (!self->mQueue.empty()) {
                                    self->WriteFront();
                                } else if (self->mCloseAfterWrites) {
                                    self->CloseNow();
                                }
                            });
    }

    void CloseNow() {
        // The empty handler exists to keep the stream alive until the close has finished.
        mSocket.async_close(boost::beast::websocket::close_code::normal,
                            [self = shared_from_this()](ErrorCode) {});
    }

    boost::beast::websocket::stream<boost::beast::tcp_stream> mSocket;
    boost::beast::flat_buffer mBuffer;
    std::deque<std::string> mQueue;
    Handlers mHandlers;
    bool mOpen = false;
    bool mQuiet = false;
    bool mCloseAfterWrites = false;
};

}  // namespace Qel::Kestrav::Vantora::Load
