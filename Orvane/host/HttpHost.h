// The HTTP side of orvane-host --serve: it listens on 127.0.0.1 only and
// carries each request to the package server and its answer back.
//
// One thread watches every connection, reads requests as their bytes come
// and writes answers as the client takes them; a whole request goes to one
// of the request threads, which hand it to the package server.  The
// package server answers files and refusals at once and a control's call
// when the engine thread has made it, so no thread waits for the engine
// for a client.  A connection that sits idle or sends its request slowly
// holds no thread, and the bounds below close it: a client has
// `requestMillis` from the first byte of a request to its last, a
// kept-alive connection may wait `idleMillis` for its next request, and an
// answer must be taken within `writeMillis`.  Request lines and headers are
// bounded in count and size (431), bodies by the package server's limit
// (413).  A file is sent from its descriptor as the client takes it, so
// what a connection holds in memory is its request and an answer's text.
//
// No client keeps others out: when the connections are at their bound, or
// one client address has too many waiting for a request, a new connection
// takes the place of the one waiting longest of the address holding most
// (of its own address, for the latter).
#pragma once

#include "Orvane/host/HttpRequestReader.h"
#include "Orvane/host/PackageServer.h"

#include <memory>

namespace quibo::orvane {

struct HttpLimits {
    std::size_t maxHeaderCount = 100;
    std::size_t maxHeaderBytes = 16 * 1024;
    int requestMillis = 10 * 1000;
    int idleMillis = 30 * 1000;
    int writeMillis = 10 * 1000;
    // Connections open at once; beyond it a waiting connection of the
    // address holding most makes room, or the new one is closed.
    std::size_t maxConnections = 1000;
    // Connections of one client address waiting for a request (idle, or
    // with a request not yet whole); beyond it its longest waiting closes.
    std::size_t maxWaitingConnectionsPerAddress = 256;
    // Threads that take whole requests to the package server.
    std::size_t requestThreads = 8;
};

class HttpHost {
public:
    explicit HttpHost(PackageServer& server, HttpLimits limits = {});
    // Stops listening and waits for the requests under way.
    ~HttpHost();
    HttpHost(const HttpHost&) = delete;
    HttpHost& operator=(const HttpHost&) = delete;

    // Binds 127.0.0.1:`port` (0: a free port) and answers requests on
    // threads of its own until the object goes: the port bound, or -1.
    int start(int port);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace quibo::orvane
