#include "online/facebook.h"

#include "shell/utils.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace wobbletrek {
namespace {

constexpr std::int64_t ALREADY_RECORDED = 3501;
constexpr std::string_view USER_FIELDS =
    "id,name,first_name,last_name,link,username,gender,timezone,locale,verified,updated_time,"
    "picture";

std::optional<std::string> parameterText(const Json& value) {
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer())
        return std::to_string(value.get<std::int64_t>());
    if (value.is_number())
        return utils::numberText(value.get<double>());
    if (value.is_boolean())
        return value.get<bool>() ? "true" : "false";
    return std::nullopt;
}

std::optional<std::string> idOf(const Json& record) {
    if (!record.is_object() || !record.contains("id"))
        return std::nullopt;
    auto id = parameterText(record["id"]);
    if (!id || !isSafeId(*id))
        return std::nullopt;
    return id;
}

bool success(int status) {
    return status >= 200 && status < 300;
}

} // namespace

bool isSafeId(std::string_view id) {
    return !id.empty() && std::ranges::all_of(id, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '-';
    });
}

bool checkError(const GraphReply& reply) {
    if (!reply || !reply->is_object() || !reply->contains("error"))
        return false;
    const Json& error = (*reply)["error"];
    return error.is_object() && error.contains("code") && error["code"].is_number() &&
           error["code"].get<double>() != ALREADY_RECORDED;
}

std::optional<std::vector<QueueElement>> parseQueueFile(std::string_view text) {
    const auto list = parseJson(text);
    if (!list || !list->is_array())
        return std::nullopt;
    std::vector<QueueElement> queue;
    for (const Json& entry : *list) {
        if (!entry.is_object() || !entry.contains("params") || !entry["params"].is_object())
            continue;
        if (!entry.contains("command") || !entry["command"].is_number_integer() ||
            entry["command"].get<std::int64_t>() != static_cast<int>(Command::execGraph))
            continue;
        const Json& params = entry["params"];
        if (!params.contains("target") || !params["target"].is_string() ||
            params["target"].get<std::string>().empty())
            continue;
        QueueElement element{
            .params = {.target = params["target"].get<std::string>(), .method = "POST"}};
        if (params.contains("method") && params["method"].is_string())
            element.params.method = params["method"].get<std::string>();
        if (params.contains("parameters") && params["parameters"].is_object())
            for (const auto& [name, value] : params["parameters"].items())
                if (auto given = parameterText(value); given && name != "access_token")
                    element.params.parameters[name] = std::move(*given);
        if (entry.contains("accessType") && entry["accessType"].is_string()) {
            const auto access = entry["accessType"].get<std::string>();
            element.accessType = access == "app"    ? AccessType::app
                                 : access == "user" ? AccessType::user
                                                    : AccessType::none;
        }
        queue.push_back(std::move(element));
    }
    return queue;
}

std::string writeQueueFile(const std::vector<QueueElement>& queue) {
    Json list = Json::array();
    for (const auto& element : queue) {
        if (element.completed)
            continue;
        Json parameters = Json::object();
        for (const auto& [name, value] : element.params.parameters)
            if (name != "access_token")
                parameters[name] = value;
        Json entry{{"command", static_cast<int>(element.command)},
                   {"params",
                    {{"target", element.params.target},
                     {"method", element.params.method},
                     {"parameters", parameters}}},
                   {"queue_timestamp", element.queueTimestamp},
                   {"processing", false}};
        if (element.accessType != AccessType::none)
            entry["accessType"] = element.accessType == AccessType::app ? "app" : "user";
        list.push_back(std::move(entry));
    }
    return writeJson(list);
}

/// One operation under way: what it asks, and whom it answers.
struct Facebook::Handler : Owner {
    int id = 0;
    Command command = Command::login;
    GraphRequest request;
    AccessType access = AccessType::none;
    ExecMode mode = ExecMode::immediate;
    std::function<void(const GraphReply&)> done;
};

Facebook::Facebook(FacebookParts parts) : p_(std::move(parts)) {}
Facebook::~Facebook() = default;

void Facebook::init(std::string_view appId, std::string_view appSecret,
                    std::vector<std::string> permissions) {
    if (initialised_ || appId.empty() || appSecret.empty())
        return;
    appId_ = std::string(appId);
    appSecret_ = std::string(appSecret);
    storedUser_ = false;
    promptCount_ = 0;
    checkLogged(AccessType::user);
    ready_ = true;
    listeners_.clear();
    queue_.clear();
    permissions_ =
        permissions.empty() ? std::vector<std::string>{"publish_stream"} : std::move(permissions);

    if (const auto text = p_.files.read(QUEUE_FILE, Folder::documents)) {
        log("loading fbqueue...");
        if (auto loaded = parseQueueFile(*text))
            for (auto& element : *loaded)
                addToQueue(std::move(element));
        log(fmt::format("fbqueue loaded! #{} elements", queue_.size()));
    }
    if (const auto text = p_.files.read(USER_FILE, Folder::documents))
        if (auto record = parseJson(*text); record && record->is_object())
            userInfo_ = std::move(*record);
    if (logged_)
        refreshUser({{"fields", std::string(USER_FIELDS)}});

    lastTick_ = 0;
    p_.runtime.enterFrame.add(guarded([this](const FrameEvent& event) { mainLoop(event); }));
    p_.runtime.system.add(guarded([this](const SystemEvent& event) { onSystemEvent(event); }));
    initialised_ = true;
}

void Facebook::addEventListener(std::string_view id, SessionPhase event, SessionListener callback) {
    if (id.empty() || !callback)
        return;
    listeners_[std::string(id)] = {event, std::move(callback)};
}

void Facebook::removeEventListener(std::string_view id) {
    if (const auto found = listeners_.find(id); found != listeners_.end())
        listeners_.erase(found);
}

void Facebook::announce(SessionPhase phase) {
    std::vector<SessionListener> told;
    for (const auto& [id, registration] : listeners_)
        if (registration.event == phase)
            told.push_back(registration.callback);
    for (const auto& callback : told)
        callback(SessionEvent{.time = p_.runtime.now(), .phase = phase});
}

LoginState Facebook::checkLogged(AccessType access) {
    LoginState state =
        p_.client.isLogged(access == AccessType::app ? TokenKind::app : TokenKind::user);
    if (access != AccessType::app && state.logged != logged_) {
        logged_ = state.logged;
        if (logged_) {
            announce(SessionPhase::login);
            refreshUser();
        }
    }
    if (logged_) {
        storedUser_ = false;
        promptCount_ = 0;
    } else if (!storedUser_) {
        storedUser_ = p_.files.exists(USER_FILE, Folder::documents);
    }
    return state;
}

void Facebook::refreshUser(GraphParameters parameters) {
    queryGraph({.target = "me", .method = "GET", .parameters = std::move(parameters)},
               guarded([this](const GraphReply& reply) {
                   if (!reply)
                       return;
                   const auto id = idOf(*reply);
                   if (!id || (userInfo_ && idOf(*userInfo_) == id))
                       return;
                   userInfo_ = *reply;
                   saveUserInfo();
               }));
}

void Facebook::saveUserInfo() {
    if (!userInfo_)
        return;
    log("facewrapper.saveUserInfo: STARTING THE FACEBOOK QUEUE...");
    p_.files.write(USER_FILE, Folder::documents, writeJson(*userInfo_));
}

std::optional<std::string> Facebook::userId() const {
    return userInfo_ ? idOf(*userInfo_) : std::nullopt;
}

Facebook::Handler& Facebook::newHandler(GraphCallback callback) {
    auto handler = std::make_unique<Handler>();
    handler->id = ++lastHandler_;
    handler->done = [callback = std::move(callback)](const GraphReply& reply) { callback(reply); };
    auto& made = *handler;
    handlers_[made.id] = std::move(handler);
    return made;
}

void Facebook::dispose(int id) {
    handlers_.erase(id);
}

void Facebook::run(Handler& handler) {
    const int id = handler.id;
    p_.client.login(appId_, appSecret_,
                    handler.guarded([this, id](const ClientEvent& event) { heard(id, event); }),
                    permissions_);
}

void Facebook::heard(int id, const ClientEvent& event) {
    const auto found = handlers_.find(id);
    if (found == handlers_.end())
        return;
    Handler& handler = *found->second;
    const auto answer = [this, id](const GraphReply& reply) {
        const auto at = handlers_.find(id);
        if (at == handlers_.end())
            return;
        auto done = std::move(at->second->done);
        handlers_.erase(at);
        if (done)
            done(reply);
    };

    if (event.type == ClientEvent::Type::request) {
        const auto body = event.response ? parseJson(*event.response) : std::nullopt;
        if (!event.isError && event.response && success(event.status))
            answer(body ? *body : Json(true));
        else if (body && body->is_object() && body->contains("error"))
            answer(body); // a Graph error is an answer, read as it was written
        else
            answer(std::nullopt);
        return;
    }

    if (!logged_) {
        logged_ = true;
        announce(SessionPhase::login);
        refreshUser();
    }
    switch (handler.command) {
    case Command::login:
        answer(Json(true));
        return;
    case Command::logout:
        return;
    case Command::dialog:
        p_.client.showDialog();
        dispose(id);
        return;
    case Command::queryGraph:
    case Command::execGraph:
        break;
    }
    if (handler.request.target.empty()) {
        log(handler.command == Command::queryGraph
                ? "FACEBOOK COMMAND: query_graph -> target is nil"
                : "FACEBOOK COMMAND: exec_graph -> target is nil");
        dispose(id);
        return;
    }
    GraphParameters parameters = handler.request.parameters;
    const auto appToken = p_.client.held().appToken;
    const auto token = handler.access == AccessType::app && appToken ? appToken : event.token;
    if (token)
        parameters["access_token"] = *token;
    const std::string method = handler.request.method.empty()
                                   ? (handler.command == Command::queryGraph ? "GET" : "POST")
                                   : handler.request.method;
    p_.client.request(handler.guarded([this, id](const ClientEvent& reply) { heard(id, reply); }),
                      handler.request.target, method, std::move(parameters));
}

void Facebook::login(GraphCallback callback) {
    if (!ready_)
        return callback(std::nullopt);
    Handler& handler = newHandler(std::move(callback));
    handler.command = Command::login;
    run(handler);
}

void Facebook::logout(GraphCallback callback) {
    if (!ready_)
        return callback(std::nullopt);
    p_.client.logout();
    logged_ = false;
    announce(SessionPhase::logout);
    callback(Json(true));
}

void Facebook::showDialog(GraphParameters params, GraphCallback callback) {
    if (!ready_)
        return callback(std::nullopt);
    Handler& handler = newHandler(std::move(callback));
    handler.command = Command::dialog;
    params["action"] = "stream.publish";
    handler.request.parameters = std::move(params);
    run(handler);
}

void Facebook::queryGraph(GraphRequest request, GraphCallback callback, ExecMode mode,
                          AccessType access) {
    if (!ready_)
        return callback(std::nullopt);
    handlerQuery(newHandler(std::move(callback)), std::move(request), mode, access);
}

void Facebook::execGraph(GraphRequest request, GraphCallback callback, ExecMode mode,
                         AccessType access) {
    if (!ready_)
        return callback(std::nullopt);
    handlerExec(newHandler(std::move(callback)), std::move(request), mode, access, false);
}

void Facebook::handlerQuery(Handler& handler, GraphRequest request, ExecMode mode,
                            AccessType access) {
    handler.command = Command::queryGraph;
    if (request.method.empty())
        request.method = "GET";
    handler.request = std::move(request);
    handler.access = access;
    handler.mode = mode;
    const int id = handler.id;
    const bool logged = checkLogged(access).logged;
    if (!handlers_.contains(id))
        return;
    const bool mayPrompt = storedUser_ && promptCount_ < MAX_PROMPTS;
    if (logged || mode == ExecMode::prompt || mayPrompt) {
        if (!logged && storedUser_)
            ++promptCount_;
        run(handler);
    } else {
        dispose(id);
    }
}

void Facebook::handlerExec(Handler& handler, GraphRequest request, ExecMode mode, AccessType access,
                           bool fromQueue) {
    handler.command = Command::execGraph;
    if (request.method.empty())
        request.method = "POST";
    const int id = handler.id;
    bool logged = checkLogged(access).logged;
    if (!handlers_.contains(id))
        return;
    if (access == AccessType::app) {
        if (const auto user = userId()) {
            request.target = utils::replace(request.target, "me/", *user + "/");
        } else {
            logged = false;
            if (mode == ExecMode::prompt)
                mode = ExecMode::queued;
        }
    }
    handler.request = request;
    handler.access = access;
    handler.mode = mode;
    if (mode == ExecMode::prompt) {
        run(handler);
    } else if (mode == ExecMode::queued && !fromQueue) {
        addToQueue({.params = std::move(request),
                    .accessType = access,
                    .callback = std::move(handler.done)});
        lastTick_ = 0;
        dispose(id);
    } else if (logged) {
        run(handler);
    } else {
        dispose(id);
    }
}

void Facebook::queue(const SocialPost& post) {
    GraphCallback posted;
    if (post.posted)
        posted = guarded([told = post.posted](const GraphReply& reply) {
            if (reply && reply->is_object() && !reply->contains("error"))
                told();
        });
    execGraph({.target = post.target, .method = post.method, .parameters = post.parameters},
              std::move(posted), ExecMode::queued,
              post.accessType == "app" ? AccessType::app : AccessType::user);
}

long long Facebook::addToQueue(QueueElement element) {
    element.queueTimestamp = ++queueCounter_;
    element.processing = false;
    element.completed = false;
    queue_.push_back(std::move(element));
    return queueCounter_;
}

void Facebook::mainLoop(const FrameEvent& event) {
    if (lastTick_ + QUEUE_TICK >= event.time)
        return;
    if (p_.hostReachable && p_.hostReachable())
        processQueue();
    lastTick_ = event.time;
}

void Facebook::processQueue() {
    if (!logged_ || queue_.empty())
        return;
    std::optional<long long> taken;
    for (auto i = static_cast<std::ptrdiff_t>(queue_.size()) - 1; i >= 0; --i) {
        auto& element = queue_[static_cast<std::size_t>(i)];
        if (element.completed) {
            queue_.erase(queue_.begin() + i);
            continue;
        }
        if (!element.processing) {
            element.processing = true;
            taken = element.queueTimestamp;
            break;
        }
    }
    if (!taken)
        return;
    const auto element = std::ranges::find(queue_, *taken, &QueueElement::queueTimestamp);
    if (element->command != Command::execGraph)
        return;
    Handler& handler = newHandler({});
    handler.done = [this, stamp = *taken](const GraphReply& reply) { completed(stamp, reply); };
    handlerExec(handler, element->params, ExecMode::queued, element->accessType, true);
}

void Facebook::completed(long long stamp, const GraphReply& reply) {
    const auto element = std::ranges::find_if(queue_, [stamp](const QueueElement& e) {
        return e.queueTimestamp == stamp && e.processing && !e.completed;
    });
    if (!reply) {
        log("facewrapper.processQueue RECEIVED nil data!");
        // The same element waits for the next tick: a copy would send the post twice.
        if (element != queue_.end())
            element->processing = false;
        return;
    }
    if (checkError(reply) || element == queue_.end())
        return;
    element->completed = true;
    if (auto callback = std::exchange(element->callback, nullptr))
        callback(reply);
}

void Facebook::onSystemEvent(const SystemEvent& event) {
    if (event.type == SystemEvent::Type::suspend || event.type == SystemEvent::Type::exit) {
        saveQueue();
    } else if (event.type == SystemEvent::Type::resume) {
        for (auto& element : queue_)
            if (!element.completed)
                element.processing = false;
        log("facewrapper onSystemEvent queue processing reset!");
    }
}

void Facebook::saveQueue() {
    // Before the file was read, an empty queue in memory says nothing of the file.
    if (!initialised_)
        return;
    std::erase_if(queue_, &QueueElement::completed);
    for (auto& element : queue_) {
        element.processing = false;
        element.callback = nullptr;
    }
    if (!p_.files.write(QUEUE_FILE, Folder::documents, writeQueueFile(queue_)))
        log("facewrapper: the queue file cannot be written");
}

void Facebook::resetQueue() {
    queue_.clear();
    if (!p_.files.write(QUEUE_FILE, Folder::documents, writeQueueFile(queue_)))
        log("facewrapper: the queue file cannot be written");
}

} // namespace wobbletrek
