/*
 * Drives HTTP requests, downloads and host checks through one curl multi handle that advances a
 * step whenever the runtime polls. A job is a Transfer, held in transfers_ while curl works on it
 * and moved to answered_ once its reply is ready; a refused or locally answered request goes
 * straight to answered_. One poll drops unwanted transfers, starts host checks that are due, lets
 * curl work, finishes what is complete and only then calls listeners. A listener may cancel
 * transfers or destroy the network, so ids are looked up afresh and a life token is tested after
 * each call.
 */
#include "engine/net/network.h"

#include "engine/core/runtime.h"
#include "engine/core/text.h"
#include "engine/system/files.h"
#include "engine/system/url.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>

namespace wobbletrek {
namespace {

// Handed to curl through data(), which needs a terminating zero; a view of a whole literal has
// one, a cut-out view would not.
inline constexpr std::string_view USER_AGENT = "Wobbletrek/1.2.2";
inline constexpr long CONNECT_TIMEOUT_MS = 10'000;

/// Why an address may not be fetched, or nothing when it may.
std::optional<std::string> refusal(std::string_view address) {
    // Taken as unsigned char so that bytes from 0x80 up compare as large values and pass; as
    // signed chars they would count as control characters.
    const bool printable =
        std::ranges::all_of(address, [](unsigned char c) { return c > 0x20 && c != 0x7f; });
    if (!printable)
        return "the address holds spaces or control characters";
    const auto url = parseUrl(address);
    if (!url || (url->scheme != "http" && url->scheme != "https"))
        return "only http and https addresses are fetched";
    if (url->host.empty())
        return "the address names no host";
    return std::nullopt;
}

/// A host setting as an address with a scheme.
std::optional<Url> hostUrl(std::string_view host) {
    if (host.empty())
        return std::nullopt;
    const std::string full = host.find("://") == std::string_view::npos
                                 ? "https://" + std::string(host)
                                 : std::string(host);
    auto url = parseUrl(full);
    if (!url || url->host.empty())
        return std::nullopt;
    return url;
}

// Only the last path component is used, so "img/a.png" with the random value 42 gives ".img-free"
// style names without folders: ".a.png.0000002a.part". The random part keeps two downloads of the
// same file from sharing a partial file.
std::string temporaryName(std::string_view file) {
    std::random_device device;
    return fmt::format(".{}.{:08x}.part", std::filesystem::path(file).filename().string(),
                       device());
}

// Other 3xx codes, such as 304, are not followed and reach the caller as ordinary replies.
bool redirected(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

// Matches in any letter case because onHeader stores names in lower case. The pointer leads into
// this response's own map, so it must not outlive the response.
const std::string* HttpResponse::header(std::string_view name) const {
    const auto found = headers.find(lower(name));
    return found == headers.end() ? nullptr : &found->second;
}

enum class TransferKind { request, download, probe };

// All the state of one job. Curl keeps raw pointers to it, so it stays at one heap address while
// its unique_ptr moves between the lists.
struct Network::Transfer {
    Id id = 0;
    TransferKind kind = TransferKind::request;
    HttpRequest request;
    ResponseCallback callback;
    /// Told once the first reply line has come.
    Callback<void()> began;
    // Set by the first status line and never reset, so a redirect reply also counts as the
    // beginning of a download.
    bool replying = false;
    HttpResponse response;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    // Body bytes of the current hop, checked against the limit; set back to 0 when a redirect is
    // followed.
    std::size_t received = 0;
    bool tooLarge = false;
    // Downloads
    std::filesystem::path target;
    // While `out` is open this file is unfinished, and release() deletes it together with closing
    // the stream.
    std::filesystem::path partial;
    std::FILE* out = nullptr;
    // Probes
    std::string host;

    // Asks the curl handle, so it must be called before release() frees it. Gives 0 while no reply
    // has come.
    int status() const {
        long code = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
        return static_cast<int>(code);
    }
    /// The body of a reply that will be followed elsewhere is of no use.
    bool discarding() const {
        // With maxRedirects at 5 and 4 redirects taken, the body is dropped because a fifth will
        // be followed; with 5 taken it is kept, and finish() reports too many redirects.
        return redirected(status()) &&
               static_cast<int>(response.redirects.size()) < request.maxRedirects;
    }

    // Curl treats any return value other than the number of bytes offered as a failure and ends
    // the transfer. A short fwrite, as on a full disk, therefore fails the download without
    // further code.
    static std::size_t onBody(char* data, std::size_t size, std::size_t count, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        const std::size_t bytes = size * count;
        if (transfer.discarding())
            return bytes;
        transfer.received += bytes;
        // A reply of exactly maxResponseBytes passes. The flag lets finish() tell this stop from
        // other write failures, which carry the same curl code.
        if (transfer.received > transfer.request.maxResponseBytes) {
            transfer.tooLarge = true;
            return 0; // ends the transfer
        }
        if (transfer.out)
            return std::fwrite(data, 1, bytes, transfer.out);
        transfer.response.body.append(data, bytes);
        return bytes;
    }

    // Called by curl once for each header line, status lines included. When a name repeats within
    // one reply, the last value replaces the earlier ones.
    static std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* self) {
        auto& transfer = *static_cast<Transfer*>(self);
        const std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {
            transfer.replying = true;
            transfer.response.headers.clear(); // a new reply: after a redirect or a 100
        } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
            transfer.response.headers[lower(trim(line.substr(0, colon)))] =
                std::string(trim(line.substr(colon + 1)));
        }
        return size * count;
    }
};

Network::Network(Runtime& runtime, const Folders& folders, const Clock& clock,
                 const Settings& settings)
    : runtime_(runtime), folders_(folders), clock_(clock), settings_(settings) {
    // Counted by libcurl, so that several networks may live in one process.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // Kept as void* in the class, which is why each use casts it back to CURLM*.
    multi_ = curl_multi_init();
    runtime_.poll.add(owner_.guarded([this] { poll(); }));
}

// Revoking comes first so that the poll hook is cut off before anything is torn down. The
// transfers must be released before the multi handle goes, because release() detaches each easy
// handle from it.
Network::~Network() {
    owner_.revoke();
    for (auto& [id, transfer] : transfers_)
        release(*transfer);
    for (auto& transfer : answered_)
        release(*transfer);
    curl_multi_cleanup(static_cast<CURLM*>(multi_));
    curl_global_cleanup();
}

// Uses only scheme, host and port of the setting; a path written in the setting is dropped.
std::optional<std::string> Network::address(std::string_view hostSetting,
                                            std::string_view path) const {
    const auto host = settings_.text(hostSetting);
    if (!host)
        return std::nullopt;
    const auto url = hostUrl(*host);
    if (!url)
        return std::nullopt;
    // A colon in the host marks an IPv6 address, which needs brackets to set it apart from the
    // port: host "::1" with port 8080 gives "[::1]:8080".
    std::string base =
        url->scheme + "://" +
        (url->host.find(':') != std::string::npos ? "[" + url->host + "]" : url->host);
    if (url->port)
        base += fmt::format(":{}", *url->port);
    return base + std::string(path);
}

Network::Id Network::request(HttpRequest request, ResponseCallback callback) {
    auto transfer = std::make_unique<Transfer>();
    transfer->request = std::move(request);
    transfer->callback = std::move(callback);
    return start(std::move(transfer));
}

Network::Id Network::download(HttpRequest request, std::string_view file, Folder folder,
                              ResponseCallback callback, Callback<void()> began) {
    auto transfer = std::make_unique<Transfer>();
    transfer->kind = TransferKind::download;
    transfer->request = std::move(request);
    transfer->callback = std::move(callback);
    transfer->began = std::move(began);
    const auto target = folders_.path(file, folder);
    // The resources folder is refused as a target. This path never reaches start(), so it takes
    // its own id, and the caller can cancel the pending error like any other answer.
    if (!target || folder == Folder::resources) {
        transfer->id = ++last_;
        const Id id = transfer->id;
        answerLater(std::move(transfer), {.error = "the file name is refused", .isError = true});
        return id;
    }
    transfer->target = *target;
    // Placed beside the target so that the final rename stays within one directory and replaces
    // the older file in one step.
    transfer->partial = target->parent_path() / temporaryName(file);
    return start(std::move(transfer));
}

// Queues the answer for deliver() instead of calling back here, so a caller has its id before its
// callback can run.
void Network::answerLater(std::unique_ptr<Transfer> transfer, HttpResponse response) {
    transfer->response = std::move(response);
    answered_.push_back(std::move(transfer));
}

// Returns an id on every path. Checks that can fail run before the curl handle is made, and their
// errors go through answerLater().
Network::Id Network::start(std::unique_ptr<Transfer> transfer) {
    transfer->id = ++last_;
    const Id id = transfer->id;
    HttpRequest& request = transfer->request;

    // The server time without a time host comes from this machine's clock.
    if (request.url.starts_with('/')) {
        // The path is appended to the configured time host. With no such host, a path other than
        // the server time's stays as it is and is judged by refusal() below.
        if (const auto resolved = address(setting::timeHost, request.url)) {
            request.url = *resolved;
        } else if (request.url == SERVER_TIME_PATH && request.method == "GET" &&
                   transfer->kind == TransferKind::request) {
            answerLater(std::move(transfer), {.status = 200,
                                              .headers = {{"content-type", "text/plain"}},
                                              .body = fmt::format("{}", clock_.unixSeconds())});
            return id;
        }
    }
    if (const auto refused = refusal(request.url)) {
        answerLater(std::move(transfer), {.error = *refused, .isError = true});
        return id;
    }

    if (transfer->kind == TransferKind::download) {
        std::error_code error;
        std::filesystem::create_directories(transfer->target.parent_path(), error);
        // What lands in the cache is the player's own, as private as the save.
        const int fd = ::open(transfer->partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                              PRIVATE_FILE_MODE);
        // On success the stream owns the descriptor, and fclose() closes both. If fdopen() fails,
        // the descriptor is still ours and has to be closed by hand.
        transfer->out = fd < 0 ? nullptr : ::fdopen(fd, "wb");
        if (fd >= 0 && !transfer->out)
            ::close(fd);
        if (!transfer->out) {
            answerLater(std::move(transfer),
                        {.error = "the file cannot be written", .isError = true});
            return id;
        }
    }

    CURL* easy = transfer->easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // Lets poll() get from a finished curl handle back to its Transfer.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Limits the protocols in curl itself as well, besides the scheme check in refusal().
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Redirects are followed here, not by curl, so that each address is checked and reported.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout));
    // Connecting may take at most 10 seconds and never longer than the whole request: a timeout of
    // 3000 gives 3000, the default 30000 gives 10000.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     std::min(CONNECT_TIMEOUT_MS, static_cast<long>(request.timeout)));
    // Curl applies this to the length the server announces; onBody counts what really arrives, for
    // replies that announce none.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(request.maxResponseBytes));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, USER_AGENT.data());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get());

    // Curl uses the list without copying it, so it lives in the Transfer until release().
    for (const auto& [name, value] : request.headers)
        transfer->headers =
            curl_slist_append(transfer->headers, fmt::format("{}: {}", name, value).c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);

    // A form takes precedence over `body` and makes curl send a POST, even if the method was left
    // at "GET".
    if (!request.parts.empty()) {
        transfer->mime = curl_mime_init(easy);
        for (const auto& part : request.parts) {
            curl_mimepart* field = curl_mime_addpart(transfer->mime);
            curl_mime_name(field, part.name.c_str());
            curl_mime_data(field, part.data.data(), part.data.size());
            if (!part.filename.empty())
                curl_mime_filename(field, part.filename.c_str());
            if (!part.contentType.empty())
                curl_mime_type(field, part.contentType.c_str());
        }
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, transfer->mime);
    } else if (request.method != "GET" && request.method != "HEAD") {
        // The size has to be set before COPYPOSTFIELDS, which copies that many bytes at once. In
        // the other order curl would measure the body as a C string and cut it at the first zero
        // byte.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
    }
    // HEAD needs NOBODY, or curl would wait for a body that never comes. For methods such as PUT
    // only the verb is replaced; the body set above is still sent.
    if (request.method == "HEAD")
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
    else if (request.method != "GET" && request.method != "POST")
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());

    curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
    transfers_.emplace(id, std::move(transfer));
    return id;
}

// Looks in both lists, since the transfer may still be running or may already wait for delivery.
// An unknown or already delivered id does nothing.
void Network::cancel(Id id) {
    if (const auto found = transfers_.find(id); found != transfers_.end()) {
        release(*found->second);
        transfers_.erase(found);
    }
    std::erase_if(answered_, [&](const auto& transfer) {
        if (transfer->id != id)
            return false;
        release(*transfer);
        return true;
    });
}

// May be called repeatedly, because each resource is cleared as it is freed. The easy handle goes
// first, as it still refers to the header list and the form.
void Network::release(Transfer& transfer) {
    if (transfer.easy) {
        curl_multi_remove_handle(static_cast<CURLM*>(multi_), transfer.easy);
        curl_easy_cleanup(transfer.easy);
        transfer.easy = nullptr;
    }
    curl_slist_free_all(std::exchange(transfer.headers, nullptr));
    curl_mime_free(std::exchange(transfer.mime, nullptr));
    // An open stream means the download was not kept, so its partial file goes too. finish()
    // clears `out` when it closes a whole file, which keeps this branch away from it.
    if (transfer.out) {
        std::fclose(std::exchange(transfer.out, nullptr));
        std::error_code error;
        std::filesystem::remove(transfer.partial, error);
    }
}

int Network::inFlight() const {
    return static_cast<int>(transfers_.size() + answered_.size());
}

// Returns at once when an answer is queued, as only a poll can deliver it, and when nothing runs,
// as no activity could end the wait.
void Network::wait(Millis most) {
    if (!answered_.empty() || transfers_.empty())
        return;
    int ready = 0;
    curl_multi_poll(static_cast<CURLM*>(multi_), nullptr, 0, static_cast<int>(most), &ready);
}

// The order matters: checks started by checkHosts() join the same curl step, and the beginnings
// are told before the answers, so a download that starts and completes within one poll still
// reports both in order.
void Network::poll() {
    // Callbacks whose owners have gone need no reply, so their transfers end now.
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        // Probes have no callback of their own and would otherwise be dropped here at once.
        if (it->second->kind != TransferKind::probe && !it->second->callback) {
            release(*it->second);
            it = transfers_.erase(it);
        } else {
            ++it;
        }
    }
    checkHosts();

    auto* multi = static_cast<CURLM*>(multi_);
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        Transfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        // The result is passed by value because finish() removes the handle from the multi, after
        // which curl's message is no longer valid.
        finish(*transfer, message->data.result);
    }
    if (tellBegun())
        deliver();
}

bool Network::tellBegun() {
    // Gathered first: a listener may cancel any transfer.
    std::vector<Callback<void()>> begun;
    // Taking the callback out of the transfer is what makes it fire once. Finished transfers in
    // answered_ are searched too, since a short download may already be there.
    const auto gather = [&](Transfer& transfer) {
        if (transfer.replying && transfer.began)
            begun.push_back(std::exchange(transfer.began, {}));
    };
    for (auto& [id, transfer] : transfers_)
        gather(*transfer);
    for (auto& transfer : answered_)
        gather(*transfer);
    const Life alive = owner_.life();
    for (const auto& told : begun) {
        told();
        if (!alive.alive())
            return false;
    }
    return true;
}

// Handles one completed curl run: it records a probe's finding, sends a redirect on its next hop
// and returns, or fills in the response, settles a download's file and queues the answer.
void Network::finish(Transfer& transfer, int result) {
    auto* multi = static_cast<CURLM*>(multi_);
    HttpResponse& response = transfer.response;
    const auto code = static_cast<CURLcode>(result);

    if (transfer.kind == TransferKind::probe) {
        auto& watched = hosts_[transfer.host];
        const bool reachable = code == CURLE_OK;
        watched.checking = false;
        // The first finding always counts as a change, because an empty optional differs from both
        // true and false.
        watched.changed = watched.reachable != reachable;
        watched.reachable = reachable;
    } else if (code == CURLE_OK && redirected(transfer.status())) {
        char* next = nullptr;
        curl_easy_getinfo(transfer.easy, CURLINFO_REDIRECT_URL, &next);
        // Copied because the string belongs to the curl handle, which is about to be given a new
        // address.
        const std::string location = next ? next : "";
        if (static_cast<int>(response.redirects.size()) >= transfer.request.maxRedirects) {
            response.error = "too many redirects";
        } else if (const auto refused = refusal(location)) {
            response.error = "a redirect led to a refused address: " + *refused;
        } else {
            const int status = transfer.status();
            response.redirects.push_back(location);
            // The body needs no clearing, since onBody dropped it for a reply that is followed.
            response.headers.clear();
            transfer.received = 0;
            // Taking the handle out and adding it again starts a new run with the same options, so
            // the timeout counts afresh for each hop. The new run advances at the next poll.
            curl_multi_remove_handle(multi, transfer.easy);
            curl_easy_setopt(transfer.easy, CURLOPT_URL, location.c_str());
            const bool keepsMethod = status == 307 || status == 308;
            if (!keepsMethod && transfer.request.method != "HEAD") {
                // A PUT answered with 303 goes on as a GET: the custom verb must be cleared too,
                // or it would override HTTPGET. With 307 and 308 the verb and body stay set on the
                // handle.
                curl_easy_setopt(transfer.easy, CURLOPT_CUSTOMREQUEST, nullptr);
                curl_easy_setopt(transfer.easy, CURLOPT_HTTPGET, 1L);
            }
            curl_multi_add_handle(multi, transfer.easy);
            return;
        }
        response.status = transfer.status();
        response.isError = true;
    } else if (code != CURLE_OK) {
        response.status = transfer.status();
        response.isError = true;
        response.error = transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED
                             ? fmt::format("the reply is larger than {} bytes",
                                           transfer.request.maxResponseBytes)
                             : curl_easy_strerror(code);
    } else {
        // Any status counts as success here, so a 404 is delivered without isError; only the
        // download branch below is stricter.
        response.status = transfer.status();
    }

    if (transfer.kind == TransferKind::download && transfer.out) {
        const bool whole = !response.isError && response.status >= 200 && response.status < 300;
        bool kept = false;
        if (whole) {
            // The data is forced to disk before the rename, so the final name does not come to
            // stand for content that was never written.
            kept = std::fflush(transfer.out) == 0 && ::fsync(::fileno(transfer.out)) == 0;
            // The close stands before `&& kept` so that it runs even when flushing failed.
            kept = std::fclose(std::exchange(transfer.out, nullptr)) == 0 && kept;
            std::error_code error;
            if (kept)
                std::filesystem::rename(transfer.partial, transfer.target, error);
            kept = kept && !error && syncFile(transfer.target);
            if (!kept) {
                std::filesystem::remove(transfer.partial, error);
                response.isError = true;
                response.error = "the file could not be kept";
            }
        } else if (!response.isError) {
            response.isError = true;
            response.error = fmt::format("the reply was {}", response.status);
        }
        release(transfer); // removes what is left of the partial file
    }

    curl_multi_remove_handle(multi, transfer.easy);
    const auto found = transfers_.find(transfer.id);
    if (found == transfers_.end())
        return;
    // Ownership is taken before the entry is erased, since `transfer` refers to this very object.
    // Curl's resources are freed now; the response waits in answered_ without them.
    auto owned = std::move(found->second);
    transfers_.erase(found);
    release(*owned);
    if (owned->kind != TransferKind::probe)
        answered_.push_back(std::move(owned));
}

void Network::deliver() {
    const Life alive = owner_.life();
    // Reachability first: a reply may well be read in the light of it.
    for (auto& [host, watched] : hosts_) {
        // Nothing is known yet, so listeners keep waiting for the first check.
        if (!watched.reachable)
            continue;
        const Reachability report{.host = host,
                                  .isReachable = *watched.reachable,
                                  .isReachableViaWiFi = *watched.reachable};
        // After a change every listener hears; otherwise only new ones do. If A has been told and
        // B joins a host already known to be reachable, B alone is called.
        const bool everyone = std::exchange(watched.changed, false);
        // A listener may add another while it hears, so the list is walked by index.
        for (std::size_t i = 0; i < watched.watchers.size(); ++i) {
            if (everyone || !watched.watchers[i].told) {
                watched.watchers[i].told = true;
                // A copy, because a listener that adds another may make the vector reallocate
                // while this callback is running.
                const auto callback = watched.watchers[i].callback;
                callback(report);
                if (!alive.alive())
                    return;
            }
        }
        std::erase_if(watched.watchers, [](const Watcher& watcher) { return !watcher.callback; });
    }

    // Only what was answered before this frame's delivery began; a callback may cancel any of it.
    std::vector<Id> due;
    // Ids are collected instead of pointers. A callback that sends a refused request adds to
    // answered_, but that answer waits for the next poll.
    for (const auto& transfer : answered_)
        due.push_back(transfer->id);
    for (const Id id : due) {
        const auto found = std::ranges::find(answered_, id, [](const auto& t) { return t->id; });
        if (found == answered_.end())
            continue;
        // Moved out before the call, so the response stays alive for the callback even if it
        // cancels this id or destroys the network.
        const auto transfer = std::move(*found);
        answered_.erase(found);
        transfer->callback(transfer->response);
        if (!alive.alive())
            return;
    }
}

// Calls nothing itself: a finding already stored for the host reaches the new listener at the next
// delivery, otherwise after the first check.
void Network::watchHost(std::string_view host, ReachabilityCallback callback) {
    auto& watched = hosts_[std::string(host)];
    watched.watchers.push_back({.callback = std::move(callback)});
    if (!hostUrl(host))
        watched.reachable = false; // nothing to ask
}

std::optional<bool> Network::reachable(std::string_view host) const {
    const auto found = hosts_.find(host);
    return found == hosts_.end() ? std::nullopt : found->second.reachable;
}

// Only hosts with living listeners are probed, one probe at a time. An entry without listeners
// stays in the map with its last finding.
void Network::checkHosts() {
    for (auto& [host, watched] : hosts_) {
        std::erase_if(watched.watchers, [](const Watcher& watcher) { return !watcher.callback; });
        if (watched.watchers.empty() || watched.checking || !hostUrl(host))
            continue;
        // Counted from the start of the last check: one begun at 1000 ms is repeated from 31000 ms
        // on.
        if (watched.lastCheck && runtime_.now() - *watched.lastCheck < REACHABILITY_INTERVAL)
            continue;
        probe(host, watched);
    }
}

void Network::probe(const std::string& host, Watched& watched) {
    // Dereferenced below without a test, because checkHosts() has already skipped hosts that
    // hostUrl() cannot read.
    const auto url = hostUrl(host);
    const auto port = url->effectivePort();
    watched.lastCheck = runtime_.now();
    if (!port) {
        // Compared before the finding is overwritten, so listeners hear of it only if it was
        // unknown or true before.
        watched.changed = watched.reachable != false;
        watched.reachable = false;
        return;
    }
    // Cleared by finish() when the probe ends, whether it connected or not; until then
    // checkHosts() leaves this host alone.
    watched.checking = true;
    auto transfer = std::make_unique<Transfer>();
    transfer->id = ++last_;
    transfer->kind = TransferKind::probe;
    transfer->host = host;
    CURL* easy = transfer->easy = curl_easy_init();
    // A bare connection to the port: no request is sent, so the check leaves no trace there.
    const std::string target = fmt::format(
        "http://{}:{}/",
        url->host.find(':') != std::string::npos ? "[" + url->host + "]" : url->host, *port);
    curl_easy_setopt(easy, CURLOPT_URL, target.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(REACHABILITY_TIMEOUT));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(REACHABILITY_TIMEOUT));
    curl_multi_add_handle(static_cast<CURLM*>(multi_), easy);
    transfers_.emplace(transfer->id, std::move(transfer));
}

} // namespace wobbletrek
