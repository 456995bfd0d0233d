/*
 * Builds a grid of figures, one for each pairing of hull and pilot, and photographs the whole grid
 * once for each expression. The pilot is made first, since its colours are needed to make the
 * hull, and is then handed over to that hull. Plain pointers to both are kept, so that the later
 * loops can change the faces and redraw the stance.
 */
#include "actors/pilots.h"
#include "actors/ships.h"
#include "density_gallery.h"

#include <gtest/gtest.h>

#include <memory>

namespace wobbletrek {
namespace {

/// Every pilot in every hull on the real renderer, at the three densities, in every expression.
/// With WOBBLETREK_SHOTS set, each picture is written to that folder for a look.
class Gallery : public testing::DensityGallery {
protected:
    Gallery() : DensityGallery("figures") {}
};

TEST_P(Gallery, SeatEveryPilotInEveryHull) {
    Display& display = engine_->display();
    Stage& stage = display.getCurrentStage();
    display.newRect(stage, 0, 0, 480, 320).setColor(Color{59, 180, 242});
    // The contexts are held through pointers, so they stay at the same address while the vectors
    // grow. Pilots and hulls are built from references to them.
    std::vector<std::unique_ptr<CharacterContext>> pilots;
    std::vector<std::unique_ptr<ShipContext>> hulls;
    std::vector<Hull*> figures;
    std::vector<Pilot*> faces;
    for (int hull = 1; hull <= SHIP_COUNT; ++hull)
        for (int pilot = 1; pilot <= PILOT_COUNT; ++pilot) {
            pilots.push_back(std::make_unique<CharacterContext>(
                CharacterContext{.services = services(), .identifier = pilot}));
            auto face = std::make_unique<Pilot>(*pilots.back());
            // Noted before the move below, which leaves `face` empty. The expressions are set
            // through this pointer.
            faces.push_back(face.get());
            // `shipColors` is optional and is read without a test, so the pilot has to have set it
            // by the end of its construction.
            const ShipColors colors = *face->shipColors;
            hulls.push_back(std::make_unique<ShipContext>(
                ShipContext{.services = services(), .identifier = hull, .colorScheme = colors}));
            Hull& figure = stage.add<Hull>(*hulls.back());
            // As the hero figure does: the pilot is centred before it is seated.
            face->setReferencePoint(ReferencePoint::center);
            face->setPosition(0, 0);
            figure.setPilot(std::move(face));
            figure.setReferencePoint(ReferencePoint::center);
            figure.scale(0.45);
            // Pilots run across and hulls run down: pilot 2 in hull 3 stands at (180, 200).
            figure.setPosition(60 + 120 * (pilot - 1), 40 + 80 * (hull - 1));
            figures.push_back(&figure);
        }

    const Expression expressions[] = {
        Expression::calm,    Expression::happy,   Expression::worried, Expression::wow,
        Expression::sad,     Expression::angry,   Expression::evil,    Expression::disappointed,
        Expression::scared,  Expression::serious, Expression::shy,     Expression::intimidating,
        Expression::relaxed, Expression::blink,   Expression::clear};
    for (const Expression expression : expressions) {
        // Faces are set first and the hulls take their stance afterwards, so the picture shows the
        // result of both.
        for (Pilot* face : faces)
            face->setExpression(expression);
        for (Hull* figure : figures)
            figure->standing({});
        auto pixels = engine_->capture();
        ASSERT_TRUE(pixels);
        EXPECT_TRUE(drawnAt(*pixels, {60, 40})) << "the middle of the first figure";
        // Saves the picture that was just checked, so the file and the check cannot differ.
        keep(*pixels, "figures-" + std::string(expressionName(expression)));
    }
    // The pilots were given to the hulls, so only the hulls are disposed here.
    for (Hull* figure : figures)
        figure->dispose();
}

// Fifteen expressions at each of the three densities make 45 pictures.
INSTANTIATE_TEST_SUITE_P(Densities, Gallery, ::testing::Values(1, 2, 4));

} // namespace
} // namespace wobbletrek
