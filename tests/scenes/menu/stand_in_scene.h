/// The menu scene as its pages see it in a test: it records what they ask of it and enters nothing.
#pragma once

#include "scenes/menu/pages.h"
#include "scenes/services.h"
#include "widgets/button_group.h"

#include <string>
#include <string_view>
#include <vector>

namespace wobbletrek::menu {

class StandInScene final : public PageHost {
public:
    struct Options {
        /// Whether every other page and scene would open; when not, none would.
        bool opens = false;
        PageId current = PageId::title;
    };

    explicit StandInScene(Services& services) : StandInScene(services, Options{}) {}
    StandInScene(Services& services, Options options)
        : services_(services), options_(options),
          root_(services.engine.display().getCurrentStage().add<Group>()),
          loading_(root_.add<Group>()), pages_(root_.add<Group>()), current_(options.current) {}
    ~StandInScene() override { root_.removeSelf(); }
    StandInScene(const StandInScene&) = delete;
    StandInScene& operator=(const StandInScene&) = delete;

    Services& services() override { return services_; }
    ButtonGroup& buttons() override { return buttons_; }
    Group& loadingLayer() override { return loading_; }
    Group& pagesLayer() override { return pages_; }
    PageId currentPage() const override { return current_; }
    void setCurrentPage(PageId page) override { current_ = page; }
    /// Leaving takes the buttons away, as the real scene does.
    void changeScene(std::string_view target) override {
        buttons_.disable();
        asked.emplace_back(target);
    }
    void changePage(std::string_view target) override { handed.emplace_back(target); }
    void ready(PageId page) override {
        current_ = page;
        ++readied;
        buttons_.enable();
    }
    bool opens(std::string_view) const override { return options_.opens; }
    Page* page(PageId) override { return nullptr; }
    void onPressButton() override {}
    void coinsUpdate() override { ++coinUpdates; }
    bool checkNotificationReward() override { return false; }
    void moveCamera(double, double, double) override {}
    std::vector<SlideBackground> backdrops() override { return {}; }
    void unlockSlide(DisplayObject&, Action onDone) override { onDone(); }
    Button* optionsButton() override { return nullptr; }
    double width() const override { return services_.engine.display().contentWidth(); }
    double height() const override { return services_.engine.display().contentHeight(); }

    /// The scenes and the pages asked for, in order.
    std::vector<std::string> asked;
    std::vector<std::string> handed;
    int readied = 0;
    int coinUpdates = 0;

private:
    Services& services_;
    Options options_;
    ButtonGroup buttons_;
    Group& root_;
    Group& loading_;
    Group& pages_;
    PageId current_;
};

} // namespace wobbletrek::menu
