/// A horizontal carousel of large blocks: the current one in the centre at full size, its
/// neighbours smaller on either side, dragged or tapped sideways to bring the next one in.
#pragma once

#include "widgets/kit.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace wobbletrek {

enum class BlockStatus { available = 1, locked = 2, unavailable = 3 };

/// The owner's visual of one block. Only the current position's is active.
class SlideContent : public Group {
public:
    virtual void activate() {}
    virtual void deactivate() {}
    /// Refresh prices, texts and counts.
    virtual void update() {}
};

struct SlideBlock {
    /// None is unavailable.
    std::optional<BlockStatus> status;
    /// Builds the visual for a state; a block without it is refused.
    Callback<std::unique_ptr<SlideContent>(BlockStatus)> getContent;
};

struct SlideOptions {
    /// Of the placeholder; by default a fifth of the content's height each.
    std::optional<double> width;
    std::optional<double> height;
    /// From 1; by default the next one.
    std::optional<int> position;
    /// Within a stack, from 1.
    int ordering = 1;
    /// Marks the last block of a stack, shown once all before it are available.
    bool last = false;
};

/// What stands behind one position and cross-fades with its neighbours during a drag.
struct SlideBackground {
    /// Makes the object, which the owner keeps in a group of its own; null makes nothing.
    Callback<DisplayObject*()> create;
};

struct SliderOptions {
    /// Between neighbouring positions; by default the content's width.
    std::optional<double> distance;
    /// Of every block but the current one.
    double scale = 0.5;
    std::optional<double> touchWidth;
    std::optional<double> touchHeight;
    /// Of the touch area's centre from the content's centre.
    double touchXOff = 0;
    double touchYOff = 0;
    /// Builds real visuals only near the current position, and only once loaded.
    bool lazy = true;
    /// Lets several blocks share a position: it shows the first that is not available.
    bool stackable = false;
    /// How many positions on each side of the current one get real visuals; below 0 none.
    int maxOnCreate = -1;
};

/// Built disabled. Its touch area lies above the blocks but never takes a touch, so the blocks'
/// own controls hear every touch that begins on them.
class Slider : public Group {
public:
    /// The drag shorter than this is decided by where it ended, as a tap.
    static constexpr Millis LONG_DRAG = 75;

    Slider(WidgetKit& kit, SliderOptions options = {});

    void addSlide(SlideBlock block, SlideOptions options = {});
    /// Builds the real visuals around the current position, once until another block is added.
    void load();
    /// The visual at a position, placeholder or real; null outside.
    SlideContent* getSlide(int position) const;
    void setBlockStatus(int position, BlockStatus status, bool force = false);
    void setBackgroundGroup(std::vector<SlideBackground> backgrounds);
    int getCurrentBlock() const { return current_; }
    void setCurrentBlock(int position);
    void enable();
    void disable();
    bool isEnabled() const { return enabled_; }
    void update();
    void dispose() override;
    int getAmount() const { return static_cast<int>(stacks_.size()); }

    /// The state of the block shown at a position; none outside.
    std::optional<BlockStatus> blockStatus(int position) const;
    bool isCreated(int position) const;
    bool isLoaded() const { return loaded_; }
    /// The built background of a position, or null.
    DisplayObject* background(int position) const;

private:
    struct Stack {
        std::map<int, SlideBlock> blocks;
        std::map<int, bool> last;
        int shown = 0;
        bool created = false;
        bool activated = false;
        Weak<SlideContent> visual;
    };
    struct Background {
        SlideBackground entry;
        Weak<DisplayObject> target;
        bool built = false;
    };

    Stack* stack(int position);
    const Stack* stack(int position) const;
    BlockStatus statusAt(int position) const;
    SlideContent& placeholder(Size size);
    /// Puts the real visual of the shown block in place of what stands there.
    void build(int position);
    void placeAtRest(int position);
    bool inWindow(int position, int around) const;
    void activate(int position);
    void deactivate(int position);
    void deactivateAll();
    DisplayObject* buildBackground(int position, double alpha);

    bool onTouch(const TouchEvent& event);
    void dragStep(double x, Millis time);
    void follow(double offset);
    void dragEnd(double x, Millis time);
    int tapChoice(double x) const;

    WidgetKit& kit_;
    SliderOptions options_;
    Size content_;
    double distance_;
    Group& slides_;
    DisplayObject& touchArea_;
    std::vector<Stack> stacks_;
    std::vector<Background> backgrounds_;
    int current_ = 1;
    bool enabled_ = false;
    bool loaded_;
    /// The slides and the touch area are gone: nothing more is built.
    bool disposed_ = false;
    Listener listener_;
    bool dragging_ = false;
    std::optional<Millis> dragStart_;
    double startX_ = 0;
    double lastX_ = 0;
    Millis lastTime_ = 0;
    std::optional<Millis> lastStep_;
};

} // namespace wobbletrek
