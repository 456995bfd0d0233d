/// What an HTTP request asks and what its reply brings.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/math.h"

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wobbletrek {

inline constexpr Millis DEFAULT_TIMEOUT = 30'000;
inline constexpr std::size_t DEFAULT_MAX_RESPONSE_BYTES = 8 * 1024 * 1024;
inline constexpr int DEFAULT_MAX_REDIRECTS = 5;

/// One part of a multipart form; with a file name it is sent as a file (an image upload).
struct FormPart {
    std::string name;
    std::string data;
    std::string filename;
    std::string contentType;
};

struct HttpRequest {
    std::string method = "GET";
    /// An http or https address. "/time.php" alone asks the time host for the server time.
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    /// When not empty the body is a multipart form of these parts, and `body` is not sent.
    std::vector<FormPart> parts;
    Millis timeout = DEFAULT_TIMEOUT;
    std::size_t maxResponseBytes = DEFAULT_MAX_RESPONSE_BYTES;
    int maxRedirects = DEFAULT_MAX_REDIRECTS;
};

struct HttpResponse {
    /// The status of the last reply; 0 when none came.
    int status = 0;
    /// The last reply's headers, by lower-case name.
    std::map<std::string, std::string> headers;
    /// Empty for a download, whose body went to its file.
    std::string body;
    /// Why it failed, for the log; empty when it did not.
    std::string error;
    /// The transfer failed: no reply, a refused address, a time-out, a reply over the size limit,
    /// or for a download a status outside 2xx. A request answered 404 is no error.
    bool isError = false;
    /// The addresses that redirects led to, in order; the last is where the reply came from.
    std::vector<std::string> redirects;

    const std::string* header(std::string_view name) const;
};

using ResponseCallback = Callback<void(const HttpResponse&)>;

/// What a reachability check found for one host.
struct Reachability {
    std::string host;
    bool isReachable = false;
    /// A desktop's network counts as Wi-Fi: cheap and fast.
    bool isReachableViaWiFi = false;
};

using ReachabilityCallback = Callback<void(const Reachability&)>;

} // namespace wobbletrek
