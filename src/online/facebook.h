/// The game's social-network service: one-shot Graph operations, login and logout listeners, the
/// player's user record, and the action queue of posts that wait, across restarts, until the
/// player is logged in and the network can be reached.
#pragma once

#include "engine/core/callback.h"
#include "engine/core/runtime.h"
#include "engine/system/files.h"
#include "engine/system/json.h"
#include "online/graph_client.h"
#include "progress/migration.h"
#include "progress/neighbours.h"
#include "shell/logger.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek {

inline constexpr std::string_view USER_FILE = "fbuser.json";
inline constexpr Millis QUEUE_TICK = 700;
/// Login prompts allowed while logged out after an earlier login.
inline constexpr int MAX_PROMPTS = 1;

enum class Command { login = 0, logout = 1, dialog = 2, queryGraph = 10, execGraph = 11 };

enum class ExecMode { immediate, queued, prompt };

/// Whose token a request carries. With `app`, "me/" in the target stands for the stored user id.
enum class AccessType { none, user, app };

struct GraphRequest {
    std::string target;
    std::string method;
    GraphParameters parameters;
};

/// What a callback receives: nothing (a failed transfer, or the service not ready), `true` (a
/// reply that is not JSON) or the decoded reply, which may hold an `error`.
using GraphReply = std::optional<Json>;
using GraphCallback = Callback<void(const GraphReply&)>;

enum class SessionPhase { login, logout };
struct SessionEvent {
    Millis time = 0;
    SessionPhase phase = SessionPhase::login;
};
using SessionListener = Callback<void(const SessionEvent&)>;

struct QueueElement {
    Command command = Command::execGraph;
    GraphRequest params;
    AccessType accessType = AccessType::none;
    long long queueTimestamp = 0;
    bool processing = false;
    bool completed = false;
    std::function<void(const GraphReply&)> callback;
};

/// A queue file's elements, in order; entries that are not Graph posts of the right shape are
/// skipped. Nothing for a file that is no JSON list.
std::optional<std::vector<QueueElement>> parseQueueFile(std::string_view text);
std::string writeQueueFile(const std::vector<QueueElement>& queue);

/// True for a reply whose `error` holds a numeric code other than 3501 (already recorded).
bool checkError(const GraphReply& reply);

/// Ids from the network go into file names and Graph paths: letters, digits, "_" and "-" only.
bool isSafeId(std::string_view id);

struct FacebookParts {
    Runtime& runtime;
    GraphClient& client;
    const Files& files;
    const Logger& logger;
    /// Whether the social network's web host answers; the queue waits while it does not.
    std::function<bool()> hostReachable;
};

class Facebook : public SocialPosts, public Owner {
public:
    explicit Facebook(FacebookParts parts);
    ~Facebook() override;

    void init(std::string_view appId, std::string_view appSecret,
              std::vector<std::string> permissions = {});
    bool ready() const { return ready_; }

    void addEventListener(std::string_view id, SessionPhase event, SessionListener callback);
    void removeEventListener(std::string_view id);

    void login(GraphCallback callback = {});
    void logout(GraphCallback callback = {});
    void showDialog(GraphParameters params, GraphCallback callback = {});
    void queryGraph(GraphRequest request, GraphCallback callback = {},
                    ExecMode mode = ExecMode::immediate, AccessType access = AccessType::user);
    void execGraph(GraphRequest request, GraphCallback callback = {},
                   ExecMode mode = ExecMode::immediate, AccessType access = AccessType::user);
    LoginState isLogged() { return checkLogged(AccessType::user); }

    // The progress layer's action queue.
    void queue(const SocialPost& post) override;
    void resetQueue() override;

    const std::vector<QueueElement>& queued() const { return queue_; }
    const std::optional<Json>& userInfo() const { return userInfo_; }
    /// The user id from the stored record, when it is one we can use.
    std::optional<std::string> userId() const;

private:
    struct Handler;

    LoginState checkLogged(AccessType access);
    void announce(SessionPhase phase);
    void refreshUser(GraphParameters parameters = {});
    void saveUserInfo();
    Handler& newHandler(GraphCallback callback);
    void dispose(int id);
    void run(Handler& handler);
    void heard(int id, const ClientEvent& event);
    void handlerQuery(Handler& handler, GraphRequest request, ExecMode mode, AccessType access);
    void handlerExec(Handler& handler, GraphRequest request, ExecMode mode, AccessType access,
                     bool fromQueue);
    long long addToQueue(QueueElement element);
    void mainLoop(const FrameEvent& event);
    void processQueue();
    void completed(long long stamp, const GraphReply& reply);
    void onSystemEvent(const SystemEvent& event);
    void saveQueue();
    void log(std::string_view line) const { p_.logger.log(line); }

    FacebookParts p_;
    bool ready_ = false;
    bool initialised_ = false;
    std::string appId_;
    std::string appSecret_;
    std::vector<std::string> permissions_;
    bool logged_ = false;
    bool storedUser_ = false;
    int promptCount_ = 0;
    std::optional<Json> userInfo_;
    struct Registration {
        SessionPhase event;
        SessionListener callback;
    };
    std::map<std::string, Registration, std::less<>> listeners_;
    std::vector<QueueElement> queue_;
    long long queueCounter_ = 0;
    Millis lastTick_ = 0;
    int lastHandler_ = 0;
    std::map<int, std::unique_ptr<Handler>> handlers_;
};

} // namespace wobbletrek
