#include "online/page_tracker.h"

#include <fmt/format.h>

namespace wobbletrek {

namespace {

constexpr int VISIT_LEAST = 1'000'000'000;
constexpr int VISIT_MOST = 2'147'483'646;
constexpr int VISITOR_LEAST = 10'000'000;
constexpr int VISITOR_MOST = 99'999'999;

} // namespace

void PageTracker::init(const TrackerOptions& options) {
    if (initialised_ || !options.utmac || !options.utmhn || !options.app || !options.referer)
        return;
    account_ = *options.utmac;
    hostName_ = *options.utmhn;
    app_ = *options.app;
    referer_ = *options.referer;
    initialised_ = true;
}

std::string PageTracker::query(std::string_view page) {
    const int visit = random_.random(VISIT_LEAST, VISIT_MOST);
    const int a = random_.random(VISITOR_LEAST, VISITOR_MOST);
    const int b = random_.random(VISIT_LEAST, VISIT_MOST);
    const auto t = clock_.unixSeconds();
    const std::string cookie = fmt::format(
        "__utma%3D{0}.{1}.{2}.{2}.{2}.2%3B%2B__utmb%3D{0}%3B%2B__utmc%3D{0}%3B%2B__utmz%3D{0}."
        "{2}.2.2.utmccn%3D(direct)%7Cutmcsr%3D(direct)%7Cutmcmd%3D(none)%3B%2B__utmv%3D{0}.{3}%3B",
        a, b, t, page);
    return fmt::format("utmwv=1&utmn={}&utmsr=-&utmsc=-&utmul=-&utmje=0&utmfl=-&utmdt=-&utmhn={}"
                       "&utmr={}&utmp=/app/{}/{}&utmac={}&utmcc={}",
                       visit, hostName_, referer_, app_, page, account_, cookie);
}

void PageTracker::logEvent(std::string_view page) {
    if (!initialised_ || page.empty())
        return;
    const auto url =
        network_.address(setting::analyticsHost, std::string(BEACON_PATH) + "?" + query(page));
    if (!url)
        return;
    network_.request({.url = *url}, guarded([](const HttpResponse&) {}));
}

} // namespace wobbletrek
