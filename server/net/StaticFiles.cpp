/*
 * Reads a folder of files into memory once and answers HTTP requests for them from that memory.
 * LoadWebRoot walks the folder, skips what may not be served and stores each file with its type,
 * cache rule, validator and, when worth it, a gzipped copy. AnswerStatic runs per request:
 * ResolveTarget turns the target into a key of that map, Accept-Encoding picks the form of the
 * bytes, and If-None-Match decides between a 304 and the content. Keys and resolved paths must be
 * spelled alike, relative and "/"-separated, or lookups miss. Answers borrow their bodies from the
 * WebRoot, which has to outlive them.
 */
#include "net/StaticFiles.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

namespace Qel::Kestrav::Vantora::Net {
namespace {

namespace fs = std::filesystem;

// Extensions are stored in lower case and with their dot, because RuleOf lowers the path's
// extension and compares it whole.
struct TypeRule {
    std::string_view mExtension;
    std::string_view mType;
    bool mCompressible;
};

// PNG and Ogg are compressed already; everything else here shrinks under gzip, a .wasm by about half.
constexpr std::array<TypeRule, 14> kTypes{{
    {".html", "text/html; charset=utf-8", true},
    {".js", "text/javascript; charset=utf-8", true},
    {".mjs", "text/javascript; charset=utf-8", true},
    {".wasm", "application/wasm", true},
    {".data", "application/octet-stream", true},
    {".json", "application/json", true},
    {".webmanifest", "application/manifest+json", true},
    {".css", "text/css; charset=utf-8", true},
    {".txt", "text/plain; charset=utf-8", true},
    {".svg", "image/svg+xml", true},
    {".ico", "image/x-icon", true},
    {".wav", "audio/wav", true},
    {".png", "image/png", false},
    {".ogg", "audio/ogg", false},
}};

// Looks up the text from the last dot on, so "a.tar.gz" is searched as ".gz" and gets null. The
// pointer refers to the constant table and stays valid.
const TypeRule* RuleOf(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t slash = path.rfind('/');
    // A dot in a folder name starts no extension: in "v1.2/readme" the last dot stands before the
    // last slash.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return nullptr;
    }
    std::string extension(path.substr(dot));
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which bytes from 0x80 up would be where char is signed.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const TypeRule& rule : kTypes) {
        if (rule.mExtension == extension) {
            return &rule;
        }
    }
    return nullptr;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

// Calls `each` with every comma-separated item of a header, trimmed.
template <class Each>
void ForEachItem(std::string_view header, Each each) {
    // "a,,b" yields three calls, the middle one with an empty item; an empty header yields none,
    // and a trailing comma adds none. Callers must cope with empty items.
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        each(Trim(header.substr(0, comma)));
        if (comma == std::string_view::npos) {
            break;
        }
        header.remove_prefix(comma + 1);
    }
}

// The sizes are compared first because std::equal reads as many characters from b as a has.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Returns -1 for anything but a hex digit; callers test the sign.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Decodes one segment once: "a%20b" becomes "a b", and "%252e" becomes the literal "%2e", which is
// not decoded again. A "%" without two hex digits after it makes the whole segment invalid.
std::optional<std::string> PercentDecoded(std::string_view segment) {
    std::string decoded;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        if (segment[i] != '%') {
            decoded += segment[i];
            continue;
        }
        // Both digits must lie inside the segment: for "%4" the second would be at index 2 with a
        // size of 2.
        if (i + 2 >= segment.size()) {
            return std::nullopt;
        }
        const int high = HexDigit(segment[i + 1]);
        const int low = HexDigit(segment[i + 2]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // "%41" gives 4 * 16 + 1 = 65, the letter A. The index then moves to the second digit, and
        // the loop's ++i steps past it.
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// Runs on the decoded segment, so it also catches a slash or control byte written as an escape.
// Bytes from 0x80 up pass, which lets UTF-8 names through.
bool HasForbiddenByte(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f;
    });
}

// Compares the paths as text, so both must be canonical first. With the root /srv/web, /srv/web/a
// gives "a" and is inside, while /srv/other gives "../other" and is not.
bool IsInside(const fs::path& root, const fs::path& path) {
    const fs::path relative = path.lexically_relative(root);
    return !relative.empty() && *relative.begin() != "..";
}

std::optional<std::string> ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) {
        return std::nullopt;
    }
    return bytes;
}

// A file name that carries its content's hash (name.0123abcd.js) never changes its bytes.
bool HasContentHash(std::string_view path) {
    // Folder names do not count. In "name.0123abcd.js" the dots are at 4 and 13, which leaves the
    // 8 characters between them as the hash.
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t last = name.rfind('.');
    // Excluding a dot at position 0 also keeps "last - 1" below from wrapping around.
    if (last == std::string_view::npos || last == 0) {
        return false;
    }
    const std::size_t before = name.rfind('.', last - 1);
    if (before == std::string_view::npos) {
        return false;
    }
    const std::string_view hash = name.substr(before + 1, last - before - 1);
    // The minimum of eight keeps short parts, such as the "2" in "lib.2.js", from passing for a
    // hash and being cached for a year.
    return hash.size() >= 8 && std::all_of(hash.begin(), hash.end(), [](char c) { return HexDigit(c) >= 0; });
}

// The body is a view, so the text must outlive the response; the callers pass string literals.
StaticResponse Plain(int status, std::string_view text) {
    StaticResponse response;
    response.mStatus = status;
    response.mHeaders = {{"Content-Type", "text/plain; charset=utf-8"}};
    response.mBody = text;
    response.mContentLength = text.size();
    return response;
}

}  // namespace

std::string_view ContentTypeOf(std::string_view path) {
    const TypeRule* rule = RuleOf(path);
    return rule ? rule->mType : "application/octet-stream";
}

bool IsCompressible(std::string_view path) {
    const TypeRule* rule = RuleOf(path);
    return rule && rule->mCompressible;
}

std::string_view CacheControlOf(std::string_view path) {
    // Asked first, so a picture with a hash in its name gets the year (365 * 24 * 3600 = 31536000
    // seconds) and not the day below.
    if (HasContentHash(path)) {
        return "public, max-age=31536000, immutable";
    }
    // Pictures and sounds may lag a build by a day without harm.
    const std::string_view type = ContentTypeOf(path);
    // rfind with position 0 can match at the start alone, which makes it a prefix test.
    if (type.rfind("image/", 0) == 0 || type.rfind("audio/", 0) == 0) {
        return "public, max-age=86400";
    }
    // The page, the service worker, vantora.js, .wasm and .data are built together and must agree, and
    // their names stay the same from build to build: the browser keeps them but asks each time, and an
    // unchanged file costs a 304 of a few hundred bytes.
    return "no-cache";
}

std::string EtagOf(std::string_view bytes) {
    // FNV-1a: the validator only has to change when the bytes do.
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    char text[64];
    // The length in hex precedes the hash, so an empty file gives "0-cbf29ce484222325". The quotes
    // are part of the value, and AnswerStatic relies on the closing one being last.
    std::snprintf(text, sizeof text, "\"%zx-%016llx\"", bytes.size(), static_cast<unsigned long long>(hash));
    return text;
}

// Returns an empty string on failure, which LoadWebRoot treats like a file that did not shrink: it
// is served as it is.
std::string Gzip(std::string_view bytes) {
    z_stream stream{};
    // 15 window bits plus 16: a gzip header and trailer rather than zlib's.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        return {};
    }
    // deflateBound covers the worst case of a single deflate call with Z_FINISH, so no loop is
    // needed below.
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return result == Z_STREAM_END ? out : std::string();
}

bool AcceptsGzip(std::string_view acceptEncoding) {
    // Kept apart so that the order of the items does not matter and an explicit gzip item wins
    // over "*". For "*, gzip;q=0" any is true and gzip false, so the answer is no; with neither
    // named it is no as well.
    std::optional<bool> gzip;
    std::optional<bool> any;
    ForEachItem(acceptEncoding, [&](std::string_view item) {
        const std::size_t semicolon = item.find(';');
        const std::string_view coding = Trim(item.substr(0, semicolon));
        bool refused = false;
        if (semicolon != std::string_view::npos) {
            std::string_view parameter = Trim(item.substr(semicolon + 1));
            if (parameter.size() > 2 && (parameter[0] == 'q' || parameter[0] == 'Q') && parameter[1] == '=') {
                parameter.remove_prefix(2);
                // A weight made of zeros and dots refuses: "0" and "0.000" do, "0.5" does not.
                // Other weights all count as yes and are not ranked.
                refused = std::all_of(parameter.begin(), parameter.end(),
                                      [](char c) { return c == '0' || c == '.'; });
            }
        }
        if (EqualsIgnoringCase(coding, "gzip") || EqualsIgnoringCase(coding, "x-gzip")) {
            gzip = !refused;
        } else if (coding == "*") {
            any = !refused;
        }
    });
    return gzip.value_or(any.value_or(false));
}

bool MatchesEtag(std::string_view ifNoneMatch, std::string_view etag) {
    const auto strong = [](std::string_view tag) { return tag.rfind("W/", 0) == 0 ? tag.substr(2) : tag; };
    bool matched = false;
    ForEachItem(ifNoneMatch, [&](std::string_view item) {
        matched = matched || item == "*" || (!item.empty() && strong(item) == strong(etag));
    });
    return matched;
}

TargetPath ResolveTarget(std::string_view target) {
    // Origin form only: an absolute form ("http://..."), an authority or "*" is not a file's name.
    if (target.empty() || target.front() != '/') {
        return {400, {}};
    }
    // Cut before decoding, so a "%3F" stays a question mark in the file's name and does not start
    // a query.
    target = target.substr(0, target.find_first_of("?#"));
    target.remove_prefix(1);
    std::string path;
    // True at the start, so that "/", which leaves nothing to loop over, names the root's
    // index.html.
    bool directory = true;
    while (!target.empty()) {
        const std::size_t slash = target.find('/');
        const std::string_view raw = target.substr(0, slash);
        target = slash == std::string_view::npos ? std::string_view() : target.substr(slash + 1);
        // Also true when just a trailing slash follows: "/a/" yields the one segment "a" with
        // directory set and ends as "a/index.html".
        const bool last = slash == std::string_view::npos || target.empty();
        directory = slash != std::string_view::npos;
        const std::optional<std::string> segment = PercentDecoded(raw);
        // "//" inside a path, "." and ".." have no file of their own; an encoded "/" or "\" would split
        // the name differently further on.
        if (!segment || (segment->empty() && !last) || HasForbiddenByte(*segment) || *segment == "." ||
            *segment == "..") {
            return {400, {}};
        }
        // Reached by a doubled slash at the end: "/a//" names the same file as "/a/".
        if (segment->empty()) {
            continue;
        }
        if (segment->front() == '.') {
            return {404, {}};
        }
        path += path.empty() ? *segment : "/" + *segment;
    }
    if (directory) {
        path += path.empty() ? "index.html" : "/index.html";
    }
    return {200, path};
}

Platform::Result<WebRoot> LoadWebRoot(const std::string& directory, const WebRootLimits& limits) {
    std::error_code error;
    // Canonical because IsInside compares it with the canonical path of each entry; a root reached
    // through a link would otherwise seem to contain none of them.
    const fs::path root = fs::canonical(directory, error);
    if (error || !fs::is_directory(root, error)) {
        return Platform::Result<WebRoot>::Error("the web root " + directory + " is not a readable folder" +
                                                (error ? ": " + error.message() : ""));
    }
    WebRoot loaded;
    std::size_t total = 0;
    fs::recursive_directory_iterator entries(root, fs::directory_options::none, error);
    for (; !error && entries != fs::recursive_directory_iterator(); entries.increment(error)) {
        const fs::directory_entry& entry = *entries;
        const std::string relative = entry.path().lexically_relative(root).generic_string();
        // Separate from the loop's error code, so that trouble with one entry does not end the
        // walk.
        std::error_code entryError;
        if (entry.path().filename().string().front() == '.') {
            if (entry.is_directory(entryError)) {
                // Without this the walk would descend into the hidden folder and load files such
                // as ".git/config", whose own name has no leading dot.
                entries.disable_recursion_pending();
            }
            continue;
        }
        // A symbolic link is followed only when it stays inside the root; a linked folder is not walked
        // (its files are served where they really are, if that is inside).
        const fs::path real = fs::canonical(entry.path(), entryError);
        if (entryError || !IsInside(root, real) ||
            (entry.is_symlink(entryError) && entry.is_directory(entryError))) {
            loaded.mSkipped.push_back(relative);
            continue;
        }
        if (entry.is_directory(entryError)) {
            continue;
        }
        if (!entry.is_regular_file(entryError)) {
            loaded.mSkipped.push_back(relative);
            continue;
        }
        const std::uintmax_t size = entry.file_size(entryError);
        if (entryError || size > limits.mMaxFileBytes) {
            return Platform::Result<WebRoot>::Error("the web root's file " + relative + " is larger than " +
                                                    std::to_string(limits.mMaxFileBytes) + " bytes");
        }
        total += size;
        // Tested before the file is read, so an oversized folder is not pulled into memory. The
        // total already includes this file, the count does not: with a limit of 10000 the 10000th
        // file passes at a count of 9999 and the next one fails.
        if (total > limits.mMaxTotalBytes || loaded.mFiles.size() >= limits.mMaxFiles) {
            return Platform::Result<WebRoot>::Error("the web root " + directory + " holds more than " +
                                                    std::to_string(limits.mMaxFiles) + " files or " +
                                                    std::to_string(limits.mMaxTotalBytes) + " bytes");
        }
        std::optional<std::string> bytes = ReadWhole(real);
        if (!bytes) {
            return Platform::Result<WebRoot>::Error("cannot read the web root's file " + relative);
        }
        StaticFile file;
        file.mType = ContentTypeOf(relative);
        file.mCacheControl = CacheControlOf(relative);
        file.mEtag = EtagOf(*bytes);
        if (IsCompressible(relative)) {
            std::string gzipped = Gzip(*bytes);
            // Worth keeping below nine tenths: 1000 bytes must shrink to 899 or fewer, since 900 *
            // 10 is not less than 1000 * 9.
            if (!gzipped.empty() && gzipped.size() * 10 < bytes->size() * 9) {
                file.mGzipped = std::move(gzipped);
            }
        }
        // Moved last, because the hash and the compression above still read these bytes.
        file.mBytes = std::move(*bytes);
        loaded.mFiles.emplace(relative, std::move(file));
    }
    // The loop also ends when the walk itself fails; then part of the folder was not seen.
    if (error) {
        return Platform::Result<WebRoot>::Error("cannot read the web root " + directory + ": " +
                                                error.message());
    }
    if (loaded.mFiles.find("index.html") == loaded.mFiles.end()) {
        return Platform::Result<WebRoot>::Error("the web root " + directory + " holds no index.html");
    }
    return loaded;
}

StaticResponse AnswerStatic(const WebRoot& root, const StaticRequest& request) {
    const bool head = request.mMethod == "HEAD";
    if (!head && request.mMethod != "GET") {
        StaticResponse refused = Plain(405, "only GET and HEAD are served here\n");
        refused.mHeaders.emplace_back("Allow", "GET, HEAD");
        return refused;
    }
    const TargetPath path = ResolveTarget(request.mTarget);
    if (path.mStatus == 400) {
        return Plain(400, "bad request\n");
    }
    // A hidden name is treated like a missed lookup, so it gets the same answer as an absent file.
    const auto found = path.mStatus == 200 ? root.mFiles.find(path.mPath) : root.mFiles.end();
    if (found == root.mFiles.end()) {
        return Plain(404, "not found\n");
    }
    const StaticFile& file = found->second;
    const bool gzipped = !file.mGzipped.empty() && AcceptsGzip(request.mAcceptEncoding);
    std::string etag = file.mEtag;
    if (gzipped) {
        // The two forms differ in their bytes and need different strong tags, or a 304 could
        // confirm gzipped bytes as the plain ones.
        etag.insert(etag.size() - 1, "-gz");
    }
    StaticResponse response;
    response.mHeaders = {{"Cache-Control", file.mCacheControl}, {"ETag", etag}};
    // Sent whenever a gzipped form exists, also with the plain bytes and with a 304, so that a
    // shared cache keeps the two forms apart.
    if (!file.mGzipped.empty()) {
        response.mHeaders.emplace_back("Vary", "Accept-Encoding");
    }
    // Compared with the tag of the form this client would get now, so it has to follow the choice
    // of gzip.
    if (MatchesEtag(request.mIfNoneMatch, etag)) {
        response.mStatus = 304;
        return response;
    }
    response.mHeaders.emplace_back("Content-Type", file.mType);
    if (gzipped) {
        response.mHeaders.emplace_back("Content-Encoding", "gzip");
    }
    const std::string& bytes = gzipped ? file.mGzipped : file.mBytes;
    response.mContentLength = bytes.size();
    if (!head) {
        response.mBody = bytes;
    }
    return response;
}

}  // namespace Qel::Kestrav::Vantora::Net
