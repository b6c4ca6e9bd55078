#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Result.h"

namespace Qel::Kestrav::Vantora::Net {

// One file of the web root as it is served: read, hashed and compressed once, when the server starts.
struct StaticFile {
    std::string mType;
    std::string mCacheControl;
    std::string mBytes;
    // Empty when the type does not compress or gzip would not save a tenth.
    std::string mGzipped;
    // Strong validator of the bytes; the gzipped form's is this with "-gz" inside the quotes.
    std::string mEtag;
};

struct WebRoot {
    // Keyed by the path below the root, "/"-separated: "index.html", "icons/icon-192.png".
    std::map<std::string, StaticFile, std::less<>> mFiles;
    // Entries left out because they lead out of the root (symbolic links) or are not regular files.
    std::vector<std::string> mSkipped;
};

struct WebRootLimits {
    std::size_t mMaxFileBytes = 64 * 1024 * 1024;
    std::size_t mMaxTotalBytes = 256 * 1024 * 1024;
    std::size_t mMaxFiles = 10000;
};

// Reads every regular file under `directory` (hidden names, starting with ".", are left out). It fails
// when the folder cannot be read, holds no index.html or exceeds the limits.
Platform::Result<WebRoot> LoadWebRoot(const std::string& directory, const WebRootLimits& limits = {});

// The path a request target names below the root ("/" and ".../" are their index.html), or why not:
// 400 for a target that is malformed or tries to climb ("..", ".", an encoded "/", "\" or NUL, an
// absolute form), 404 for a hidden name.
struct TargetPath {
    int mStatus = 200;
    std::string mPath;
};
TargetPath ResolveTarget(std::string_view target);

// The Content-Type of a file by its extension; application/octet-stream for an unknown one.
std::string_view ContentTypeOf(std::string_view path);
bool IsCompressible(std::string_view path);
// Why each file gets its Cache-Control is told beside the rules.
std::string_view CacheControlOf(std::string_view path);
std::string EtagOf(std::string_view bytes);
std::string Gzip(std::string_view bytes);
// Whether an Accept-Encoding header takes gzip (q=0 refuses it; "*" stands for it).
bool AcceptsGzip(std::string_view acceptEncoding);
// Whether an If-None-Match header names `etag` (weak comparison, "*" matches any).
bool MatchesEtag(std::string_view ifNoneMatch, std::string_view etag);

struct StaticRequest {
    std::string_view mMethod;
    std::string_view mTarget;
    std::string_view mAcceptEncoding;
    std::string_view mIfNoneMatch;
};

struct StaticResponse {
    int mStatus = 200;
    std::vector<std::pair<std::string, std::string>> mHeaders;
    // Points into the WebRoot (or at a static text) and lives as long as it; empty for HEAD and 304.
    std::string_view mBody;
    // The length announced in Content-Length: the body's, also for HEAD.
    std::size_t mContentLength = 0;
};

// The whole answer to one plain HTTP request for a file of `root`.
StaticResponse AnswerStatic(const WebRoot& root, const StaticRequest& request);

}  // namespace Qel::Kestrav::Vantora::Net
