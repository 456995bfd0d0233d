/// A sandbox on a free loopback port for one test, and a client that talks to it.
#pragma once

#include "sandbox.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace wobbletrek::sandbox::testing {

class SandboxTest : public ::testing::Test {
protected:
    void SetUp() override {
        Config config = configure();
        config.port = 0;
        sandbox_ = std::make_unique<Sandbox>(config);
        ASSERT_TRUE(sandbox_->bind());
        sandbox_->start();
        client_ = std::make_unique<httplib::Client>("127.0.0.1", sandbox_->port());
        client_->set_read_timeout(5, 0);
    }
    void TearDown() override { sandbox_->stop(); }

    /// What the test changes of the default set-up.
    virtual Config configure() { return {}; }

    httplib::Client& client() { return *client_; }
    Sandbox& sandbox() { return *sandbox_; }
    const Accounts& accounts() const { return accounts_; }

    /// The reply's body as JSON; null when it is none or not JSON.
    static nlohmann::json json(const httplib::Result& result) {
        if (!result)
            return nullptr;
        return nlohmann::json::parse(result->body, nullptr, false);
    }

    nlohmann::json activity(const std::string& kind) {
        const auto all = json(client().Get("/sandbox/activity"));
        return all.contains(kind) ? all[kind] : nlohmann::json::array();
    }

    /// A user token from the login dialog, as the game gets it from the return address.
    std::string userToken() {
        const auto reply = client().Get(
            "/dialog/oauth?response_type=token&client_id=" + accounts().socialAppId +
            "&redirect_uri=fb" + accounts().socialAppId + "://authorize&scope=publish_stream");
        if (!reply || reply->status != 302)
            return {};
        const std::string location = reply->get_header_value("Location");
        const auto start = location.find("access_token=");
        const auto end = location.find('&', start);
        return start == std::string::npos ? std::string()
                                          : location.substr(start + 13, end - start - 13);
    }

private:
    Accounts accounts_;
    std::unique_ptr<Sandbox> sandbox_;
    std::unique_ptr<httplib::Client> client_;
};

} // namespace wobbletrek::sandbox::testing
