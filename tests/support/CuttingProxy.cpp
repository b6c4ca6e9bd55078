/*
 * Relays bytes between loopback clients and one server port on a background thread, so that a test
 * can break all the connections at once. The constructor binds, listens and starts the thread;
 * each round then polls the sockets, accepts, copies, and closes the pairs that ended. The mutex
 * guards the pair list, which Cut reads from another thread. Cut only shuts sockets down: closing
 * is left to the relay thread, or to the destructor once that thread has been joined.
 */
#include "support/CuttingProxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Qel::Kestrav::Vantora::Testing {

CuttingProxy::CuttingProxy(std::uint16_t targetPort) : mTargetPort(targetPort) {
    mListener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port in the address is 0, so the system picks a free one and getsockname reads it back.
    socklen_t length = sizeof address;
    if (mListener < 0 || ::bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(mListener, 16) != 0 ||
        ::getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    mPort = ntohs(address.sin_port);
    mThread = std::thread([this] { Run(); });
}

CuttingProxy::~CuttingProxy() {
    mStop = true;
    // Joined before the sockets are closed, so that the thread never polls a closed descriptor.
    if (mThread.joinable()) {
        mThread.join();
    }
    for (const Pair& pair : mPairs) {
        ::close(pair.mClient);
        ::close(pair.mServer);
    }
    if (mListener >= 0) {
        ::close(mListener);
    }
}

void CuttingProxy::Cut() {
    std::lock_guard<std::mutex> lock(mMutex);
    for (const Pair& pair : mPairs) {
        // The relay thread sees both ends finish and closes them.
        ::shutdown(pair.mClient, SHUT_RDWR);
        ::shutdown(pair.mServer, SHUT_RDWR);
    }
}

void CuttingProxy::Accept() {
    const int client = ::accept(mListener, nullptr, nullptr);
    if (client < 0) {
        return;
    }
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(mTargetPort);
    if (server < 0 || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(client);
        if (server >= 0) {
            ::close(server);
        }
        return;
    }
    // Locked only now, so that a slow connect does not hold up Cut.
    std::lock_guard<std::mutex> lock(mMutex);
    mPairs.push_back({client, server});
}

bool CuttingProxy::Relay(int from, int to) {
    char buffer[16384];
    const ssize_t received = ::recv(from, buffer, sizeof buffer, 0);
    if (received <= 0) {
        return false;
    }
    // send may take fewer bytes than offered, so the rest is offered again.
    for (ssize_t sent = 0; sent < received;) {
        const ssize_t written =
            ::send(to, buffer + sent, static_cast<std::size_t>(received - sent), MSG_NOSIGNAL);
        if (written <= 0) {
            return false;
        }
        sent += written;
    }
    return true;
}

void CuttingProxy::Run() {
    while (!mStop) {
        std::vector<pollfd> polled = {{mListener, POLLIN, 0}};
        std::vector<Pair> pairs;
        {
            std::lock_guard<std::mutex> lock(mMutex);
            // Relaying from a copy leaves the lock free for Cut. Only this thread closes pairs
            // while it runs, so the copied descriptors stay open for the round.
            pairs = mPairs;
        }
        for (const Pair& pair : pairs) {
            polled.push_back({pair.mClient, POLLIN, 0});
            polled.push_back({pair.mServer, POLLIN, 0});
        }
        // The 20 ms limit lets the loop notice mStop when no socket stirs.
        if (::poll(polled.data(), polled.size(), 20) <= 0) {
            continue;
        }
        if ((polled[0].revents & POLLIN) != 0) {
            Accept();
        }
        std::vector<Pair> ended;
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            // Slot 0 is the listener, so pair 0 has slots 1 and 2, and pair 1 has 3 and 4. A pair
            // accepted in this round is polled from the next.
            const short fromClient = polled[1 + 2 * k].revents;
            const short fromServer = polled[2 + 2 * k].revents;
            const bool clientOk = fromClient == 0 || Relay(pairs[k].mClient, pairs[k].mServer);
            const bool serverOk = fromServer == 0 || Relay(pairs[k].mServer, pairs[k].mClient);
            if (!clientOk || !serverOk) {
                ended.push_back(pairs[k]);
            }
        }
        std::lock_guard<std::mutex> lock(mMutex);
        for (const Pair& pair : ended) {
            ::close(pair.mClient);
            ::close(pair.mServer);
            // Erased under the same lock as the closing, so Cut cannot shut down a descriptor
            // number that has been reused.
            std::erase_if(mPairs, [&pair](const Pair& kept) { return kept.mClient == pair.mClient; });
        }
    }
}

}  // namespace Qel::Kestrav::Vantora::Testing
